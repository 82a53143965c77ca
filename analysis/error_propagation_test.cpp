/*
 * Checks the propagated standard errors against closed forms for a quadratic, and then against the
 * scatter of constants refitted from a Morse curve with fresh noise each time. The closed forms
 * test the derivatives exactly, both at a fixed point and after the move to the minimum; the
 * refits test the whole path from energies through fit and covariance to the constants. A further
 * test covers the inputs for which no result, or no error, is given.
 */
#include "analysis/error_propagation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis/stable_fit.h"

namespace brevon::analysis {
namespace {

// The reduced mass m1 m2 / (m1 + m2), about 6.856 u.
constexpr double kCarbonOxygen = 12.0 * 15.99491463 / (12.0 + 15.99491463);

// A quadratic about a fixed point: omega_e grows as sqrt(c2) and B_e does not
// depend on the coefficients at all.
TEST(PropagateConstants, QuadraticAtAFixedPointInClosedForm) {
  Eigen::VectorXd c(3);
  c << -1.0, 0.002, 0.55;
  Eigen::MatrixXd covariance(3, 3);
  // Symmetric, in the order c0, c1, c2; the last entry, 2.5e-9, is the variance of c2.
  covariance << 4e-12, 1e-13, -2e-13, 1e-13, 9e-10, 3e-11, -2e-13, 3e-11, 2.5e-9;
  const auto fixed = propagate_constants(c, covariance, 2.13, false, kCarbonOxygen);
  ASSERT_TRUE(fixed);
  const double omega = fixed->value.omega_e_cm;
  // A square root halves the relative error: 5e-5 / (2 * 0.55) is about 4.5e-5 of omega_e.
  EXPECT_NEAR(*fixed->standard_error.omega_e_cm, omega * std::sqrt(2.5e-9) / (2 * 0.55), 1e-12 * omega);
  // At a fixed point r_e has zero derivatives with respect to the coefficients, so the variance is
  // exactly 0 and no tolerance is needed.
  EXPECT_EQ(*fixed->standard_error.be_cm, 0.0);
  EXPECT_EQ(*fixed->standard_error.re_angstrom, 0.0);

  // Moved to the vertex x = -c1 / (2 c2): J(re) = (0, -1/(2 c2), c1/(2 c2^2)).
  const auto moved = propagate_constants(c, covariance, 2.13, true, kCarbonOxygen);
  ASSERT_TRUE(moved);
  // c0 only lifts the curve and cannot move the vertex. The c1 term dominates: 0.909 against
  // 0.0033 for c2.
  const Eigen::Vector3d gradient(0.0, -1.0 / (2 * 0.55), 0.002 / (2 * 0.55 * 0.55));
  const double re_error = std::sqrt(gradient.dot(covariance * gradient)) * physical::kBohrAngstromPrinted;
  EXPECT_NEAR(*moved->standard_error.re_angstrom, re_error, 1e-12 * re_error);
  EXPECT_NEAR(moved->value.re_angstrom, (2.13 - 0.002 / 1.1) * physical::kBohrAngstromPrinted, 1e-15);
  // B_e ~ 1/re^2: its relative error is twice that of re.
  EXPECT_NEAR(*moved->standard_error.be_cm / moved->value.be_cm, 2 * re_error / moved->value.re_angstrom, 1e-12);
}

TEST(PropagateConstants, NeedsAMinimumAndABoundedSize) {
  Eigen::VectorXd maximum(3);
  // The only stationary point, x = 0.1, is a maximum.
  maximum << 0.0, 0.1, -0.5;
  EXPECT_FALSE(propagate_constants(maximum, std::nullopt, 2.0, true, kCarbonOxygen));
  // One coefficient too many; with the move switched off, the size alone must cause the refusal.
  Eigen::VectorXd large = Eigen::VectorXd::Constant(kMaxPropagatedCoefficients + 1, 0.1);
  EXPECT_FALSE(propagate_constants(large, std::nullopt, 2.0, false, kCarbonOxygen));
  // Without a covariance: values, no errors.
  Eigen::VectorXd quadratic(3);
  quadratic << 0.0, 0.0, 0.5;
  const auto plain = propagate_constants(quadratic, std::nullopt, 2.0, false, kCarbonOxygen);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->standard_error.omega_e_cm);
}

// An exact Morse curve plus Gaussian noise on the energies, refitted a few
// hundred times: the spread of each constant over the refits agrees with the
// mean of its reported standard error within 20 %.
TEST(PropagateConstants, StandardErrorsMatchTheSpreadOfNoisyRefits) {
  // The expansion point lies 0.008 from the true minimum, so each refit has to make the move.
  const double depth = 0.41, range = 1.21, re = 2.132, shift = 2.14;
  const int points = 31, degree = 6, refits = 400;
  const double noise = 2e-6;
  std::vector<double> x, exact;
  for (int k = 0; k < points; ++k) {
    const double r = 1.92 + 0.018 * k;
    const double decay = 1.0 - std::exp(-range * (r - re));
    x.push_back(r - shift);
    exact.push_back(depth * decay * decay - depth);
  }
  // The fixed seed makes the sequence of noise repeat from run to run.
  std::mt19937_64 generator(20261222);
  std::normal_distribution<double> gaussian(0.0, noise);
  constexpr int kConstants = 7;
  const char* names[kConstants] = {"re", "be_mhz", "be_cm", "alpha_e", "de", "omega_e", "omega_e_x_e"};
  std::vector<double> sum(kConstants), sum_squares(kConstants), error_sum(kConstants);
  for (int trial = 0; trial < refits; ++trial) {
    std::vector<double> energy = exact;
    for (double& e : energy) e += gaussian(generator);
    // 31 points and 7 coefficients leave 24 degrees of freedom, from which the covariance can be
    // estimated.
    const auto fit = fit_polynomial(x, energy, degree);
    ASSERT_TRUE(fit && fit->covariance);
    const auto constants = propagate_constants(fit->coefficients, fit->covariance, shift, true, kCarbonOxygen);
    ASSERT_TRUE(constants);
    const auto& v = constants->value;
    const auto& se = constants->standard_error;
    // names, values and errors share one order, since index i pairs them in the sums and messages.
    const double values[kConstants] = {v.re_angstrom, v.be_mhz, v.be_cm, v.alpha_e_cm,
                                       v.de_khz,      v.omega_e_cm, v.omega_e_x_e_cm};
    const std::optional<double> errors[kConstants] = {se.re_angstrom, se.be_mhz, se.be_cm, se.alpha_e_cm,
                                                      se.de_khz,      se.omega_e_cm, se.omega_e_x_e_cm};
    for (int i = 0; i < kConstants; ++i) {
      ASSERT_TRUE(errors[i]) << names[i];
      sum[i] += values[i];
      sum_squares[i] += values[i] * values[i];
      error_sum[i] += *errors[i];
    }
  }
  for (int i = 0; i < kConstants; ++i) {
    const double mean = sum[i] / refits;
    // The spread is taken about the refits' own mean, not the exact Morse constants, so a constant
    // bias from the degree-6 fit does not count. With 400 refits the spread itself is uncertain by
    // about 1 / sqrt(2 * 399), or 3.5 %, well inside the 20 % allowed.
    const double spread = std::sqrt((sum_squares[i] - refits * mean * mean) / (refits - 1));
    const double mean_error = error_sum[i] / refits;
    EXPECT_NEAR(spread / mean_error, 1.0, 0.2) << names[i] << ": spread " << spread << ", mean error " << mean_error;
  }
}

}  // namespace
}  // namespace brevon::analysis
