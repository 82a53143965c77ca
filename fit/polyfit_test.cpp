#include "fit/polyfit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fit/case_checks.h"  // kMaxPoints
#include "fit/powers.h"
#include "fit/solvlin.h"

namespace brevon {
namespace {

// Points on 0.5 - 0.25 y + 0.125 y^2 - 0.0625 y^3 at small integer and
// half-integer displacements: every power and sum of the normal equations
// is exact, so only the solver's rounding separates the fit from the curve.
struct Points {
  int npts = 0;
  double R[kMaxPoints] = {};
  double E[kMaxPoints] = {};
};

Points cubic_points() {
  Points data;
  const double ys[] = {-2.0, -1.5, -1.0, -0.5, 0.0, 0.5, 1.0, 1.5, 2.0};
  data.npts = 9;
  for (int k = 0; k < data.npts; ++k) {
    double y = ys[k];
    data.R[k] = y;
    data.E[k] = 0.5 - 0.25 * y + 0.125 * y * y - 0.0625 * y * y * y;
  }
  return data;
}

TEST(PolyfitTest, NormalEquationsHoldTheExactPowerSums) {
  const Points data = cubic_points();
  double a[16], c[4], b[4];
  build_normal_equations(data.npts, data.R, data.E, 4, a, c, b);
  // Sums of y^p over the nine points, by hand: p = 0, 2, 4, 6 give 9, 15,
  // 44.25 (2*(16 + 5.0625 + 1 + 0.0625)) and 2*(64 + 11.390625 + 1 + 0.015625).
  EXPECT_EQ(a[0 + 0 * 4], 9.0);
  EXPECT_EQ(a[1 + 1 * 4], 15.0);
  EXPECT_EQ(a[0 + 2 * 4], 15.0);  // both triangles are filled
  EXPECT_EQ(a[2 + 0 * 4], 15.0);
  EXPECT_EQ(a[2 + 2 * 4], 44.25);
  EXPECT_EQ(a[3 + 3 * 4], 152.8125);
  EXPECT_EQ(a[0 + 1 * 4], 0.0);  // odd powers cancel exactly
  EXPECT_EQ(c[0], 0.0);
  // B(1) is the sum of the energies: 9 * 0.5 + 0.125 * 15 = 6.375.
  EXPECT_EQ(b[0], 6.375);
}

TEST(PolyfitTest, ExactCubicComesBackToTheLastBits) {
  const Points data = cubic_points();
  double a[16], c[4], b[4];
  build_normal_equations(data.npts, data.R, data.E, 4, a, c, b);
  ASSERT_EQ(SOLVLIN(4, 4, a, b, c), kSolvlinSolved);
  // Equilibration by reciprocals (1/152.8125 is not exact) and elimination
  // round a few times in each unknown: a handful of units in the last place.
  const double expected[] = {0.5, -0.25, 0.125, -0.0625};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(c[i], expected[i], 8 * std::numeric_limits<double>::epsilon() * std::fabs(expected[i])) << "coefficient " << i;
  }
}

// Displacements whose powers round at every step: each sum must be the one
// that forming every power afresh, for each (i, j), and adding the points in
// their order gives to the last bit; for every count of points from one to
// more than two of the blocks the sums take side by side.
TEST(PolyfitTest, NormalEquationsEqualThoseOfPowersFormedAfresh) {
  for (int npts = 1; npts <= 11; ++npts) {
    Points data;
    data.npts = npts;
    for (int k = 0; k < data.npts; ++k) {
      data.R[k] = (k - 3) * 0.1 + 1.0 / 3.0;
      data.E[k] = 0.1745 / (k + 1.7);
    }
    constexpr int n = 9;
    double a[n * n], c[n], b[n];
    build_normal_equations(data.npts, data.R, data.E, n, a, c, b);
    for (int i = 0; i < n; ++i) {
      double want_b = 0.0;
      for (int k = 0; k < data.npts; ++k) want_b = want_b + times_power(data.E[k], data.R[k], i);
      EXPECT_EQ(b[i], want_b) << npts << " points, B(" << i + 1 << ")";
      EXPECT_EQ(c[i], 0.0);
      for (int j = 0; j < n; ++j) {
        double want_a = 0.0;
        for (int k = 0; k < data.npts; ++k) want_a = want_a + times_power(1.0, data.R[k], i + j);
        EXPECT_EQ(a[i + j * n], want_a) << npts << " points, A(" << i + 1 << ", " << j + 1 << ")";
      }
    }
  }
}

TEST(PolyfitTest, NoPointsGiveAnAllZeroSystem) {
  const Points none;
  double a[9], c[3], b[3];
  build_normal_equations(none.npts, none.R, none.E, 3, a, c, b);
  for (double value : a) EXPECT_EQ(value, 0.0);
  EXPECT_EQ(SOLVLIN(3, 3, a, b, c), kSolvlinSingular);
}

}  // namespace
}  // namespace brevon
