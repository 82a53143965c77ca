// The advisory for a case whose numbers no molecule has, the mark of a unit
// slip: a scan in angstrom read as bohr, or energies in another unit read as
// hartree. One sentence per case at most, for the run's warnings on standard
// error and for the analysis.
//
// The rules, in order (the first that holds gives the sentence):
//   1. the minimum is below 1.3 bohr: no chemical bond is that short (the
//      shortest, H2's, is 1.401 bohr);
//   2. omega_e at the minimum is above 5000 cm-1: H2's, the highest of any
//      molecule, is 4401 cm-1, and the margin of 14 % covers a coarse fit of
//      H2 itself; an angstrom scan read as bohr multiplies omega_e by 1.89,
//      energies in eV read as hartree by 5.2;
//   3. with both atoms known, the minimum is below 0.6 of the sum of their
//      covalent radii: an angstrom scan read as bohr puts a bond at 0.53 of
//      its length, so ordinary bonds (0.75 to 1.1 of the sum) fall to 0.40 to
//      0.58, while the shortest bonds there are, the multiple bonds of Cr2 and
//      Mo2, stand at 0.60 and 0.63 (the smallest of an element's radii is
//      taken: C sp, low-spin Mn, Fe, Co).
// The analysis adds, out of the run's warnings: rule 3 with the elements
// inferred from the masses of --masses (atomic_masses.h), and the force
// constant k = mu omega_e^2 = V''(re) above kHighestForceConstant times
// kForceConstantMargin. The stiffest bonds there are, N2's and NO+'s, have
// about 23 and 25 mdyn/A; a Hartree-Fock curve overshoots them by up to a
// fifth, which the margin of 40 % covers. Energies in eV read as hartree
// multiply k by 27.2, so every bond stiffer than 1.3 mdyn/A (Cl2 3.2, Br2
// 2.5, I2 1.7) is caught, heavy ones too, whose omega_e stays below rule 2.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "spectro/case_record.h"

namespace brevon {

// The thresholds of the rules above.
inline constexpr double kShortestBondBohr = 1.3;
inline constexpr double kHighestOmegaCm = 5000.0;
inline constexpr double kLeastFractionOfRadii = 0.6;
inline constexpr double kHighestForceConstantMdynPerAngstrom = 25.0;
inline constexpr double kForceConstantMargin = 1.4;

// A curvature V'' in hartree/bohr^2 as a force constant in mdyn/A
// (1 mdyn/A = 100 N/m).
double force_constant_mdyn_per_angstrom(double curvature_hartree_per_bohr2);

// The distance the checks call the case's minimum.
struct CaseMinimum {
  double distance_bohr;
  bool fitted;  // the final expansion point, a minimum of the fitted curve
};

// The final expansion point when the search moved it to a stationary point
// (Nexpnd 0 and no failure) with a positive curvature there (C(3) > 0) and
// inside the points' range; otherwise the lowest point (the first of the
// lowest energy) when points lie on both sides of it; otherwise none (the
// points hold no minimum).
std::optional<CaseMinimum> case_minimum(const CaseRecord& record);

// The element symbol of an isotope label: " ^1H  " gives "H", "^35Cl " "Cl";
// empty for an empty label.
std::string element_of_label(const std::string& label);

// The sentence of the first rule that holds for the case, or nullopt.
// omega_e is read from record.constants only when the minimum is the fitted
// one (the constants are taken there); the atoms from their labels.
std::optional<std::string> unit_slip_warning(const CaseRecord& record);

// The same, with the atoms of a case whose constants come from given masses
// (no labels) inferred from the masses: each atom may be any of the elements
// elements_of_mass gives, and rule 3 takes the smallest sum of their radii.
std::optional<std::string> unit_slip_warning_from_masses(const CaseRecord& record);

// The force-constant rule for a curvature at the minimum: "a force constant
// of 87.1 mdyn/A at the minimum (...), above any diatomic molecule's (...)",
// for the caller to end with the slip it suggests; nullopt when the bond is
// no stiffer than a molecule's can be.
std::optional<std::string> force_constant_warning(double curvature_hartree_per_bohr2);

}  // namespace brevon
