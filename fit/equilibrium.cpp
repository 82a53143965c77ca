#include "fit/equilibrium.h"

#include <array>
#include <cassert>
#include <cmath>

#include "fit/powers.h"

namespace brevon {
namespace {

// P'(x) = sum over i = 2..n of (i - 1) c(i) x^(i - 2), terms in ascending i.
double first_derivative(int n, const double* c, double x) {
  double d1 = 0.0;
  for (int i = 2; i <= n; ++i) d1 = times_power(c[i - 1] * static_cast<double>(i - 1), x, i - 2) + d1;
  return d1;
}

// P''(x) = sum over i = 2..n of (i - 2)(i - 1) c(i) x^(i - 3); the i = 2 term
// is a zero, and i = 2 and i = 3 take no multiplication by x.
double second_derivative(int n, const double* c, double x) {
  double d2 = 0.0;
  for (int i = 2; i <= n; ++i) {
    const int factor = (i - 2) * (i - 1);
    d2 = d2 + times_power(static_cast<double>(factor) * c[i - 1], x, i - 3);
  }
  return d2;
}

// n! as a double: 1.0 multiplied by 1, 2, ..., n in ascending order.
double factorial(int n) {
  double product = 1.0;
  for (int factor = 1; factor <= n; ++factor) product = product * static_cast<double>(factor);
  return product;
}

}  // namespace

bool FINDMIN(int n, const double* c, double& xmin) {
  assert(n >= 1);
  double x = 0.0;
  for (int step = 1; step <= kFindminMaxSteps; ++step) {
    // Derivatives at the current iterate.
    const double d1 = first_derivative(n, c, x);
    const double d2 = second_derivative(n, c, x);
    // Newton step.
    const double correction = d1 / d2;
    const double x_new = x - correction;
    // Convergence on the size of the step; a step equal to the tolerance counts.
    const double step_size = std::fabs(x_new - x);
    if (step_size <= kFindminStepTolerance) {
      xmin = x_new;
      return true;
    }
    x = x_new;
  }
  return false;
}

void REEXPAND(int n, double* c, double x0) {
  assert(n >= 1);
  for (int k = 1; k <= n; ++k) {
    // Taylor coefficient k, terms in ascending j.
    double s = 0.0;
    for (int j = k; j <= n; ++j) s = times_power(BINCOEF(j - 1, k - 1) * c[j - 1], x0, j - k) + s;
    c[k - 1] = s;
  }
}

namespace {

double binomial_by_factorials(int n, int m) {
  const double f1 = factorial(n);
  const double f2 = factorial(m);
  const double f3 = factorial(n - m);
  const double denominator = f3 * f2;
  return f1 / denominator;
}

// The rows every fit of the work area's degrees asks for, each value formed
// once by the same operations (every factorial finite), then looked up.
constexpr int kTabulatedRows = 32;

}  // namespace

double BINCOEF(int n, int m) {
  assert(n >= 0 && m >= 0);
  if (m > n) return 0.0;
  if (n < kTabulatedRows) {
    static const auto table = [] {
      std::array<std::array<double, kTabulatedRows>, kTabulatedRows> rows{};
      for (int row = 0; row < kTabulatedRows; ++row) {
        for (int column = 0; column <= row; ++column) rows[row][column] = binomial_by_factorials(row, column);
      }
      return rows;
    }();
    return table[static_cast<std::size_t>(n)][static_cast<std::size_t>(m)];
  }
  return binomial_by_factorials(n, m);
}

}  // namespace brevon
