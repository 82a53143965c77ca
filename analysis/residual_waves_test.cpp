#include "analysis/residual_waves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/perturbation.h"

namespace brevon::analysis {
namespace {

std::vector<double> distances(int n) {
  std::vector<double> r;
  for (int i = 0; i < n; ++i) r.push_back(1.0 + 0.05 * i);
  return r;
}

std::vector<double> in_hartree(std::vector<double> cm) {
  for (double& e : cm) e /= physical::kReportCmPerHartree;
  return cm;
}

// Twelve residuals by hand (cm-1): + + + - - - + + + - - -, 4 runs of 6 and
// 6; mean 1 + 2*6*6/12 = 7, variance 72 (72 - 12) / (144 * 11) = 30/11.
TEST(ResidualWaves, RunsAndDurbinWatsonOfAHandCase) {
  const std::vector<double> cm = {1, 2, 1, -1, -2, -1, 1, 2, 1, -1, -2, -1};
  const auto waves = residual_waves(distances(12), in_hartree(cm), 1);
  ASSERT_TRUE(waves);
  EXPECT_EQ(waves->points, 12);
  EXPECT_EQ(waves->runs, 4);
  EXPECT_DOUBLE_EQ(waves->expected_runs, 7.0);
  EXPECT_NEAR(waves->runs_z, -3.0 / std::sqrt(30.0 / 11.0), 1e-12);
  // Steps squared: 1 1 4 1 1 4 1 1 4 1 1 = 20; squares: 4 * (1 + 4 + 1) = 24.
  EXPECT_NEAR(waves->durbin_watson, 20.0 / 24.0, 1e-12);
  EXPECT_NEAR(waves->point_to_point_noise_cm, std::sqrt(20.0 / 22.0), 1e-12);
  EXPECT_NEAR(waves->largest_cm, 2.0, 1e-12);
  // z = -1.8, d = 0.83: a wave, but of one coefficient's fit the twelve
  // points leave 11 residuals free; of three, 9, too few to say.
  EXPECT_TRUE(waves->waves);
  EXPECT_FALSE(residual_waves(distances(12), in_hartree(cm), 3)->waves);
}

TEST(ResidualWaves, AWaveAboveTheNoiseIsOneScatterIsNot) {
  struct Row {
    const char* what;
    double wave_cm, noise_cm;
    bool waves;
  };
  const Row rows[] = {
      {"a wave of 1 cm-1 over noise of 0.01", 1.0, 0.01, true},
      {"noise alone", 0.0, 0.01, false},
      {"a wave as small as its noise", 0.01, 0.01, false},
      {"a smooth wave below 0.01 cm-1", 0.005, 0.0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<double> cm;
    unsigned state = 12345;
    for (int i = 0; i < 60; ++i) {
      state = state * 1103515245u + 12345u;  // a fixed sequence: the test is the same every run
      const double uniform = double((state >> 8) & 0xffff) / 65535.0 - 0.5;
      cm.push_back(row.wave_cm * std::sin(2.0 * physical::kPi * i / 20.0 + 0.3) + row.noise_cm * 3.46 * uniform);
    }
    const auto waves = residual_waves(distances(60), in_hartree(cm), 3);
    ASSERT_TRUE(waves);
    EXPECT_EQ(waves->waves, row.waves) << "z " << waves->runs_z << " d " << waves->durbin_watson;
  }
}

TEST(ResidualWaves, TooFewOrOneSignedOrNonFiniteResidualsGiveNoVerdict) {
  EXPECT_FALSE(residual_waves(distances(9), in_hartree({1, -1, 1, -1, 1, -1, 1, -1, 1}), 1));
  EXPECT_FALSE(residual_waves(distances(10), in_hartree({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), 1));
  EXPECT_FALSE(residual_waves(distances(10), in_hartree({1, -1, 1, -1, NAN, -1, 1, -1, 1, -1}), 1));
  // Points in any order are taken in order of distance.
  std::vector<double> r = distances(12);
  std::swap(r[0], r[11]);
  const std::vector<double> cm = {-1, 2, 1, -1, -2, -1, 1, 2, 1, -1, -2, 1};
  EXPECT_EQ(residual_waves(r, in_hartree(cm), 1)->runs, 4);
}

}  // namespace
}  // namespace brevon::analysis
