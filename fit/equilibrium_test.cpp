#include "fit/equilibrium.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "textio/test_support.h"

namespace brevon {
namespace {

using namespace test_support;

// --- FINDMIN ---

struct FindminCase {
  const char* name;
  std::vector<double> c;
  double expected;
};

TEST(Findmin, ConvergesToExpectedBits) {
  const std::vector<FindminCase> cases = {
      // First step lands on the vertex 0.2 (0.1 / 0.5 is exact), the second has size 0.
      {"quadratic_vertex", {0.0, -0.1, 0.25}, 0.2},
      // P'(0) = 0: the first step has size 0; the result is +0.0.
      {"zero_slope_at_origin", {1.0, 0.0, 3.0}, 0.0},
      {"zero_slope_at_origin_maximum", {1.0, 0.0, -3.0}, 0.0},
      // y - y^2: the maximum 0.5 after two steps; the sign of P'' is not looked at.
      {"maximum", {0.0, 1.0, -1.0}, 0.5},
      // First step 0 - (-2e-10) / 2 = 1e-10 exactly, the tolerance itself:
      // converged. Under a strict test the search would take a second step to
      // 0x1.b7cdfd9c60842p-34 (9.9999999985e-11).
      {"step_equal_to_tolerance", {0.0, -2e-10, 1.0, 1.0}, 1e-10},
      // A quartic of a bound curve; four steps. Bits of an independent replay
      // of the same sums in IEEE doubles.
      {"quartic", {-1.1, 0.01, 0.35, -0.3, 0.2}, -0x1.cbb7f01b38f9ap-7},
      // Degree 6, 84 steps, to the stationary point near 1.99. Multiplying D1
      // by 1 / D2, or forming (i - 2) c(i) (i - 1) instead of the integer
      // (i - 2)(i - 1) first, changes the result.
      {"degree_six",
       {0.3857, -0.0869, 0.2833, -0.4462, -0.1406, -0.4471, 0.234},
       0x1.fcd771af2e6ffp+0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    double xmin = -99.0;
    ASSERT_TRUE(FINDMIN(static_cast<int>(test.c.size()), test.c.data(), xmin));
    EXPECT_EQ(bits(test.expected), bits(xmin))
        << "expected " << hex(test.expected) << ", got " << hex(xmin);
  }
}

TEST(Findmin, GivesUpAfterStepLimitWithoutTouchingResult) {
  // P(y) = 2y - y^2 + y^4 / 4, so P'(y) = y^3 - 2y + 2, the textbook cycle of
  // Newton's method: from 0, P' = 2 and P'' = -2 give 1; at 1, P' = 1 and
  // P'' = 1 give 0 again. Every value is a small integer, so the cycle is
  // exact in doubles and each step has size 1: 1500 steps never converge.
  const std::vector<double> c = {0.0, 2.0, -1.0, 0.0, 0.25};
  double xmin = 7.5;
  EXPECT_FALSE(FINDMIN(static_cast<int>(c.size()), c.data(), xmin));
  EXPECT_EQ(7.5, xmin);
}

TEST(Findmin, StepLimitIsExactly1500) {
  // P'(y) = y^3 - 2y + c2. For c2 a little above the end of the range in which
  // the 0 <-> 1 cycle above persists, the iterates linger near the lost cycle
  // for a long time and then settle on the root near -1.77; the lingering
  // grows as c2 approaches that end. The two values of c2 were found by a
  // search with an independent replay of the iteration in IEEE doubles: the
  // first converges on step 1500 exactly, the second would on step 1501.
  const std::vector<double> on_last_step = {0.0, 0x1.0213e411266e2p+1, -1.0, 0.0, 0.25};
  const std::vector<double> one_step_late = {0.0, 0x1.0213e40331047p+1, -1.0, 0.0, 0.25};
  double xmin = 7.5;
  ASSERT_TRUE(FINDMIN(5, on_last_step.data(), xmin));
  EXPECT_EQ(bits(-0x1.c5800b06e5bf7p+0), bits(xmin)) << hex(xmin);
  xmin = 7.5;
  EXPECT_FALSE(FINDMIN(5, one_step_late.data(), xmin));
  EXPECT_EQ(7.5, xmin);
}

TEST(FindminDeathTest, ZeroSecondDerivativeTraps) {
  // N = 1: 0 / 0; N = 2: a nonzero slope over a zero P''.
  const double constant[] = {5.0};
  const double line[] = {1.0, 2.0};
  double xmin = 0.0;
  EXPECT_EXIT(
      {
        arm_traps_for_death_test();
        FINDMIN(1, constant, xmin);
      },
      testing::KilledBySignal(SIGFPE), "");
  EXPECT_EXIT(
      {
        arm_traps_for_death_test();
        FINDMIN(2, line, xmin);
      },
      testing::KilledBySignal(SIGFPE), "");
}

// --- REEXPAND ---

struct ReexpandCase {
  const char* name;
  std::vector<double> c;
  double x0;
  std::vector<double> expected;
};

TEST(Reexpand, RewritesToExpectedBits) {
  const std::vector<ReexpandCase> cases = {
      {"quadratic_about_one", {1.0, 2.0, 3.0}, 1.0, {6.0, 8.0, 3.0}},
      // (y' + 2)^3 = 8 + 12 y' + 6 y'^2 + y'^3.
      {"cubic_about_two", {0.0, 0.0, 0.0, 1.0}, 2.0, {8.0, 12.0, 6.0, 1.0}},
      // x0 = 0: every term with j > k is a zero added to c(k).
      {"about_zero",
       {-1.1, 0.01, 0.35, -0.3, 0.2},
       0.0,
       {-1.1, 0.01, 0.35, -0.3, 0.2}},
      // The quartic of the FINDMIN table about its stationary point: c(2) is
      // the slope there, 0x1.82cp-61. Bits of an independent replay.
      {"quartic_about_stationary_point",
       {-1.1, 0.01, 0.35, -0.3, 0.2},
       -0x1.cbb7f01b38f9ap-7,
       {-0x1.199e398f012c6p+0, 0x1.82cp-61, 0x1.73924a22cd9c4p-2, -0x1.3eb16600ae397p-2,
        0x1.999999999999ap-3}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<double> c = test.c;
    REEXPAND(static_cast<int>(c.size()), c.data(), test.x0);
    for (std::size_t k = 0; k < c.size(); ++k) {
      EXPECT_EQ(bits(test.expected[k]), bits(c[k]))
          << "c(" << k + 1 << "): expected " << hex(test.expected[k]) << ", got " << hex(c[k]);
    }
  }
}

// --- BINCOEF ---

TEST(Bincoef, Values) {
  struct Case {
    int n, m;
    double expected;
  };
  const Case cases[] = {
      {5, 2, 10.0}, {0, 0, 1.0}, {7, 0, 1.0}, {7, 7, 1.0}, {2, 3, 0.0}, {0, 1, 0.0},
      // 23! is rounded; 23! / (16! 7!) with the denominator formed first gives
      // 245157.00000000003, where 23! / 16! / 7! would give 245157 exactly.
      {23, 7, 0x1.ded2800000001p+17},
      // Values on either side of the rows looked up, by the same rule (computed apart in
      // IEEE doubles): 40! / (21! 19!) rounds below 131282408400.
      {28, 13, 37442160.0}, {31, 15, 300540195.0}, {32, 16, 601080390.0}, {40, 19, 0x1.e910a93cfffffp+36},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(bits(test.expected), bits(BINCOEF(test.n, test.m)))
        << "BINCOEF(" << test.n << ", " << test.m << "): expected " << hex(test.expected)
        << ", got " << hex(BINCOEF(test.n, test.m));
  }
}

}  // namespace
}  // namespace brevon
