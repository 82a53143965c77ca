#include "spectro/unit_slips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "spectro/atomic_masses.h"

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
    record.constants->values.omega_e_cm = *omega_e;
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

// Given masses and no labels: each atom is an element its mass may belong
// to, and the radii rule takes the smallest sum of their radii.
TEST(UnitSlips, TheAtomsOfGivenMassesAreInferredForTheRadii) {
  // CsI in angstrom read as bohr: 3.315 / ((2.44 + 1.39) / 0.529177249) = 3.315 / 7.237651 = 0.458.
  CaseRecord csi = parabola(3.315, 119.0);
  csi.constants->isotope_a.mass_u = 132.905451961;
  csi.constants->isotope_b.mass_u = 126.904473;
  EXPECT_FALSE(unit_slip_warning(csi));  // no labels: the run itself has no atoms
  EXPECT_EQ(unit_slip_warning_from_masses(csi).value_or(""),
            "the minimum of the fitted curve is at 3.315000 bohr, 0.46 of the sum of the covalent radii of Cs and I "
            "(7.237651 bohr): a scan in angstrom read as bohr gives this");
  CaseRecord in_bohr = csi;
  in_bohr.expansion_point_bohr = 6.265;
  for (double& r : in_bohr.distance_bohr) r += 6.265 - 3.315;
  EXPECT_FALSE(unit_slip_warning_from_masses(in_bohr));
  // 37Cl has Cl (1.02) and K (2.03) as candidates: the smaller radius
  // decides; 35Cl37Cl at 2.15 bohr is 0.56 of 2 x 1.02 angstrom.
  CaseRecord chlorine = parabola(2.15, 560.0);
  chlorine.constants->isotope_a.mass_u = 34.968852682;
  chlorine.constants->isotope_b.mass_u = 36.965902602;
  EXPECT_NE(unit_slip_warning_from_masses(chlorine).value_or("").find("covalent radii of Cl and Cl"),
            std::string::npos);
  // A labelled case reads its labels, as the run does.
  EXPECT_EQ(unit_slip_warning_from_masses(parabola(2.666, 405.0, "^127I ", "^127I ")),
            unit_slip_warning(parabola(2.666, 405.0, "^127I ", "^127I ")));
}

TEST(UnitSlips, ElementsOfAMass) {
  using Symbols = std::vector<std::string_view>;
  EXPECT_EQ(elements_of_mass(1.00782503223), Symbols{"H"});
  EXPECT_EQ(elements_of_mass(2.01410177812), Symbols{"H"});  // D
  EXPECT_EQ(elements_of_mass(132.905451961), Symbols{"Cs"});
  EXPECT_EQ(elements_of_mass(126.904473), Symbols{"I"});
  EXPECT_EQ(elements_of_mass(35.45), Symbols{"Cl"});  // an atomic weight
  EXPECT_EQ(elements_of_mass(36.965902602), (Symbols{"Cl", "K"}));
  EXPECT_TRUE(elements_of_mass(0.0).empty());
  EXPECT_TRUE(elements_of_mass(1000.0).empty());
}

// k = V''(re): 1 hartree/bohr^2 = 4.3597482e-18 J / (0.529177249e-10 m)^2
// = 1556.89 N/m = 15.5689 mdyn/A.
TEST(UnitSlips, TheForceConstantRule) {
  EXPECT_NEAR(force_constant_mdyn_per_angstrom(1.0), 15.5689, 5e-4);
  EXPECT_FALSE(force_constant_warning(1.47));  // N2, 22.9 mdyn/A
  EXPECT_FALSE(force_constant_warning(35.0 / 15.5689 * 0.999));
  EXPECT_EQ(force_constant_warning(5.6464).value_or(""),  // Cl2 in eV read as hartree
            "a force constant of 87.9 mdyn/A at the minimum (k = mu omega_e^2 = V''(re)), above any diatomic "
            "molecule's (the stiffest, N2 and NO+, have about 25 mdyn/A)");
}

}  // namespace
}  // namespace brevon
