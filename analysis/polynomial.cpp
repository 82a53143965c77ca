/*
 * Finds a polynomial's minimum by Newton steps on the derivatives from the header's Horner
 * templates, which read c[0], so c must not be empty.
 */
#include "analysis/polynomial.h"

#include <cmath>

namespace brevon::analysis {

std::optional<double> find_minimum(const std::vector<double>& c) {
  constexpr int kMaxSteps = 200;
  constexpr double kTolerance = 1e-12;
  double x = 0.0;
  for (int step = 0; step < kMaxSteps; ++step) {
    const double curvature = second_derivative(c, x);
    const double next = x - first_derivative(c, x) / curvature;
    // Zero curvature divides to infinity or NaN, so a constant or linear polynomial ends here.
    if (!std::isfinite(next)) return std::nullopt;
    const bool converged = std::fabs(next - x) <= kTolerance;
    x = next;
    if (converged) {
      // Newton settles on maxima too: -x^2 converges at once at 0, with curvature -2.
      if (!(second_derivative(c, x) > 0.0)) return std::nullopt;
      return x;
    }
  }
  return std::nullopt;
}

}  // namespace brevon::analysis
