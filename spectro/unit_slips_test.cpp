#include "spectro/unit_slips.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brevon {
namespace {

// A parabola E = k (r - re)^2 on 11 points from re - 0.25 to re + 0.25,
// fitted at re with Nexpnd 0, with the report's omega_e and atoms given.
CaseRecord parabola(double re, std::optional<double> omega_e = std::nullopt, const char* label_a = "",
                    const char* label_b = "") {
  CaseRecord record;
  record.nexpnd = 0;
  record.expansion_point_bohr = re;
  record.coefficients = {0.0, 0.0, 0.2};
  for (int k = 0; k < 11; ++k) {
    const double r = re - 0.25 + 0.05 * k;
    record.distance_bohr.push_back(r);
    record.energy_hartree.push_back(0.2 * (r - re) * (r - re));
  }
  if (omega_e) {
    record.constants = SpectroscopicConstants{};
    record.constants->harmonic_frequency_cm = *omega_e;
    record.constants->isotope_a.label = label_a;
    record.constants->isotope_b.label = label_b;
  }
  return record;
}

// The same record with the report's standard deviation of its fit.
CaseRecord missing(CaseRecord record, double sigma_hartree) {
  record.sigma_hartree = sigma_hartree;
  return record;
}

TEST(UnitSlips, TheMinimumIsTheFittedOneOrTheLowestInnerPoint) {
  EXPECT_EQ(case_minimum(parabola(2.0))->distance_bohr, 2.0);
  EXPECT_TRUE(case_minimum(parabola(2.0))->fitted);
  CaseRecord kept = parabola(2.0);
  kept.nexpnd = 1;
  kept.expansion_point_bohr = 1.9;
  EXPECT_EQ(case_minimum(kept)->distance_bohr, kept.distance_bohr[5]);
  EXPECT_FALSE(case_minimum(kept)->fitted);
  CaseRecord failed = parabola(2.0);
  failed.stationary_point_not_found = true;
  EXPECT_FALSE(case_minimum(failed)->fitted);
  CaseRecord maximum = parabola(2.0);
  maximum.coefficients[2] = -0.2;  // a stationary point that is no minimum
  EXPECT_FALSE(case_minimum(maximum)->fitted);
  CaseRecord outside = parabola(2.0);
  outside.expansion_point_bohr = 3.0;  // the minimum extrapolated
  EXPECT_FALSE(case_minimum(outside)->fitted);
  CaseRecord wall = parabola(2.0);
  wall.nexpnd = 1;
  for (std::size_t k = 0; k < wall.distance_bohr.size(); ++k) wall.energy_hartree[k] = 1.0 / wall.distance_bohr[k];
  EXPECT_FALSE(case_minimum(wall));  // lowest at the last point: no minimum among the points
}

TEST(UnitSlips, TheFirstRuleThatHoldsNamesTheSlip) {
  const struct {
    const char* what;
    CaseRecord record;
    const char* sentence;  // "" for none
  } cases[] = {
      {"H2 at its bond length", parabola(1.401, 4401.2, " ^1H  ", " ^1H  "), ""},
      {"H2 in angstrom read as bohr", parabola(0.7414, 8317.0, " ^1H  ", " ^1H  "),
       "the minimum of the fitted curve is at 0.741400 bohr, shorter than any chemical bond (the shortest, H2's, "
       "is 1.401 bohr): a scan in angstrom read as bohr gives this"},
      {"just above 1.3 bohr", parabola(1.31), ""},
      {"HCl in angstrom read as bohr", parabola(1.3, 5678.64, " ^1H  ", "^35Cl "),
       "omega_e is 5678.64 cm-1, above any molecule's (the highest, H2's, is 4401 cm-1): a scan in angstrom read "
       "as bohr, or energies in a unit other than hartree, give this"},
      {"omega_e at 5000 cm-1", parabola(2.0, 5000.0), ""},
      // 1 % of 6000 cm-1 is 60 cm-1, 2.7338e-4 hartree: sigma 1e-3 hartree
      // (219 cm-1) is above it, 1e-4 hartree (22 cm-1) below.
      {"omega_e high from a fit that misses its points", missing(parabola(2.0, 6000.0), 1e-3),
       "omega_e is 6000.00 cm-1, above any molecule's (the highest, H2's, is 4401 cm-1), and the fit misses its "
       "points by 219 cm-1 (its standard deviation): a polynomial that cannot follow the points gives this (a "
       "narrower window or another degree), more likely than a unit slip"},
      {"omega_e high from a fit close to its points", missing(parabola(2.0, 6000.0), 1e-4),
       "omega_e is 6000.00 cm-1, above any molecule's (the highest, H2's, is 4401 cm-1): a scan in angstrom read "
       "as bohr, or energies in a unit other than hartree, give this"},
      // I2: 2.666 / ((1.39 + 1.39) / 0.529177249) = 2.666 / 5.253438 = 0.5075.
      {"I2 in angstrom read as bohr", parabola(2.666, 405.0, "^127I ", "^127I "),
       "the minimum of the fitted curve is at 2.666000 bohr, 0.51 of the sum of the covalent radii of I and I "
       "(5.253438 bohr): a scan in angstrom read as bohr gives this"},
      {"I2 in bohr", parabola(5.038, 214.5, "^127I ", "^127I "), ""},
      // Cr2's multiple bond: 1.679 angstrom = 3.1729 bohr, 0.604 of 2 x 1.39 angstrom.
      {"Cr2", parabola(3.1729, 480.6, "^52Cr ", "^52Cr "), ""},
      {"atoms without radii (empty labels)", parabola(2.666, 405.0, "", ""), ""},
  };
  for (const auto& c : cases) {
    std::optional<std::string> sentence = unit_slip_warning(c.record);
    EXPECT_EQ(sentence.value_or(""), c.sentence) << c.what;
  }
  CaseRecord kept = parabola(2.0, 6000.0);
  kept.nexpnd = 1;  // omega_e at the deck's point, not at the minimum: not judged
  EXPECT_FALSE(unit_slip_warning(kept));
}

TEST(UnitSlips, ElementOfALabel) {
  EXPECT_EQ(element_of_label(" ^1H  "), "H");
  EXPECT_EQ(element_of_label("^35Cl "), "Cl");
  EXPECT_EQ(element_of_label("^210At"), "At");
  EXPECT_EQ(element_of_label(""), "");
}

}  // namespace
}  // namespace brevon
