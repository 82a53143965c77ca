#include "fit/polyfit.h"

#include <cassert>
#include <string>

#include "fit/case_checks.h"
#include "fit/case_data.h"
#include "fit/equilibrium.h"
#include "fit/fit_report.h"
#include "fit/numerov_file.h"
#include "fit/powers.h"
#include "fit/solvlin.h"

namespace brevon {
namespace {

// The powers of one point's displacement, R^0 .. R^(2n-2), and its energy
// times R^0 .. R^(n-1).
double g_powers[2 * kSolvlinMaxOrder - 1];
double g_energy_powers[kSolvlinMaxOrder];
// The sums over the points of R^t, t = 0 .. 2n-2.
double g_power_sums[2 * kSolvlinMaxOrder - 1];

// Why the fit stopped: "the normal equations are singular (3 coefficients
// from 2 points)".
std::string singular_sentence(int n, int npts) {
  const int points = npts > 0 ? npts : 0;
  return "the normal equations are singular (" + std::to_string(n) + (n == 1 ? " coefficient" : " coefficients") +
         " from " + std::to_string(points) + (points == 1 ? " point)" : " points)");
}

}  // namespace

void build_normal_equations(int n, double* a, double* c, double* b) {
  assert(n >= 1 && n <= kSolvlinMaxOrder);
  const CaseData& data = case_data();
  const int powers = 2 * n - 1;
  for (int t = 0; t < powers; ++t) g_power_sums[t] = 0.0;
  for (int i = 0; i < n; ++i) {
    c[i] = 0.0;
    b[i] = 0.0;
  }
  for (int k = 0; k < data.Npts; ++k) {
    double r = data.R[k];
    repeated_powers(1.0, r, powers, g_powers);
    repeated_powers(data.E[k], r, n, g_energy_powers);
    for (int t = 0; t < powers; ++t) g_power_sums[t] = g_power_sums[t] + g_powers[t];
    for (int i = 0; i < n; ++i) b[i] = b[i] + g_energy_powers[i];
  }
  // A(i, j) is the sum of the same terms in the same order for every i + j,
  // so each sum is formed once: the same doubles as summing element by element.
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) a[i + j * n] = g_power_sums[i + j];
  }
}

FitOutcome POLYFIT(int n, double* a, double* c, double* b, double* p, double* d) {
  CaseData& data = case_data();
  build_normal_equations(n, a, c, b);
  if (SOLVLIN(n, n, a, b, c) == kSolvlinSingular) {
    throw StopWithMessage{"Singular matrix in POLYFIT", singular_sentence(n, data.Npts)};
  }

  FitOutcome outcome;
  bool moved = false;
  if (data.Nexpnd == 0) {
    // Without a stationary point xmin stays 0.0: the shift, the coefficients
    // and the displacements all see that one value.
    double xmin = 0.0;
    moved = FINDMIN(n, c, xmin);
    if (!moved) {
      outcome.stationary_point_not_found = true;
      warn("no stationary point found in " + std::to_string(kFindminMaxSteps) +
           " Newton steps; the expansion point is kept");
    }
    data.Shift = data.Shift + xmin;
    REEXPAND(n, c, xmin);
    for (int k = 0; k < data.Npts; ++k) data.R[k] = data.R[k] - xmin;
  }
  check_expansion_point(data.Shift, moved);

  write_potential_constants(data.Shift, n, c);
  write_numerov_file(data.Shift, n, c);
  const ResidualStatistics statistics = write_residual_report(n, c, p, d);
  outcome.sum_of_squares = statistics.sum_of_squares;
  outcome.sigma = statistics.sigma;
  return outcome;
}

}  // namespace brevon
