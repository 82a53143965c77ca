#include "analysis/stable_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace brevon::analysis {
namespace {

std::vector<double> displacements(const std::vector<double>& distances, double shift) {
  std::vector<double> x;
  for (double d : distances) x.push_back(d - shift);
  return x;
}

// Expected values: tests/analysis/independent_values.py (exact rational
// least squares on the same doubles).
TEST(StableFit, MatchesExactLeastSquares) {
  const std::vector<double> x = displacements({1.8, 1.9, 2.0, 2.1, 2.25, 2.4, 2.6}, 2.1);
  const std::vector<double> e = {0.0213, 0.00841, 0.00202, 0.0000, 0.00313, 0.0107, 0.0238};
  const auto fit = fit_polynomial(x, e, 3);
  ASSERT_TRUE(fit && fit->covariance && fit->variance);
  const double coefficients[] = {-0.00020041228827823954, -0.002543163983875349, 0.18042618383092593,
                                 -0.15925582377161254};
  const double errors[] = {0.00020480800274268491, 0.0011416296233990907, 0.0035773230113843638,
                           0.009784145665896353};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(fit->coefficients[k], coefficients[k], 1e-12 * std::fabs(coefficients[k])) << k;
    EXPECT_NEAR(std::sqrt((*fit->covariance)(k, k)), errors[k], 1e-10 * errors[k]) << k;
  }
  EXPECT_NEAR(fit->sum_of_squares, 3.4835549980914475e-07, 1e-9 * 3.48e-07);
  EXPECT_NEAR(*fit->variance, 1.1611849993638157e-07, 1e-9 * 1.16e-07);
  EXPECT_DOUBLE_EQ(fit->half_window, 0.5);
}

// 21 equally spaced points over +-0.3 bohr: the scaled design matrix has
// cond ~92, 530 and 3.3e3 at degrees 6, 8 and 10, where the raw powers of x
// give 6e4, 3e6 and 1.4e8 (squared by the normal equations).
TEST(StableFit, ScaledDesignMatrixIsWellConditioned) {
  std::vector<double> x;
  for (int k = 0; k <= 20; ++k) x.push_back(-0.3 + 0.03 * k);
  const struct {
    int degree;
    double condition;
  } rows[] = {{6, 92}, {8, 530}, {10, 3.3e3}};
  std::vector<double> e;
  for (double d : x) e.push_back(d * d);
  for (const auto& row : rows) {
    const auto condition = scaled_condition_number(x, row.degree, 0.3);
    ASSERT_TRUE(condition) << row.degree;
    EXPECT_NEAR(*condition, row.condition, 0.05 * row.condition) << row.degree;
    // The fit's own figure, from its R factor, is the same number.
    const auto fit = fit_polynomial(x, e, row.degree);
    ASSERT_TRUE(fit && fit->condition_number);
    EXPECT_NEAR(*fit->condition_number, *condition, 1e-9 * *condition) << row.degree;
  }
}

// Degree 10 on that window: the normal equations in x would keep about no
// digit (cond(A^T A) ~2e16); the factorisation returns the polynomial's own
// coefficients to about cond(T) eps.
TEST(StableFit, RecoversADegreeTenPolynomial) {
  std::vector<double> x, e;
  const std::vector<double> c = {-1.1, 0.0, 0.37, -0.41, 0.3, -0.2, 0.12, -0.07, 0.04, -0.02, 0.01};
  for (int k = 0; k <= 20; ++k) {
    x.push_back(-0.3 + 0.03 * k);
    double value = 0.0;
    for (std::size_t j = c.size(); j-- > 0;) value = value * x.back() + c[j];
    e.push_back(value);
  }
  const auto fit = fit_polynomial(x, e, 10);
  ASSERT_TRUE(fit);
  double power = 1.0;
  for (int j = 0; j <= 10; ++j) {
    // Each term's error over the window, against the curve's size there.
    EXPECT_NEAR(fit->coefficients[j] * power, c[std::size_t(j)] * power, 1e-11) << j;
    power *= 0.3;
  }
  EXPECT_LT(fit->sum_of_squares, 1e-28);
}

