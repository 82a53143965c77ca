// The molecule notation of the command line ("12C16O", "H2", "HF", "D2") and
// the isotope numbers of the program's isotope table that it names.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace brevon::deck {

// An isotope the isotope table holds.
struct Isotope {
  std::string_view symbol;  // element symbol, "C"
  int mass_number;          // 12
  int isotope_number;       // the table's slot: the mass number, except 40Ca in 41 and 210At in 211
  double abundance_percent; // natural abundance; 0 for an isotope with no stable form in nature
};

// The isotopes of the isotope table, in slot order, each with its natural
// abundance.
std::span<const Isotope> held_isotopes();

struct Molecule {
  Isotope first;
  Isotope second;
  // "12C 16O": the isotopes as the deck's titles name them.
  std::string name() const;
};

// Reads a diatomic molecule: atoms written one after the other, each an
// element symbol with an optional mass number in front ("12C16O", "1H19F",
// "HF") and an optional count behind ("H2", "35Cl2"); digits between two
// symbols are the mass number of the second unless they are below its atomic
// number (the 2 of "H2O" is a count). "D" and "T" are 2H and 3H. An atom
// without a mass number is the element's most abundant isotope. Throws InputError (line 0) for a notation that is not two atoms,
// an unknown symbol, or an isotope the table does not hold (naming those it
// holds of that element).
Molecule parse_molecule(std::string_view notation);

}  // namespace brevon::deck
