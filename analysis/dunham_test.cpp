#include "analysis/dunham.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brevon::analysis {
namespace {

// A Morse curve V = De (1 - exp(-a (r - re)))^2 has the Taylor coefficients
// c(k) = De (-a)^k (2^k - 2) / k! about re, so a1 = -beta, a2 = 7 beta^2 / 12,
// a3 = -beta^3 / 4, a4 = 31 beta^4 / 360 with beta = a re; its levels are
// exactly we (v + 1/2) - wexe (v + 1/2)^2 with wexe = we^2 / (4 De) = Be beta^2.
TEST(DunhamSeries, MorseCurveGivesItsOwnLevelsExactly) {
  struct Molecule {
    const char* name;
    double be, beta;  // Be (cm-1) and a re
    double we;        // cm-1
  };
  const Molecule molecules[] = {{"CO-like", 1.93, 2.55, 2170.0}, {"H2-like", 60.85, 1.44, 4400.0},
                                {"HF-like", 20.96, 2.2, 4138.0}};
  for (const Molecule& m : molecules) {
    SCOPED_TRACE(m.name);
    const double b = m.beta;
    const std::vector<std::optional<double>> a = {std::nullopt, -b, 7 * b * b / 12, -b * b * b / 4,
                                                  31 * b * b * b * b / 360};
    const DunhamSeries y = dunham_series(m.be, m.we, a);
    const double wexe = m.be * b * b;
    ASSERT_TRUE(y.y10 && y.y20 && y.y30 && y.y11);
    EXPECT_NEAR(*y.y10, m.we, 1e-12 * m.we);
    EXPECT_NEAR(*y.y20, -wexe, 1e-12 * wexe);
    // The bracket of Y30 cancels to zero; its terms are of size 50 beta^4, so
    // 225/4 written as 56.125 would leave 0.073 beta^4 Be^2 / (2 we).
    const double term_size = m.be * m.be / (2 * m.we) * 50 * b * b * b * b;
    EXPECT_LT(std::fabs(*y.y30), 1e-13 * term_size);
    // Pekeris: alpha_e = 6 Be^2 (beta - 1) / we, and alpha_e = -Y11.
    EXPECT_NEAR(*y.y11, -6 * m.be * m.be * (b - 1) / m.we, 1e-12 * m.be);
    EXPECT_NEAR(*y.y02, -4 * m.be * m.be * m.be / (m.we * m.we), 1e-15);
  }
}

TEST(DunhamSeries, TermsBeyondTheFittedDegreeAreAbsent) {
  struct Row {
    int degree;
    bool y11, y00_y20_y12, y01_y21, y10_y30;
  };
  const Row rows[] = {{2, false, false, false, false},
                      {3, true, false, false, false},
                      {4, true, true, false, false},
                      {5, true, true, true, false},
                      {6, true, true, true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.degree);
    std::vector<double> c(std::size_t(row.degree) + 1, 0.0);
    for (std::size_t k = 2; k < c.size(); ++k) c[k] = 0.5 / double(k);
    const DunhamSeries y = dunham_series(2.0, 2000.0, dunham_a(c, 2.1, 4));
    EXPECT_EQ(y.y11.has_value(), row.y11);
    EXPECT_EQ(y.y00.has_value(), row.y00_y20_y12);
    EXPECT_EQ(y.y20.has_value(), row.y00_y20_y12);
    EXPECT_EQ(y.y12.has_value(), row.y00_y20_y12);
    EXPECT_EQ(y.y01.has_value(), row.y01_y21);
    EXPECT_EQ(y.y21.has_value(), row.y01_y21);
    EXPECT_EQ(y.y10.has_value(), row.y10_y30);
    EXPECT_EQ(y.y30.has_value(), row.y10_y30);
    EXPECT_TRUE(y.y02.has_value());
  }
}

}  // namespace
}  // namespace brevon::analysis

namespace brevon::analysis {
namespace {

// Expected values: tests/analysis/independent_values.py (the formulas in
// exact rational arithmetic).
TEST(DunhamSeries, MatchesExactFormulas) {
  const std::vector<std::optional<double>> a = {std::nullopt, -2.7, 4.1, -5.3, 6.2};
  const DunhamSeries y = dunham_series(1.9, 2170.5, a);
  const struct {
    const char* name;
    std::optional<double> actual;
    double expected;
  } rows[] = {{"y00", y.y00, -0.10865625000000065},     {"y10", y.y10, 2170.4790035985461},
              {"y20", y.y20, -14.285625000000003},      {"y30", y.y30, -0.059301549938090482},
              {"y01", y.y01, 1.8999892868851296},       {"y11", y.y11, -0.016964754664823774},
              {"y21", y.y21, -8.5936412219707599e-05},  {"y02", y.y02, -5.8237297565240074e-06},
              {"y12", y.y12, -2.454659833105737e-08}};
  for (const auto& row : rows) {
    ASSERT_TRUE(row.actual) << row.name;
    EXPECT_NEAR(*row.actual, row.expected, 1e-12 * std::fabs(row.expected)) << row.name;
  }
}

TEST(DunhamA, AreTheScaledRatiosOfTheCoefficients) {
  // a_n = re^n c(n+2) / c(2).
  const auto a = dunham_a({5.0, 0.0, 0.5, -0.75, 0.625}, 2.0, 4);
  ASSERT_EQ(a.size(), 5u);
  EXPECT_DOUBLE_EQ(*a[1], 2.0 * -0.75 / 0.5);
  EXPECT_DOUBLE_EQ(*a[2], 4.0 * 0.625 / 0.5);
  EXPECT_FALSE(a[3]);
  EXPECT_FALSE(a[4]);
}

}  // namespace
}  // namespace brevon::analysis