TEST(StableFit, RefusesTooFewDistinctPointsAndLeavesNoErrorsWithoutFreedom) {
  // Four points at three distances cannot fix a cubic.
  EXPECT_FALSE(fit_polynomial(std::vector<double>{-0.1, 0.0, 0.1, 0.1}, std::vector<double>{1, 0, 1, 1}, 3));
  EXPECT_FALSE(fit_polynomial(std::vector<double>{0.0, 0.0, 0.0}, std::vector<double>{1, 1, 1}, 1));
  EXPECT_FALSE(fit_polynomial(std::vector<double>{}, std::vector<double>{}, 0));
  EXPECT_FALSE(scaled_condition_number(std::vector<double>{-0.1, 0.1}, 2, 0.1));
  // Npts = N: the curve goes through every point and s^2 does not exist.
  const auto exact = fit_polynomial(std::vector<double>{-0.1, 0.0, 0.1}, std::vector<double>{1, 0, 1}, 2);
  ASSERT_TRUE(exact);
  EXPECT_FALSE(exact->covariance);
  EXPECT_FALSE(exact->variance);
  EXPECT_NEAR(exact->coefficients[2], 100.0, 1e-10);
  // Points all at the expansion point fix a constant, their mean, and only that.
  const auto constant = fit_polynomial(std::vector<double>{0.0, 0.0}, std::vector<double>{0.25, 0.75}, 0);
  ASSERT_TRUE(constant && constant->covariance);
  EXPECT_DOUBLE_EQ(constant->coefficients[0], 0.5);
  EXPECT_DOUBLE_EQ(std::sqrt((*constant->covariance)(0, 0)), 0.25);  // s^2 = 0.125 over 2 points
}

}  // namespace
}  // namespace brevon::analysis

