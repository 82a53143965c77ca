#include "analysis/points_curve.h"

#include "analysis/continued_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace brevon::analysis {
namespace {

// A quartic energy: r (E - E_ref) is a quintic, which the interpolant holds
// exactly once its derivatives come from 7 points (degree 6).
double quartic(double r) { return -1.2 + 0.3 * (r - 1.4) * (r - 1.4) - 0.11 * std::pow(r - 1.4, 3) + 0.02 * std::pow(r - 1.4, 4); }
double quartic_slope(double r) { return 0.6 * (r - 1.4) - 0.33 * std::pow(r - 1.4, 2) + 0.08 * std::pow(r - 1.4, 3); }
double quartic_curvature(double r) { return 0.6 - 0.66 * (r - 1.4) + 0.24 * std::pow(r - 1.4, 2); }

TEST(PointsCurve, HoldsAQuarticExactlyOnUnevenPointsGivenInAnyOrder) {
  const std::vector<double> r = {2.9, 0.8, 1.0, 1.35, 1.1, 1.4, 1.42, 1.5, 1.9, 2.3, 1.2};
  std::vector<double> e;
  for (double x : r) e.push_back(quartic(x));
  const PointsCurve::Made made = PointsCurve::through(r, e, 7);
  ASSERT_TRUE(made.curve) << made.problem;
  const PointsCurve& curve = *made.curve;
  EXPECT_EQ(curve.holds_from_bohr(), 0.8);
  EXPECT_EQ(curve.holds_to_bohr(), 2.9);
  for (double x = 0.8; x <= 2.9; x += 0.0137) {
    EXPECT_NEAR(curve.height(x) + curve.reference_hartree(), quartic(x), 1e-12) << "r = " << x;
    EXPECT_NEAR(curve.slope(x), quartic_slope(x), 1e-10) << "r = " << x;
    EXPECT_NEAR(curve.curvature(x), quartic_curvature(x), 1e-8) << "r = " << x;
  }
  // Through every point, and measured from the lowest one.
  for (std::size_t k = 0; k < r.size(); ++k) EXPECT_NEAR(curve.height(r[k]) + curve.reference_hartree(), e[k], 1e-15);
  EXPECT_EQ(curve.reference_hartree(), quartic(1.4));
}

// The nuclear repulsion 1 / r of H2's inner wall, which a curve in E itself
// would need a fine grid for, is a constant of r E: 0.1 bohr apart it is held
// to 1e-12.
TEST(PointsCurve, HoldsACoulombWallOnACoarseGrid) {
  std::vector<double> r, e;
  for (double x = 0.2; x < 2.05; x += 0.1) {
    r.push_back(x);
    e.push_back(1.0 / x - 2.9 + 0.4 * x);
  }
  const PointsCurve curve = *PointsCurve::through(r, e, 7).curve;
  for (double x = 0.2; x <= 2.0; x += 0.0123) {
    EXPECT_NEAR(curve.height(x) + curve.reference_hartree(), 1.0 / x - 2.9 + 0.4 * x, 1e-12) << "r = " << x;
  }
}

// A grid's heights found in one walk are the heights point by point, bit
// for bit: on a grid reaching beyond both ends, one whose points fall on
// the curve's own points, a single point, and a distance that falls back
// or is not a number in a walk.
TEST(PointsCurve, GridHeightsAreThePointwiseHeights) {
  const std::vector<double> r = {0.8, 1.0, 1.1, 1.2, 1.35, 1.4, 1.42, 1.5, 1.9, 2.3, 2.9};
  std::vector<double> e;
  for (double x : r) e.push_back(quartic(x) + 0.01 * std::sin(7.0 * x));
  const PointsCurve curve = *PointsCurve::through(r, e, 7).curve;
  EndForm wall;
  wall.kind = EndFormKind::power_wall;
  wall.end_bohr = 0.8;
  wall.scale = curve.height(0.8);
  wall.rate = 6.0;
  EndForm tail;
  tail.kind = EndFormKind::exponential_approach;
  tail.end_bohr = 2.9;
  tail.base = curve.height(2.9) + 0.05;
  tail.scale = 0.05;
  tail.rate = 1.3;
  const ContinuedCurve continued(curve, wall, tail, 0.5, 4.0);
  struct Grid {
    double first, step;
    std::size_t n;
  };
  for (const Grid& g : {Grid{0.5, 0.0007, 5000}, Grid{0.8, 0.1, 22}, Grid{0.8, 0.3, 8}, Grid{1.37, 0.1, 1}}) {
    std::vector<double> points(g.n), continued_heights(g.n);
    curve.grid_heights(g.first, g.step, points);
    continued.grid_heights(g.first, g.step, continued_heights);
    for (std::size_t i = 0; i < g.n; ++i) {
      const double x = g.first + static_cast<double>(i) * g.step;
      ASSERT_EQ(points[i], curve.height(x)) << "r = " << x;
      ASSERT_EQ(continued_heights[i], continued.height(x)) << "r = " << x;
    }
  }
  std::size_t interval = 0;
  for (double x : {1.45, 2.0, 1.05, 3.5, 0.6, 1.41}) EXPECT_EQ(curve.height_walking(x, interval), curve.height(x)) << x;
  EXPECT_TRUE(std::isnan(curve.height_walking(NAN, interval)));
  EXPECT_EQ(curve.height_walking(1.2, interval), curve.height(1.2));
}

TEST(PointsCurve, SaysWhyThereIsNoCurve) {
  const std::vector<double> seven = {1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6};
  const std::vector<double> energies = {0.3, 0.2, 0.1, 0.0, 0.1, 0.2, 0.3};
  struct Case {
    std::vector<double> r, e;
    int stencil;
    const char* problem;
  };
  const Case cases[] = {
      {{1.0, 1.1, 1.2}, {0.1, 0.0, 0.1}, 7, "it needs at least 7 points, and the case has 3"},
      {{1.0, 1.1, 1.2, 1.2, 1.4, 1.5, 1.6}, energies, 7, "two points lie at one distance"},
      {{0.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6}, energies, 7, "a distance is not positive"},
      {seven, {0.3, 0.2, NAN, 0.0, 0.1, 0.2, 0.3}, 7, "a distance or an energy is not a finite number"},
      {seven, energies, 3, "its stencil of 3 points is outside 4 to 12"},
  };
  for (const Case& c : cases) {
    const PointsCurve::Made made = PointsCurve::through(c.r, c.e, c.stencil);
    EXPECT_FALSE(made.curve) << c.problem;
    EXPECT_EQ(made.problem, c.problem);
  }
}

}  // namespace
}  // namespace brevon::analysis
