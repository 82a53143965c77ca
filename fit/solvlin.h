// SOLVLIN: one dense linear system A x = B by Gaussian elimination on a
// row-equilibrated copy, with partial pivoting and back substitution.
#pragma once

namespace brevon {

inline constexpr int kSolvlinSolved = 1;
inline constexpr int kSolvlinSingular = 2;
inline constexpr int kSolvlinMaxOrder = 100;

// SOLVLIN solves A x = B by Gaussian elimination with partial pivoting on a
// row-equilibrated copy of [A | B] held in its own working matrix.
//
// ndim  (in)  declared dimension of A, B and X; ndim >= n.
// n     (in)  order of the system, 1 <= n <= kSolvlinMaxOrder (asserted: the
//             caller's range).
// a     (in)  A(i, j) at a[(i - 1) + (j - 1) * ndim]; left bit for bit unchanged.
// b     (in)  B(1..n); left bit for bit unchanged.
// x     (out) x(1..n) when the status is kSolvlinSolved; untouched otherwise.
//
// Status: kSolvlinSolved (1); kSolvlinSingular (2) for a zero row of A, a
// column whose candidate pivots are all zero after the earlier eliminations,
// or a zero last diagonal element. There is no test for near-singularity: a
// tiny nonzero pivot is used like any other.
int SOLVLIN(int ndim, int n, const double* a, const double* b, double* x);

}  // namespace brevon
