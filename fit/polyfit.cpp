#include "fit/polyfit.h"

#include <cassert>
#include <string>

#include "fit/case_checks.h"
#include "fit/case_data.h"
#include "fit/equilibrium.h"
#include "fit/fit_report.h"
#include "fit/numerov_file.h"
#include "fit/solvlin.h"

namespace brevon {
namespace {

// Why the fit stopped: "the normal equations are singular (3 coefficients
// from 2 points)".
std::string singular_sentence(int n, int npts) {
  const int points = npts > 0 ? npts : 0;
  return "the normal equations are singular (" + std::to_string(n) + (n == 1 ? " coefficient" : " coefficients") +
         " from " + std::to_string(points) + (points == 1 ? " point)" : " points)");
}

}  // namespace

namespace {

// The points taken side by side: their chains of products are independent,
// and each sum still adds the points' terms one after another in their order.
constexpr int kPointsSideBySide = 4;

// Adds the terms of `count` points from `k` on: R^t to power_sums[t] for t
// below `powers`, E R^i to energy_sums[i] for i below n. Each power is
// formed from the one before by one more multiplication, none past the last.
template <int count>
void add_point_terms(const double* r, const double* e, int k, int powers, int n, double* power_sums,
                     double* energy_sums) {
  double x[count];
  double term[count];
  for (int j = 0; j < count; ++j) {
    x[j] = r[k + j];
    term[j] = 1.0;
  }
  for (int t = 0; t < powers; ++t) {
    if (t > 0) {
      for (int j = 0; j < count; ++j) term[j] = term[j] * x[j];
    }
    double sum = power_sums[t];
    for (int j = 0; j < count; ++j) sum = sum + term[j];
    power_sums[t] = sum;
  }
  for (int j = 0; j < count; ++j) term[j] = e[k + j];
  for (int i = 0; i < n; ++i) {
    if (i > 0) {
      for (int j = 0; j < count; ++j) term[j] = term[j] * x[j];
    }
    double sum = energy_sums[i];
    for (int j = 0; j < count; ++j) sum = sum + term[j];
    energy_sums[i] = sum;
  }
}

}  // namespace

void build_normal_equations(int npts, const double* r, const double* e, int n, double* a, double* c, double* b) {
  assert(n >= 1 && n <= kSolvlinMaxOrder);
  // The sums over the points of R^t, t = 0 .. 2n-2, and of E R^i, i = 0 ..
  // n-1, the terms of each point in increasing power as repeated products.
  double power_sums[2 * kSolvlinMaxOrder - 1];
  double energy_sums[kSolvlinMaxOrder];
  const int powers = 2 * n - 1;
  for (int t = 0; t < powers; ++t) power_sums[t] = 0.0;
  for (int i = 0; i < n; ++i) energy_sums[i] = 0.0;
  int k = 0;
  for (; k + kPointsSideBySide <= npts; k += kPointsSideBySide) {
    add_point_terms<kPointsSideBySide>(r, e, k, powers, n, power_sums, energy_sums);
  }
  for (; k < npts; ++k) add_point_terms<1>(r, e, k, powers, n, power_sums, energy_sums);
  for (int i = 0; i < n; ++i) {
    c[i] = 0.0;
    b[i] = energy_sums[i];
  }
  // A(i, j) is the sum of the same terms in the same order for every i + j,
  // so each sum is formed once: the same doubles as summing element by element.
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) a[i + j * n] = power_sums[i + j];
  }
}

FitOutcome POLYFIT(CaseState& state, int npts, int nexpnd, double& shift, int n, double* a, double* c, double* b,
                   double* p, double* d) {
  build_normal_equations(npts, state.R, state.E, n, a, c, b);
  if (SOLVLIN(n, n, a, b, c) == kSolvlinSingular) {
    throw StopWithMessage{"Singular matrix in POLYFIT", singular_sentence(n, npts)};
  }

  FitOutcome outcome;
  bool moved = false;
  if (nexpnd == 0) {
    // Without a stationary point xmin stays 0.0: the shift, the coefficients
    // and the displacements all see that one value.
    double xmin = 0.0;
    moved = FINDMIN(n, c, xmin);
    if (!moved) {
      outcome.stationary_point_not_found = true;
      warn(state, "no stationary point found in " + std::to_string(kFindminMaxSteps) +
                      " Newton steps; the expansion point is kept");
    }
    shift = shift + xmin;
    REEXPAND(n, c, xmin);
    for (int k = 0; k < npts; ++k) state.R[k] = state.R[k] - xmin;
  }
  check_expansion_point(state, shift, moved);

  write_potential_constants(state.units.report(), shift, n, c);
  write_numerov_file(state.units.numerov(), shift, n, c);
  const ResidualStatistics statistics =
      write_residual_report(state.units.report(), npts, state.R, state.E, n, c, p, d);
  outcome.sum_of_squares = statistics.sum_of_squares;
  outcome.sigma = statistics.sigma;
  return outcome;
}

}  // namespace brevon
