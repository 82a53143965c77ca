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
#pragma once

#include <optional>
#include <string>

#include "spectro/case_record.h"

namespace brevon {

// The thresholds of the rules above.
inline constexpr double kShortestBondBohr = 1.3;
inline constexpr double kHighestOmegaCm = 5000.0;
inline constexpr double kLeastFractionOfRadii = 0.6;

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

}  // namespace brevon
