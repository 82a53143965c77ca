#include "analysis/small_qr.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

namespace brevon::analysis {
namespace {

// Eigen's reduction of a sum of products over two lanes of two packets:
// x0 y0 + x4 y4 + ... and the other three lanes, the second pair of lanes
// added to the first, the last whole packet to that, the lanes together,
// then the odd one left (its norms and its dot products).
double reduced_products(const double* x, const double* y, std::size_t size) {
  if (size == 0) return 0.0;
  const std::size_t whole = size / 2 * 2, whole_pairs = size / 4 * 4;
  if (whole == 0) return x[0] * y[0];
  double a0 = x[0] * y[0], a1 = x[1] * y[1];
  if (whole > 2) {
    double b0 = x[2] * y[2], b1 = x[3] * y[3];
    for (std::size_t i = 4; i < whole_pairs; i += 4) {
      a0 = a0 + x[i] * y[i];
      a1 = a1 + x[i + 1] * y[i + 1];
      b0 = b0 + x[i + 2] * y[i + 2];
      b1 = b1 + x[i + 3] * y[i + 3];
    }
    a0 = a0 + b0;
    a1 = a1 + b1;
    if (whole > whole_pairs) {
      a0 = a0 + x[whole_pairs] * y[whole_pairs];
      a1 = a1 + x[whole_pairs + 1] * y[whole_pairs + 1];
    }
  }
  double sum = a0 + a1;
  for (std::size_t i = whole; i < size; ++i) sum = sum + x[i] * y[i];
  return sum;
}

// A row of Eigen's row-major matrix-vector product: two lanes from 0, the
// lanes together, then the odd one left.
double lane_products(const double* x, const double* y, std::size_t size) {
  double c0 = 0.0, c1 = 0.0;
  std::size_t j = 0;
  for (; j + 2 <= size; j += 2) {
    c0 = x[j] * y[j] + c0;
    c1 = x[j + 1] * y[j + 1] + c1;
  }
  double sum = c0 + c1;
  for (; j < size; ++j) sum += x[j] * y[j];
  return sum;
}

// A product's entry as Eigen accumulates it: into a zero, times the unit factor.
double accumulated(double product) {
  double entry = 0.0;
  entry += 1.0 * product;
  return entry;
}

}  // namespace

void small_qr_solve(double* a, const double* b, std::size_t n, double* c) {
  assert(n <= kSmallQrMost);
  if (n == 0) return;
  constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
  const auto at = [&](std::size_t row, std::size_t column) -> double& { return a[row + n * column]; };
  double direct[kSmallQrMost], updated[kSmallQrMost], tau_of[kSmallQrMost], tmp[kSmallQrMost];
  std::size_t order[kSmallQrMost];
  for (std::size_t k = 0; k < n; ++k) {
    direct[k] = std::sqrt(reduced_products(a + n * k, a + n * k, n));
    updated[k] = direct[k];
  }
  const double largest = *std::max_element(updated, updated + n);
  const double threshold_helper = (largest * kEpsilon) * (largest * kEpsilon) / static_cast<double>(n);
  const double downdate_threshold = std::sqrt(kEpsilon);
  std::size_t pivots = n;
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t biggest = k;
    for (std::size_t j = k + 1; j < n; ++j) {
      if (updated[j] > updated[biggest]) biggest = j;
    }
    if (pivots == n && updated[biggest] * updated[biggest] < threshold_helper * static_cast<double>(n - k)) pivots = k;
    if (biggest != k) {
      std::swap_ranges(a + n * k, a + n * (k + 1), a + n * biggest);
      std::swap(updated[k], updated[biggest]);
      std::swap(direct[k], direct[biggest]);
    }
    std::swap(order[k], order[biggest]);
    // The reflector of column k below the diagonal.
    double* column = a + n * k;
    const std::size_t m = n - k;
    const double tail = m == 1 ? 0.0 : reduced_products(column + k + 1, column + k + 1, m - 1);
    const double c0 = column[k];
    double tau = 0.0, beta = c0;
    if (tail <= std::numeric_limits<double>::min()) {
      std::fill(column + k + 1, column + n, 0.0);
    } else {
      beta = std::sqrt(c0 * c0 + tail);
      if (c0 >= 0.0) beta = -beta;
      const double divisor = c0 - beta;
      for (std::size_t i = k + 1; i < n; ++i) column[i] = column[i] / divisor;
      tau = (beta - c0) / beta;
    }
    tau_of[k] = tau;
    column[k] = beta;
    // Applied to the columns on its right.
    const double* essential = column + k + 1;
    const std::size_t right = n - k - 1;
    if (m > 1 && tau != 0.0) {
      for (std::size_t j = 0; j < right; ++j) {
        const double* below = a + n * (k + 1 + j) + k + 1;
        tmp[j] = accumulated(right == 1 ? reduced_products(essential, below, m - 1) : lane_products(below, essential, m - 1));
      }
      for (std::size_t j = 0; j < right; ++j) tmp[j] = tmp[j] + at(k, k + 1 + j);
      for (std::size_t j = 0; j < right; ++j) at(k, k + 1 + j) = at(k, k + 1 + j) - tau * tmp[j];
      for (std::size_t j = 0; j < right; ++j) {
        double* below = a + n * (k + 1 + j) + k + 1;
        for (std::size_t i = 0; i + 1 < m; ++i) below[i] = below[i] - tmp[j] * (tau * essential[i]);
      }
    }
    // The columns' norms below row k, downdated, or found again where that loses too much.
    for (std::size_t j = k + 1; j < n; ++j) {
      if (updated[j] == 0.0) continue;
      double temp = std::abs(at(k, j)) / updated[j];
      temp = (1.0 + temp) * (1.0 - temp);
      temp = temp < 0.0 ? 0.0 : temp;
      const double ratio = updated[j] / direct[j];
      if (temp * (ratio * ratio) <= downdate_threshold) {
        direct[j] = std::sqrt(reduced_products(a + n * j + k + 1, a + n * j + k + 1, n - k - 1));
        updated[j] = direct[j];
      } else {
        updated[j] *= std::sqrt(temp);
      }
    }
  }
  if (pivots == 0) {
    std::fill(c, c + n, 0.0);
    return;
  }
  // Q^T b, reflector by reflector.
  double x[kSmallQrMost];
  std::copy(b, b + n, x);
  for (std::size_t k = 0; k < pivots; ++k) {
    const std::size_t m = n - k;
    const double tau = tau_of[k];
    if (m == 1) {
      x[k] *= 1.0 - tau;
    } else if (tau != 0.0) {
      const double* essential = a + n * k + k + 1;
      double t = accumulated(reduced_products(essential, x + k + 1, m - 1));
      t = t + x[k];
      x[k] = x[k] - tau * t;
      for (std::size_t i = 0; i + 1 < m; ++i) x[k + 1 + i] = x[k + 1 + i] - t * (tau * essential[i]);
    }
  }
  // R c = Q^T b, in panels of eight from the bottom.
  constexpr std::size_t kPanel = 8;
  for (std::size_t end = pivots; end > 0;) {
    const std::size_t width = std::min(end, kPanel), start = end - width;
    for (std::size_t i = end; i-- > start;) {
      if (x[i] == 0.0) continue;
      x[i] /= at(i, i);
      for (std::size_t row = start; row < i; ++row) x[row] = x[row] - x[i] * at(row, i);
    }
    for (std::size_t row = 0; row < start; ++row) {
      double sum = 0.0;
      for (std::size_t j = start; j < end; ++j) sum = at(row, j) * x[j] + sum;
      x[row] = sum * -1.0 + x[row];
    }
    end = start;
  }
  for (std::size_t i = 0; i < n; ++i) c[order[i]] = i < pivots ? x[i] : 0.0;
}

}  // namespace brevon::analysis
