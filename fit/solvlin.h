// SOLVLIN: one dense linear system A x = B by Gaussian elimination on a
// row-equilibrated copy, with partial pivoting and back substitution.
#pragma once

namespace brevon {

inline constexpr int kSolvlinSolved = 1;
inline constexpr int kSolvlinSingular = 2;
inline constexpr int kSolvlinMaxOrder = 100;

// ndim: declared dimension of A (column by column, element (i, j) at
//       a[(i - 1) + (j - 1) * ndim]), B and X; n: order, 1 <= n <= min(ndim, 100).
// a, b: read only, left bit for bit unchanged. x: receives x(1..n) on success,
// untouched when singular. Returns kSolvlinSolved or kSolvlinSingular.
int SOLVLIN(int ndim, int n, const double* a, const double* b, double* x);

}  // namespace brevon
