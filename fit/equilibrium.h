// The equilibrium search and the re-expansion of the fitted polynomial
// P(y) = c(1) + c(2) y + ... + c(n) y^(n-1) about a new origin.
#pragma once

namespace brevon {

inline constexpr int kFindminMaxSteps = 1500;
// The search has converged when a Newton step is at most this long (bohr).
inline constexpr double kFindminStepTolerance = 1e-10;

// FINDMIN finds a stationary point of P by Newton's method on P'(y) = 0,
// starting from y = 0.
//
// n     (in)  number of coefficients, n >= 1.
// c     (in)  c(1..n); not written.
// xmin  (out) the converged iterate, bohr; untouched when the search fails.
//
// Returns true when a step of size at most kFindminStepTolerance is reached
// within kFindminMaxSteps steps, false otherwise. The sign of P'' is not examined: a
// maximum or an inflection is found as readily as a minimum. A zero P''
// divides by zero (always so for n = 1 or 2), which the armed traps report;
// nothing here guards it.
bool FINDMIN(int n, const double* c, double& xmin);

// REEXPAND rewrites the coefficients of P in powers of (y - x0):
// c_new(k) = sum over j = k..n of C(j - 1, k - 1) c_old(j) x0^(j - k).
//
// n   (in)     number of coefficients, n >= 1.
// c   (in/out) c(1..n), rewritten in place in ascending k; c_new(k) reads only
//              c(j) with j >= k, which are still the old values.
// x0  (in)     the new origin as a displacement from the old one, bohr.
void REEXPAND(int n, double* c, double x0);

// BINCOEF returns n! / (m! (n - m)!) as F1 / (F3 F2), each factorial a
// product from 1.0 in ascending factors and the denominator formed first.
//
// n, m (in) 0 <= n, 0 <= m; n <= 170 so that n! is finite.
// Returns 0.0 when m > n, without computing anything.
double BINCOEF(int n, int m);

}  // namespace brevon
