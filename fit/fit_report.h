// The fit report: the final expansion point and the potential constants,
// then (after numerov.inp) the residual pass, the statistics and the table.
#pragma once

namespace brevon {

void write_constants_report(double shift, int n, const double* c);

// Brings R to the final expansion point (when moved by xmin), predicts every
// point, and writes the sum of squares, the standard deviation and the
// residual table. p and d receive the predictions and residuals.
void residual_pass_and_report(int n, const double* c, bool moved, double xmin, double* p, double* d);

}  // namespace brevon
