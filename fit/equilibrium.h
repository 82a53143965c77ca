// The equilibrium search and the re-expansion of the fitted polynomial
// P(y) = c(1) + c(2) y + ... + c(n) y^(n-1) about a new origin.
#pragma once

namespace brevon {

inline constexpr int kFindminMaxSteps = 1500;

// Newton's method on P'(y) = 0 from y = 0, at most 1500 steps, converged when
// a step is at most 1e-10 bohr. Returns true and sets xmin when it converged;
// false (xmin untouched) after 1500 steps without convergence. A zero second
// derivative divides by zero, which the armed traps report.
bool FINDMIN(int n, const double* c, double& xmin);

// Rewrites c(1..n) in place as the coefficients of the same polynomial in
// powers of (y - x0).
void REEXPAND(int n, double* c, double x0);

// The binomial coefficient n! / (m! (n - m)!) as a double; 0.0 when m > n.
double BINCOEF(int n, int m);

}  // namespace brevon
