/*
 * Evaluates potential curves: a default grid fill through the virtual height, and a polynomial
 * whose three sums run Horner's rule in r - centre_.
 */
#include "analysis/potential_curve.h"

#include <cstddef>
#include <utility>

namespace brevon::analysis {

void PotentialCurve::grid_heights(double first_bohr, double step_bohr, std::span<double> out) const {
  // Each distance is found from i afresh, so rounding does not build up along the grid.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = height(first_bohr + static_cast<double>(i) * step_bohr);
}

PolynomialCurve::PolynomialCurve(std::vector<double> coefficients, double centre_bohr, double from_bohr,
                                 double to_bohr)
    : c_(std::move(coefficients)), centre_(centre_bohr), from_(from_bohr), to_(to_bohr) {}

// The sums leave c0 out: the height keeps the digits the constant would drown.
double PolynomialCurve::height(double r) const {
  const double x = r - centre_;
  double sum = 0.0;
  for (std::size_t k = c_.size(); k-- > 1;) sum = sum * x + c_[k];
  // The loop stops at c1, leaving one factor x: {5, 2, 3} at x = 2 gives sum 8, height 16.
  return sum * x;
}

double PolynomialCurve::slope(double r) const {
  const double x = r - centre_;
  double sum = 0.0;
  for (std::size_t k = c_.size(); k-- > 1;) sum = sum * x + c_[k] * static_cast<double>(k);
  return sum;
}

double PolynomialCurve::curvature(double r) const {
  const double x = r - centre_;
  double sum = 0.0;
  // Fewer than three coefficients skip the loop, giving 0.
  for (std::size_t k = c_.size(); k-- > 2;) sum = sum * x + c_[k] * static_cast<double>(k * (k - 1));
  return sum;
}

}  // namespace brevon::analysis
