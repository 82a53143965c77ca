// The solution of a small square system A c = b (n up to kSmallQrMost) by
// Householder QR with column pivoting, operation for operation as Eigen's
// ColPivHouseholderQR<MatrixXd> computes and solves it on this build
// (its pairwise-lane sums and dot products, no fused multiply-adds), so
// that its results are the same to the last bit, without the cost of
// dynamic sizes. Columns with no pivot above the rank threshold get 0, as
// Eigen's do. A is column-major (a[row + n col]) and is overwritten.
#pragma once

#include <cstddef>

namespace brevon::analysis {

inline constexpr std::size_t kSmallQrMost = 12;

void small_qr_solve(double* a, const double* b, std::size_t n, double* c);

}  // namespace brevon::analysis
