#include "analysis/recommended_values.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/degree_convergence.h"
#include "analysis/degree_scan.h"
#include "analysis/perturbation.h"

namespace brevon::analysis {
namespace {

// A CO-like Morse curve, De (1 - exp(-a (r - re)))^2, on evenly spaced
// points, with a fixed pseudo-random noise of the given size (hartree).
struct MorseDeck {
  double depth = 0.41, range = 1.21, re = 2.132, mass_u = 6.856208;
  std::vector<double> r, x, energy;
  std::vector<std::optional<DegreeFit>> fits;
  std::vector<DegreeScanRow> rows;

  MorseDeck(double from, double to, int points, double noise) {
    unsigned state = 2024;
    for (int i = 0; i < points; ++i) {
      const double d = from + (to - from) * i / (points - 1);
      const double decay = 1.0 - std::exp(-range * (d - re));
      state = state * 1103515245u + 12345u;
      const double uniform = double((state >> 8) & 0xffff) / 65535.0 - 0.5;
      r.push_back(d);
      x.push_back(d - re);
      energy.push_back(depth * decay * decay + noise * 3.46 * uniform);
    }
    fits = fit_scanned_degrees(x, energy);
    rows = scan_degrees(fits, x.size(), re, mass_u);
  }
  Recommendation recommended(int norder) const { return recommended_values({r, x, energy, fits, rows, norder}); }
  // The curve's own constants: the formulas on its Taylor coefficients at re.
  ConstantSet<double> exact() const {
    const double a2 = range * range;
    return perturbation_constants(depth * a2, -depth * a2 * range, 7.0 / 12.0 * depth * a2 * a2, re, mass_u);
  }
};

const DegreeScanRow& row(const MorseDeck& deck, int degree) { return deck.rows[std::size_t(degree - 2)]; }

// Points to 1e-7 hartree (0.02 cm-1) over 4000 cm-1 of the well: the
// degrees the criterion supports agree within their errors, and the
// uncertainty stays near the standard error of the chosen one.
TEST(RecommendedValues, OnAConvergedDeckTheUncertaintyIsNearTheStandardError) {
  const MorseDeck deck(1.98, 2.33, 45, 1e-7);
  const Recommendation recommendation = deck.recommended(8);
  EXPECT_TRUE(recommendation.warnings.empty());
  const RecommendedValue& omega = recommendation.constants.omega_e_cm;
  ASSERT_TRUE(omega.value && omega.uncertainty && !omega.degrees.empty());
  const int chosen = *std::find_if(omega.degrees.begin(), omega.degrees.end(),
                                   [&](int d) { return *row(deck, d).values.omega_e_cm == *omega.value; });
  const double error = *row(deck, chosen).standard_error.omega_e_cm;
  EXPECT_GE(*omega.uncertainty, error);
  EXPECT_LE(*omega.uncertainty, 2.0 * error);
  EXPECT_LE(omega.degrees.size(), 4u);
  EXPECT_NEAR(*omega.value, deck.exact().omega_e_cm, 3.0 * *omega.uncertainty);
}

// Exact points from 0.97 De on the outer side to 1.2 De on the inner:
// every degree to 13 still misses them in waves, so the uncertainty takes
// every degree from the deck's that follows the points to 1 % of omega_e
// (Norder 8 misses by 246 cm-1, 10 by 17) and covers the curve's own
// constants (what a narrow window gives) where the deck's error bars do not.
TEST(RecommendedValues, OnAWideWindowTheUncertaintyCoversTheMoveToTheNarrowWindowsValue) {
  const MorseDeck deck(1.60, 6.0, 80, 0.0);
  const Recommendation recommendation = deck.recommended(8);
  const auto exact = deck.exact();
  struct Checked {
    const char* name;
    const RecommendedValue& value;
    double exact;
  };
  for (const Checked& c : {Checked{"omega_e", recommendation.constants.omega_e_cm, exact.omega_e_cm},
                           Checked{"omega_e x_e", recommendation.constants.omega_e_x_e_cm, exact.omega_e_x_e_cm},
                           Checked{"alpha_e", recommendation.constants.alpha_e_cm, exact.alpha_e_cm}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.value.value && c.value.uncertainty);
    EXPECT_LE(std::fabs(*c.value.value - c.exact), *c.value.uncertainty);
    EXPECT_EQ(c.value.degrees, (std::vector<int>{10, 11, 12, 13}));
  }
  EXPECT_GT(std::fabs(*row(deck, 8).values.omega_e_cm - exact.omega_e_cm), 5.0 * *row(deck, 8).standard_error.omega_e_cm);
  ASSERT_EQ(recommendation.warnings.size(), 1u);
  EXPECT_NE(recommendation.warnings[0].find("run in waves"), std::string::npos) << recommendation.warnings[0];
}

// A window from 9 De up the inner wall to the asymptote, as a whole scan
// is: no degree misses its points by less than 1 % of omega_e, and nothing
// is recommended.
TEST(RecommendedValues, WhenNoDegreeFollowsThePointsNothingIsRecommended) {
  const MorseDeck deck(1.0, 15.0, 80, 0.0);
  const Recommendation recommendation = deck.recommended(8);
  EXPECT_FALSE(recommendation.constants.omega_e_cm.value || recommendation.constants.re_angstrom.value);
  EXPECT_TRUE(recommendation.constants.omega_e_cm.degrees.empty());
  ASSERT_EQ(recommendation.warnings.size(), 1u);
  EXPECT_NE(recommendation.warnings[0].find("no constant has a recommended value"), std::string::npos);
}

// Points to 3e-7 hartree over a wide window (1.85 to 3.3 bohr): omega_e x_e
// wanders over Norder 8 to 13 by more than the errors and 0.1 %, which its
// convergence warning names; the recommended uncertainty covers the value
// of each of those degrees at or above the chosen one, though they lie
// several standard errors of the chosen degree away.
TEST(RecommendedValues, AnUnconvergedConstantsUncertaintyCoversTheDegreesItsWarningNames) {
  const MorseDeck deck(1.85, 3.3, 50, 3e-7);
  const int norder = 8;
  const RecommendedValue& value = deck.recommended(norder).constants.omega_e_x_e_cm;
  ASSERT_TRUE(value.value && value.uncertainty && !value.degrees.empty());
  const int chosen = *std::find_if(value.degrees.begin(), value.degrees.end(),
                                   [&](int d) { return *row(deck, d).values.omega_e_x_e_cm == *value.value; });
  const std::vector<int> named = unconverged_degrees(deck.rows, norder, Constant::omega_e_x_e);
  ASSERT_EQ(named, (std::vector<int>{8, 9, 10, 11, 12, 13}));
  double farthest = 0.0;
  for (int d : named) {
    if (d < chosen) continue;
    const double distance = std::fabs(*row(deck, d).values.omega_e_x_e_cm - *value.value);
    EXPECT_LE(distance, *value.uncertainty) << "Norder " << d;
    EXPECT_NE(std::find(value.degrees.begin(), value.degrees.end(), d), value.degrees.end()) << "Norder " << d;
    farthest = std::max(farthest, distance);
  }
  EXPECT_GT(farthest, 3.0 * *row(deck, chosen).standard_error.omega_e_x_e_cm);
  // A converged constant keeps the rule's degrees: nothing is named.
  EXPECT_TRUE(unconverged_degrees(MorseDeck(1.98, 2.33, 45, 1e-7).rows, norder, Constant::omega_e).empty());
}

}  // namespace
}  // namespace brevon::analysis
