// Polynomials P(x) = c[0] + c[1] x + ... + c[n-1] x^(n-1) as coefficient
// vectors, constant term first. The templates take any scalar that has the
// arithmetic operators (double, or a forward-mode derivative type), so one
// text serves the values and their Jacobian.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace brevon::analysis {

// P(x), P'(x) and P''(x) by Horner's rule. The sums start from c[0] * 0 so
// that a derivative scalar starts with the right number of derivatives.
template <class Scalar, class Coefficients>
Scalar first_derivative(const Coefficients& c, const Scalar& x) {
  Scalar sum = c[0] * 0.0 * x;
  for (std::size_t k = c.size(); k-- > 1;) sum = sum * x + c[k] * double(k);
  return sum;
}

template <class Scalar, class Coefficients>
Scalar second_derivative(const Coefficients& c, const Scalar& x) {
  Scalar sum = c[0] * 0.0 * x;
  for (std::size_t k = c.size(); k-- > 2;) sum = sum * x + c[k] * double(k * (k - 1));
  return sum;
}

// c must not be empty.
template <class Scalar, class Coefficients>
Scalar evaluate(const Coefficients& c, const Scalar& x) {
  Scalar sum = c[0] * 0.0 * x;
  for (std::size_t k = c.size(); k-- > 0;) sum = sum * x + c[k];
  return sum;
}

// The same polynomial in powers of (x - x0): repeated synthetic division
// (Horner's Taylor shift), exact in the algebra and O(n^2). Pass i settles
// c[i] and never touches it again, so a caller that reads only the lowest
// `wanted` coefficients can stop after `wanted` passes, O(wanted n), and gets
// those bit for bit as the whole shift gives them (the rest is unfinished).
template <class Scalar, class Coefficients>
Coefficients shifted(Coefficients c, const Scalar& x0, std::size_t wanted = std::size_t(-1)) {
  const std::size_t n = c.size();
  for (std::size_t i = 0; i + 1 < n && i < wanted; ++i) {
    for (std::size_t j = n - 1; j > i; --j) c[j - 1] = c[j - 1] + x0 * c[j];
  }
  return c;
}

// The minimum of P nearest x = 0 in Newton's sense: Newton's method on
// P'(x) = 0 from 0, at most 200 steps, converged when a step is below
// 1e-12 bohr. Empty when the search does not converge, leaves the finite
// numbers, or ends where P'' is not positive (a maximum or an inflection).
std::optional<double> find_minimum(const std::vector<double>& c);

}  // namespace brevon::analysis
