#include "analysis/small_qr.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace brevon::analysis {
namespace {

// The solution Eigen's column-pivoting QR gives, with its dynamic sizes.
std::vector<double> eigen_solution(const std::vector<double>& a, const std::vector<double>& b, std::size_t n) {
  const auto size = static_cast<Eigen::Index>(n);
  const Eigen::MatrixXd matrix = Eigen::Map<const Eigen::MatrixXd>(a.data(), size, size);
  const Eigen::VectorXd rhs = Eigen::Map<const Eigen::VectorXd>(b.data(), size);
  const Eigen::VectorXd c = Eigen::ColPivHouseholderQR<Eigen::MatrixXd>(matrix).solve(rhs);
  return {c.data(), c.data() + n};
}

std::vector<double> small_solution(std::vector<double> a, const std::vector<double>& b, std::size_t n) {
  std::vector<double> c(n);
  small_qr_solve(a.data(), b.data(), n, c.data());
  return c;
}

bool same_bits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// Bit for bit Eigen's, on every size: the Vandermonde matrices of the
// curve's stencils (unevenly spread, the centre row 1, 0, 0, ...), dense
// matrices of mixed scales, and singular ones (a repeated row, a zero
// column, proportional columns), whose missing pivots give 0.
TEST(SmallQr, SolvesBitForBitAsEigenDoes) {
  std::mt19937_64 random(20270104);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), scale(-6.0, 6.0);
  for (std::size_t n = 1; n <= kSmallQrMost; ++n) {
    for (int trial = 0; trial < 3000; ++trial) {
      std::vector<double> a(n * n), b(n);
      const int kind = trial % 4;
      for (std::size_t row = 0; row < n; ++row) {
        const double t = row == 0 ? 0.0 : unit(random);
        double power = 1.0;
        for (std::size_t column = 0; column < n; ++column, power *= t) {
          a[row + n * column] = kind == 0 ? power : unit(random) * std::pow(10.0, kind == 1 ? scale(random) : 0.0);
        }
        b[row] = unit(random) * std::pow(10.0, scale(random));
      }
      if (kind == 3 && n > 1) {
        const std::size_t twice = trial % static_cast<int>(n), other = (twice + 1) % n;
        if (trial % 3 == 0) {
          for (std::size_t column = 0; column < n; ++column) a[other + n * column] = a[twice + n * column];
        } else if (trial % 3 == 1) {
          for (std::size_t row = 0; row < n; ++row) a[row + n * twice] = 0.0;
        } else {
          for (std::size_t row = 0; row < n; ++row) a[row + n * other] = 3.0 * a[row + n * twice];
        }
      }
      const std::vector<double> expected = eigen_solution(a, b, n), got = small_solution(a, b, n);
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_TRUE(same_bits(got[i], expected[i]))
            << "n = " << n << ", trial " << trial << ", c" << i << ": " << got[i] << " against " << expected[i];
      }
    }
  }
}

}  // namespace
}  // namespace brevon::analysis
