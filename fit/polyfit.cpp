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

// Why the fit stopped: "the normal equations are singular (3 coefficients
// from 2 points)".
std::string singular_sentence(int n, int npts) {
  const int points = npts > 0 ? npts : 0;
  return "the normal equations are singular (" + std::to_string(n) + (n == 1 ? " coefficient" : " coefficients") +
         " from " + std::to_string(points) + (points == 1 ? " point)" : " points)");
}

}  // namespace

void build_normal_equations(int npts, const double* r, const double* e, int n, double* a, double* c, double* b) {
  assert(n >= 1 && n <= kSolvlinMaxOrder);
  // The powers of one point's displacement, R^0 .. R^(2n-2), and its energy
  // times R^0 .. R^(n-1); the sums over the points of R^t, t = 0 .. 2n-2.
  double point_powers[2 * kSolvlinMaxOrder - 1];
  double energy_powers[kSolvlinMaxOrder];
  double power_sums[2 * kSolvlinMaxOrder - 1];
  const int powers = 2 * n - 1;
  for (int t = 0; t < powers; ++t) power_sums[t] = 0.0;
  for (int i = 0; i < n; ++i) {
    c[i] = 0.0;
    b[i] = 0.0;
  }
  for (int k = 0; k < npts; ++k) {
    repeated_powers(1.0, r[k], powers, point_powers);
    repeated_powers(e[k], r[k], n, energy_powers);
    for (int t = 0; t < powers; ++t) power_sums[t] = power_sums[t] + point_powers[t];
    for (int i = 0; i < n; ++i) b[i] = b[i] + energy_powers[i];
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