namespace brevon::analysis {
namespace {

// One factorisation for every degree gives each degree's own fit.
TEST(FitEveryDegree, AgreesWithTheFitOfEachDegree) {
  std::vector<double> x, e;
  for (int k = 0; k < 25; ++k) {
    const double r = 1.9 + 0.025 * k;
    const double decay = 1.0 - std::exp(-1.2 * (r - 2.13));
    x.push_back(r - 2.14);
    e.push_back(0.4 * decay * decay - 0.4);
  }
  const auto fits = fit_every_degree(x, e, 13);
  ASSERT_EQ(fits.size(), 14u);
  for (int degree = 0; degree <= 13; ++degree) {
    SCOPED_TRACE(degree);
    const auto one = fit_polynomial(x, e, degree);
    ASSERT_TRUE(one && fits[std::size_t(degree)]);
    const auto& all = *fits[std::size_t(degree)];
    ASSERT_EQ(all.coefficients.size(), std::size_t(degree) + 1);
    double power = 1.0;
    for (int j = 0; j <= degree; ++j) {
      EXPECT_NEAR(all.coefficients[std::size_t(j)] * power, one->coefficients[j] * power, 1e-12) << j;
      power *= one->half_window;
    }
    // The residuals' norm from the tail of Q^T y: good to rounding of |y| (~2).
    EXPECT_NEAR(std::sqrt(all.sum_of_squares), std::sqrt(one->sum_of_squares), 1e-14);
    // (A^T A)^-1 from the nested inverse of R against the pivoted
    // factorisation's, each entry against sqrt of the diagonal's: the
    // covariance over s^2, as the exact curve's residuals at the high
    // degrees are near rounding and s^2 keeps only a few digits there (the
    // sums of squares are compared above).
    ASSERT_TRUE(one->covariance && all.covariance && one->variance);
    const double variance = all.sum_of_squares / double(x.size() - std::size_t(degree) - 1);
    for (int i = 0; i <= degree; ++i) {
      for (int j = 0; j <= degree; ++j) {
        const double scale = std::sqrt((*one->covariance)(i, i) * (*one->covariance)(j, j)) / *one->variance;
        EXPECT_NEAR((*all.covariance)(i, j) / variance, (*one->covariance)(i, j) / *one->variance, 1e-11 * scale)
            << i << ", " << j;
      }
    }
  }
}

// The nested covariance against exact rational least squares on the same
// doubles (the values of StableFit.MatchesExactLeastSquares).
TEST(FitEveryDegree, StandardErrorsMatchExactLeastSquares) {
  const std::vector<double> x = displacements({1.8, 1.9, 2.0, 2.1, 2.25, 2.4, 2.6}, 2.1);
  const std::vector<double> e = {0.0213, 0.00841, 0.00202, 0.0000, 0.00313, 0.0107, 0.0238};
  const auto fits = fit_every_degree(x, e, 4);
  ASSERT_TRUE(fits[3] && fits[3]->covariance);
  const double errors[] = {0.00020480800274268491, 0.0011416296233990907, 0.0035773230113843638,
                           0.009784145665896353};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(std::sqrt((*fits[3]->covariance)(k, k)), errors[k], 1e-10 * errors[k]) << k;
}

TEST(FitEveryDegree, StopsWhereTheDistinctPointsRunOut) {
  // Four distinct distances, each twice: degrees 0 to 3 exist, 4 and 5 do not.
  const std::vector<double> x = {-0.2, -0.2, -0.1, -0.1, 0.1, 0.1, 0.3, 0.3};
  const std::vector<double> e = {0.04, 0.041, 0.01, 0.011, 0.01, 0.012, 0.09, 0.091};
  const auto fits = fit_every_degree(x, e, 5);
  for (int degree = 0; degree <= 5; ++degree) EXPECT_EQ(fits[std::size_t(degree)].has_value(), degree <= 3) << degree;
  // Npts = N: the curve goes through every point and has no covariance.
  const auto through = fit_every_degree(std::vector<double>{-0.1, 0.0, 0.1}, std::vector<double>{1, 0, 1}, 2);
  ASSERT_TRUE(through[1] && through[2]);
  EXPECT_TRUE(through[1]->covariance);
  EXPECT_FALSE(through[2]->covariance);
  EXPECT_TRUE(fit_every_degree(std::vector<double>{}, std::vector<double>{}, 3)[0] == std::nullopt);
}

// Both fits take one rank rule: a pivot counts above eps * max(Npts, N) of the
// largest. Points at 0.1 bohr and one more `gap` below it: the straight line
// through them has |R(1,1)| / |R(0,0)| ~ gap / (h sqrt(Npts)).
TEST(RankRule, BothFitsDrawTheLineAtTheSamePivot) {
  struct Case {
    int points;
    double gap;
    bool line_exists;
  };
  const Case cases[] = {
      {6, 0.0, false},     // a repeated distance: no line at all
      {6, 1e-17, false},   // one ulp of 0.1 apart: ratio ~6e-16, rounding
      {6, 1e-14, true},    // ratio ~4e-14, above eps * 6 = 1.3e-15
      // Ratio ~1e-14: above eps * N = 4.4e-16, below eps * Npts = 2.2e-13;
      // a rule by the columns alone would fit a line the other rejects.
      {1000, 3e-14, false},
      {1000, 1e-9, true},  // ratio ~3e-10
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << " points, gap " << c.gap);
    std::vector<double> x(std::size_t(c.points), 0.1), e(std::size_t(c.points), 0.0);
    x.back() = 0.1 - c.gap;
    e.back() = 1e-6;
    EXPECT_EQ(fit_polynomial(x, e, 1).has_value(), c.line_exists);
    const auto fits = fit_every_degree(x, e, 1);
    EXPECT_TRUE(fits[0].has_value());
    EXPECT_EQ(fits[1].has_value(), c.line_exists);
    EXPECT_TRUE(fit_polynomial(x, e, 0).has_value());
  }
}

}  // namespace
}  // namespace brevon::analysis
