#include "analysis/level_trust.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/degree_scan.h"
#include "analysis/polynomial.h"

namespace brevon::analysis {
namespace {

// An anharmonic oscillator that is a quartic exactly (CO-like curvature and
// mass, 41 points over re -+ 0.4 bohr, the ends 41000 and 15800 cm-1 up):
// every degree from 4 fits it to rounding, so nothing but the window can
// limit its levels. `wave_cm` adds a ripple of that amplitude, a period every
// five points, which no polynomial of the scan follows.
struct Deck {
  std::vector<double> r, x, energy;
  LevelsInput levels;
  std::vector<std::optional<DegreeFit>> fits;
};

Deck quartic_deck(int norder, double wave_cm) {
  constexpr double re = 2.13, k = 1.22, cubic = -1.0, quartic = 1.5;
  Deck deck;
  for (int i = 0; i <= 40; ++i) {
    const double y = -0.4 + 0.02 * i;
    deck.r.push_back(re + y);
    deck.x.push_back(y);
    deck.energy.push_back(-1.17 + 0.5 * k * y * y + cubic * y * y * y + quartic * y * y * y * y +
                          wave_cm / physical::kReportConstantsCmPerHartree *
                              std::sin(2.0 * physical::kPi * (i + 0.25) / 5.0));
  }
  deck.fits = fit_scanned_degrees(deck.x, deck.energy);
  deck.levels.coefficients = deck.fits[std::size_t(norder)]->coefficients;
  deck.levels.expansion_point_bohr = re;
  deck.levels.window_min_bohr = deck.r.front();
  deck.levels.window_max_bohr = deck.r.back();
  deck.levels.first_point_energy_hartree = deck.energy.front();
  deck.levels.last_point_energy_hartree = deck.energy.back();
  deck.levels.reduced_mass_u = 6.856;
  return deck;
}

VibrationalLevels judged(const Deck& deck, int norder) {
  return judge_level_trust(vibrational_levels(deck.levels), {deck.r, deck.energy, deck.levels, norder, deck.fits});
}

std::string joined(const std::vector<std::string>& sentences) {
  std::string text;
  for (const auto& s : sentences) text += s + "\n";
  return text;
}

TEST(LevelTrust, AFitThatFollowsItsPointsKeepsEveryLevelTheWindowHolds) {
  const Deck deck = quartic_deck(4, 0.0);
  const VibrationalLevels window_only = vibrational_levels(deck.levels);
  const VibrationalLevels levels = judged(deck, 4);
  ASSERT_EQ(levels.levels.size(), window_only.levels.size());
  ASSERT_TRUE(window_only.levels.at(1).trusted);
  for (std::size_t v = 0; v < levels.levels.size(); ++v) {
    const VibrationalLevel& level = levels.levels[v];
    SCOPED_TRACE(v);
    EXPECT_EQ(level.trusted, window_only.levels[v].trusted);
    ASSERT_TRUE(level.fit_miss_cm && level.degree_move_cm && level.error_budget_cm);
    // Rounding of the fit and of the levels' solves only.
    EXPECT_LT(*level.fit_miss_cm, 1e-6);
    EXPECT_LT(*level.degree_move_cm, 1e-4);
    EXPECT_DOUBLE_EQ(*level.error_budget_cm, level.edge_error_cm + *level.fit_miss_cm + *level.degree_move_cm);
  }
  EXPECT_EQ(levels.zero_point_energy_cm, window_only.zero_point_energy_cm);
  EXPECT_EQ(levels.fundamental_cm, window_only.fundamental_cm);
  EXPECT_EQ(levels.b0_cm, window_only.b0_cm);
  EXPECT_EQ(joined(levels.warnings), joined(window_only.warnings));
}

TEST(LevelTrust, ARippleTheFitMissesTakesTheTrustOfTheLevelsItReaches) {
  constexpr double wave_cm = 0.5;
  const Deck deck = quartic_deck(4, wave_cm);
  const VibrationalLevels levels = judged(deck, 4);
  ASSERT_GE(levels.levels.size(), 2u);
  for (const VibrationalLevel& level : levels.levels) {
    SCOPED_TRACE(level.v);
    ASSERT_TRUE(level.fit_miss_cm);
    // The ripple is sampled within 18 degrees of its crests between the
    // turning points of every level (more than a period apart).
    EXPECT_GT(*level.fit_miss_cm, 0.9 * wave_cm);
    EXPECT_LT(*level.fit_miss_cm, 1.2 * wave_cm);
    if (trusted_error_budget_cm(level.energy_cm) < wave_cm) {
      EXPECT_FALSE(level.trusted);
    }
  }
  EXPECT_FALSE(levels.zero_point_energy_cm || levels.fundamental_cm || levels.b0_cm);
  const std::string warnings = joined(levels.warnings);
  EXPECT_NE(warnings.find("The fitted polynomial misses the points where v = 0"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("The zero-point energy, the fundamental and B0 are not given: v = 0 is not trusted."),
            std::string::npos)
      << warnings;
}

// A higher degree whose curvature is 1e-4 larger than the deck's (its levels
// about 1e-4 / 2 higher: v = 0, 1085 cm-1 up, by about 0.054 cm-1): the
// deck's fit follows its points, but a level that moves with the degree by
// more than the budget allows is not trusted.
TEST(LevelTrust, ALevelThatMovesWithTheDegreeIsNotTrusted) {
  Deck deck = quartic_deck(4, 0.0);
  deck.fits[7]->coefficients[2] *= 1.0 + 1e-4;
  const VibrationalLevels levels = judged(deck, 4);
  ASSERT_FALSE(levels.levels.empty());
  const VibrationalLevel& ground = levels.levels[0];
  ASSERT_TRUE(ground.degree_move_cm && ground.fit_miss_cm);
  EXPECT_LT(*ground.fit_miss_cm, 1e-6);
  EXPECT_NEAR(*ground.degree_move_cm, 0.5e-4 * ground.energy_cm, 0.1e-4 * ground.energy_cm);
  EXPECT_FALSE(ground.trusted);
  EXPECT_FALSE(levels.zero_point_energy_cm);
  const std::string warnings = joined(levels.warnings);
  EXPECT_NE(warnings.find("from Norder 4 to the degrees up to 13"), std::string::npos) << warnings;
}

// A quadratic deck of the quartic's points misses them by thousands of cm-1.
TEST(LevelTrust, AFitThatMissesItsPointsTrustsNoLevel) {
  const Deck deck = quartic_deck(2, 0.0);
  ASSERT_TRUE(vibrational_levels(deck.levels).levels.at(0).trusted) << "the window holds v = 0";
  const VibrationalLevels levels = judged(deck, 2);
  ASSERT_FALSE(levels.levels.empty());
  for (const VibrationalLevel& level : levels.levels) {
    EXPECT_FALSE(level.trusted) << level.v;
    EXPECT_GT(level.fit_miss_cm.value_or(0.0), 100.0) << level.v;
  }
  EXPECT_FALSE(levels.zero_point_energy_cm);
}

// The rule's threshold: 0.01 cm-1, or 1e-5 of the level's energy above it.
TEST(LevelTrust, TheBudgetAllowedGrowsWithTheLevelsEnergyAboveAThousandWavenumbers) {
  EXPECT_EQ(trusted_error_budget_cm(0.0), 0.01);
  EXPECT_EQ(trusted_error_budget_cm(1000.0), 0.01);
  EXPECT_DOUBLE_EQ(trusted_error_budget_cm(3230.0), 0.0323);
}

}  // namespace
}  // namespace brevon::analysis
