#include "fit/equilibrium.h"

#include <cassert>
#include <cmath>

namespace brevon {
namespace {

// The convergence tolerance on the size of a Newton step, bohr.
constexpr double kStepTolerance = 1e-10;

// P'(x) = sum over i = 2..n of (i - 1) c(i) x^(i - 2), terms in ascending i.
double first_derivative(int n, const double* c, double x) {
  double d1 = 0.0;
  for (int i = 2; i <= n; ++i) {
    double t = c[i - 1] * static_cast<double>(i - 1);
    // x^(i - 2) by repeated multiplication.
    for (int power = 1; power <= i - 2; ++power) t = t * x;
    d1 = t + d1;
  }
  return d1;
}

// P''(x) = sum over i = 2..n of (i - 2)(i - 1) c(i) x^(i - 3); the i = 2 term
// is a zero, and i = 2 and i = 3 take no multiplication by x.
double second_derivative(int n, const double* c, double x) {
  double d2 = 0.0;
  for (int i = 2; i <= n; ++i) {
    const int factor = (i - 2) * (i - 1);
    double t = static_cast<double>(factor) * c[i - 1];
    // x^(i - 3) by repeated multiplication.
    for (int power = 1; power <= i - 3; ++power) t = t * x;
    d2 = d2 + t;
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

// FINDMIN finds a stationary point of P(y) = c(1) + c(2) y + ... + c(n) y^(n-1)
// by Newton's method on P'(y) = 0, starting from y = 0.
//
// n     (in)  number of coefficients, n >= 1.
// c     (in)  c(1..n); not written.
// xmin  (out) the converged iterate, bohr; untouched when the search fails.
//
// Returns true when a step of size at most 1e-10 is reached within 1500 steps,
// false otherwise. The sign of P'' is not examined: a maximum or an inflection
// is found as readily as a minimum. A zero P'' divides by zero (always so for
// n = 1 or 2), which the armed traps report; nothing here guards it.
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
    if (step_size <= kStepTolerance) {
      xmin = x_new;
      return true;
    }
    x = x_new;
  }
  return false;
}

// REEXPAND rewrites the coefficients of P in powers of (y - x0):
// c_new(k) = sum over j = k..n of C(j - 1, k - 1) c_old(j) x0^(j - k).
//
// n   (in)     number of coefficients, n >= 1.
// c   (in/out) c(1..n), rewritten in place in ascending k; c_new(k) reads only
//              c(j) with j >= k, which are still the old values.
// x0  (in)     the new origin as a displacement from the old one, bohr.
void REEXPAND(int n, double* c, double x0) {
  assert(n >= 1);
  for (int k = 1; k <= n; ++k) {
    // Taylor coefficient k, terms in ascending j.
    double s = 0.0;
    for (int j = k; j <= n; ++j) {
      double t = BINCOEF(j - 1, k - 1) * c[j - 1];
      // x0^(j - k) by repeated multiplication.
      for (int power = 1; power <= j - k; ++power) t = t * x0;
      s = t + s;
    }
    c[k - 1] = s;
  }
}

// BINCOEF returns n! / (m! (n - m)!) as F1 / (F3 F2), each factorial a product
// from 1.0 in ascending factors and the denominator formed first.
//
// n, m (in) 0 <= n, 0 <= m; n <= 170 so that n! is finite.
// Returns 0.0 when m > n, without computing anything.
double BINCOEF(int n, int m) {
  assert(n >= 0 && m >= 0);
  if (m > n) return 0.0;
  const double f1 = factorial(n);
  const double f2 = factorial(m);
  const double f3 = factorial(n - m);
  const double denominator = f3 * f2;
  return f1 / denominator;
}

}  // namespace brevon
