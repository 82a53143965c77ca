// The molecule notation of the command line ("12C16O", "H2", "HF", "D2",
// "N2+"), the atomic masses of the isotopes it names (atomic_masses.h) and
// their numbers in the program's isotope table, where it holds them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brevon::deck {

// One atom of the molecule.
struct Isotope {
  std::string_view symbol;  // element symbol, "C"
  int mass_number;          // 12
  double mass_u;            // the neutral atom's mass (u), NIST's
  // The isotope table's slot: the mass number, except 40Ca in 41 and 210At
  // in 211; 0 when the table does not hold the isotope.
  int isotope_number;
};

// The isotopes of the program's isotope table, in slot order.
std::span<const Isotope> held_isotopes();

struct Molecule {
  Isotope first;
  Isotope second;
  int charge = 0;  // +1 for "N2+", -1 for "OH-"
  // "12C 16O": the isotopes as the deck's titles name them.
  std::string name() const;
  // Both atoms in the isotope table: the deck can ask for the constants.
  bool in_isotope_table() const { return first.isotope_number > 0 && second.isotope_number > 0; }
  // The two masses as brevon's --masses takes them: "132.905451961,1.00782503223".
  std::string masses_text() const;
};

// Reads a diatomic molecule: atoms written one after the other, each an
// element symbol with an optional mass number in front ("12C16O", "1H19F",
// "HF") and an optional count behind ("H2", "35Cl2"); digits between two
// symbols are the mass number of the second unless they are below its atomic
// number (the 2 of "H2O" is a count). "D" and "T" are 2H and 3H. An atom
// without a mass number is the element's most abundant isotope in nature.
// A charge may end the notation: "+" or "-" once or repeated ("N2+",
// "OH-", "O2++"), or "^" and the count before the sign ("O2^2+"). Throws
// InputError (line 0) for a notation that is not two atoms, an unknown
// symbol, an isotope the table of atomic masses does not hold (naming the
// mass numbers it holds of that element), or an element without a natural
// isotopic composition written without a mass number.
Molecule parse_molecule(std::string_view notation);

// What a user is told about the masses the constants of `molecule` take,
// where they are not what the deck's isotope numbers give brevon's report:
// an ion's (the neutral atoms'), and an atom the isotope table lacks (the
// --masses that gives the analysis its constants). One sentence each.
std::vector<std::string> mass_notes(const Molecule& molecule);

}  // namespace brevon::deck
