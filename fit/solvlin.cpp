#include "fit/solvlin.h"

#include <cassert>
#include <cmath>

namespace brevon {
namespace {

// The working matrix: row i, columns 1..n hold the scaled row i of A and
// column n + 1 the scaled B(i). Never cleared: a call writes and reads only
// its own rows and columns 1..n + 1.
struct WorkingMatrix {
  double rows[kSolvlinMaxOrder][kSolvlinMaxOrder + 1];
  // W(i, j) with 1-based i and j.
  double& operator()(int i, int j) { return rows[i - 1][j - 1]; }
};

// A(i, j) of a matrix stored column by column with leading dimension ndim.
double element(const double* a, int ndim, int i, int j) {
  return a[(i - 1) + (j - 1) * ndim];
}

// Copies row i of A and B(i) into W, multiplied by the reciprocal of the
// row's largest magnitude. Returns false, writing nothing, for a zero row.
bool equilibrate_row(WorkingMatrix& w, int ndim, int n, const double* a, const double* b, int i) {
  // Largest magnitude of the row.
  double m = 0.0;
  for (int j = 1; j <= n; ++j) {
    const double magnitude = std::fabs(element(a, ndim, i, j));
    if (magnitude > m) m = magnitude;
  }
  if (m == 0.0) return false;
  // One division per row; every element is multiplied by the reciprocal.
  const double s = 1.0 / m;
  for (int j = 1; j <= n; ++j) w(i, j) = element(a, ndim, i, j) * s;
  w(i, n + 1) = b[i - 1] * s;
  return true;
}

// Eliminates column k below the diagonal after choosing its pivot row.
// Returns false when rows k..n of column k are all zero.
bool eliminate_column(WorkingMatrix& w, int n, int k) {
  // Pivot search: strictly greater, so of equal magnitudes the topmost wins.
  double p = 0.0;
  int r = k;
  for (int i = k; i <= n; ++i) {
    const double v = std::fabs(w(i, k));
    if (v > p) {
      p = v;
      r = i;
    }
  }
  if (p == 0.0) return false;
  // Row interchange, columns k..n + 1 only (columns left of k are never read again).
  if (r != k) {
    for (int j = k; j <= n + 1; ++j) {
      const double held = w(k, j);
      w(k, j) = w(r, j);
      w(r, j) = held;
    }
  }
  // Elimination; W(i, k) itself is left as it is and never read again.
  for (int i = k + 1; i <= n; ++i) {
    const double f = w(i, k) / w(k, k);
    for (int j = k + 1; j <= n + 1; ++j) {
      const double product = w(k, j) * f;
      w(i, j) = w(i, j) - product;
    }
  }
  return true;
}

// Solves the upper triangle of W into x(1..n); W(n, n) is nonzero.
void back_substitute(WorkingMatrix& w, int n, double* x) {
  x[n - 1] = w(n, n + 1) / w(n, n);
  for (int i = n - 1; i >= 1; --i) {
    double t = 0.0;
    for (int j = i + 1; j <= n; ++j) {
      const double product = w(i, j) * x[j - 1];
      t = t + product;
    }
    const double difference = w(i, n + 1) - t;
    x[i - 1] = difference / w(i, i);
  }
}

}  // namespace

int SOLVLIN(int ndim, int n, const double* a, const double* b, double* x) {
  assert(n >= 1 && n <= kSolvlinMaxOrder && n <= ndim);
  WorkingMatrix w;
  // Row equilibration; a zero row ends the call before later rows are looked at.
  for (int i = 1; i <= n; ++i) {
    if (!equilibrate_row(w, ndim, n, a, b, i)) return kSolvlinSingular;
  }
  // Forward elimination.
  for (int k = 1; k <= n - 1; ++k) {
    if (!eliminate_column(w, n, k)) return kSolvlinSingular;
  }
  // Back substitution; for n >= 2 W(n, n) is the last pivot, which has no search.
  if (w(n, n) == 0.0) return kSolvlinSingular;
  back_substitute(w, n, x);
  return kSolvlinSolved;
}

}  // namespace brevon
