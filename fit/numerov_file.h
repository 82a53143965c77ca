// numerov.inp: the input of the separate vibrational-level solver.
#pragma once

namespace brevon {

// Four label records, the expansion point, then the n coefficients padded
// with zero records to fifteen.
void write_numerov_file(double shift, int n, const double* c);

}  // namespace brevon
