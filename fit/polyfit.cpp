#include "fit/polyfit.h"

#include "driver/case_data.h"
#include "driver/run_error.h"
#include "fit/equilibrium.h"
#include "fit/fit_report.h"
#include "fit/numerov_file.h"
#include "fit/solvlin.h"

namespace brevon {
namespace {

// x^power by repeated multiplication, starting from `start`.
double times_power(double start, double x, int power) {
  double t = start;
  for (int m = 0; m < power; ++m) t = x * t;
  return t;
}

}  // namespace

void build_normal_equations(int n, double* a, double* c, double* b) {
  const CaseData& data = case_data();
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) a[i + j * n] = 0.0;
    c[i] = 0.0;
    b[i] = 0.0;
  }
  for (int k = 0; k < data.Npts; ++k) {
    double r = data.R[k];
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) a[i + j * n] = a[i + j * n] + times_power(1.0, r, i + j);
      b[i] = b[i] + times_power(data.E[k], r, i);
    }
  }
}

void POLYFIT(int n, double* a, double* c, double* b, double* p, double* d) {
  CaseData& data = case_data();
  build_normal_equations(n, a, c, b);
  if (SOLVLIN(n, n, a, b, c) == kSolvlinSingular) {
    throw StopWithMessage{"Singular matrix in POLYFIT", 1};
  }

  bool moved = data.Nexpnd == 0;
  double xmin = 0.0;
  if (moved) {
    if (!FINDMIN(n, c, xmin)) {
      // No stationary point: every use of the displacement sees 0.0.
      xmin = 0.0;
      warn("no stationary point found in 1500 Newton steps; the expansion point is kept");
    }
    data.Shift = data.Shift + xmin;
    REEXPAND(n, c, xmin);
  }

  write_constants_report(data.Shift, n, c);
  write_numerov_file(data.Shift, n, c);
  residual_pass_and_report(n, c, moved, xmin, p, d);
}

}  // namespace brevon
