// The fit report, in two halves with numerov.inp written between them: the
// final expansion point and the potential constants, then the residuals,
// their statistics and the table.
#pragma once

namespace brevon {

class ReportStream;

// The statistics of the residual half, as reported.
struct ResidualStatistics {
  double sum_of_squares = 0.0;  // hartree^2
  double sigma = 0.0;           // sqrt(sum_of_squares / Npts), hartree
};

// The final expansion point, then C(1) in fixed form and C(2..n) in
// exponent form, each constant on a record of its own.
void write_potential_constants(ReportStream& report, double shift, int n, const double* c);

// The residual pass over the npts points r, e (r already about the final
// expansion point): p receives each prediction, summed in increasing power,
// and d each residual p - e. Then the sum of squares, the standard deviation
// sqrt(sum / Npts) and the residual table. Returns the two statistics as
// written.
ResidualStatistics write_residual_report(ReportStream& report, int npts, const double* r, const double* e, int n,
                                         const double* c, double* p, double* d);

}  // namespace brevon
