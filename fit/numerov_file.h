// numerov.inp: the input of the separate vibrational-level solver.
#pragma once

namespace brevon {

class FileUnit;

// Four label records, the expansion point, then the n coefficients padded
// with zero records to fifteen.
void write_numerov_file(FileUnit& file, double shift, int n, const double* c);

}  // namespace brevon
