// POLYFIT: the least-squares polynomial of the current case, its report and
// the vibrational-solver file.
#pragma once

#include <string>

namespace brevon {

// The stop POLYFIT ends the run with when the normal equations are singular:
// the message on a line of its own on standard output, exit status 1.
// Standard error gets the note that says why, after the stop.
struct StopWithMessage {
  std::string message;  // "Singular matrix in POLYFIT"
  std::string note;     // "the normal equations are singular (3 coefficients from 2 points)"; may be empty
};

// What POLYFIT hands back besides C, Shift and R: the statistics as
// reported and whether the equilibrium search gave up (the point was kept).
struct FitOutcome {
  double sum_of_squares = 0.0;
  double sigma = 0.0;
  bool stationary_point_not_found = false;
};

// Fits V(x) = C(1) + C(2) x + ... + C(n) x^(n-1) to the points of the current
// case by the normal equations. When the case's Nexpnd is 0 it moves the
// expansion point to the stationary point of the fitted curve, re-expands C
// about it and brings the displacements R to it. Writes the fit report and
// numerov.inp between its two halves. Singular normal equations throw
// StopWithMessage "Singular matrix in POLYFIT".
// a (n x n), c, b (n each), p, d (Npts each): the caller's work area.
FitOutcome POLYFIT(int n, double* a, double* c, double* b, double* p, double* d);

// Clears a, c and b and builds the normal equations of the current case:
// A(i, j) = sum over k of R(k)^(i+j-2), B(i) = sum of E(k) R(k)^(i-1), with
// the points outermost and every power formed by repeated multiplication.
void build_normal_equations(int n, double* a, double* c, double* b);

}  // namespace brevon
