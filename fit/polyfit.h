// POLYFIT: the least-squares polynomial of the current case, its report and
// the vibrational-solver file.
#pragma once

namespace brevon {

struct CaseState;

// What POLYFIT hands back besides C, P, D, the shift and R: the statistics
// as reported and whether the equilibrium search gave up (the point was kept).
struct FitOutcome {
  double sum_of_squares = 0.0;
  double sigma = 0.0;
  bool stationary_point_not_found = false;
};

// Fits V(x) = C(1) + C(2) x + ... + C(n) x^(n-1) to the npts points of the
// case (R and E of `state`) by the normal equations. When nexpnd is 0 it
// moves the expansion point `shift` to the stationary point of the fitted
// curve, re-expands C about it and brings the displacements R to it. Writes
// the fit report and numerov.inp between its two halves. Singular normal
// equations throw StopWithMessage "Singular matrix in POLYFIT".
// a (n x n), b (n): the caller's work area; c (n), p, d (npts each): where
// the coefficients, the fitted energies and the residuals go.
FitOutcome POLYFIT(CaseState& state, int npts, int nexpnd, double& shift, int n, double* a, double* c, double* b,
                   double* p, double* d);

// Clears a, c and b and builds the normal equations of the npts points r, e:
// A(i, j) = sum over k of r(k)^(i+j-2), B(i) = sum of e(k) r(k)^(i-1), with
// the points outermost and every power formed by repeated multiplication.
void build_normal_equations(int npts, const double* r, const double* e, int n, double* a, double* c, double* b);

}  // namespace brevon
