// The fit report, in two halves with numerov.inp written between them: the
// final expansion point and the potential constants, then the residuals,
// their statistics and the table.
#pragma once

namespace brevon {

// The final expansion point, then C(1) in fixed form and C(2..n) in
// exponent form, each constant on a record of its own.
void write_potential_constants(double shift, int n, const double* c);

// The residual pass over the points of the current case (R already about
// the final expansion point): p receives each prediction, summed in
// increasing power, and d each residual p - E. Then the sum of squares, the
// standard deviation sqrt(sum / Npts) and the residual table.
void write_residual_report(int n, const double* c, double* p, double* d);

}  // namespace brevon
