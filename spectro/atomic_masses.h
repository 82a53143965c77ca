// The atomic masses of every nuclide NIST lists, generated from NIST's
// "Atomic Weights and Isotopic Compositions" by tools/make_atomic_tables.py
// (provenance at the top of atomic_masses.cpp), and the elements a mass may
// be an atom of.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace brevon {

struct AtomicMass {
  std::string_view symbol;  // "Cs"
  int atomic_number;        // 55
  int mass_number;          // 133
  double mass_u;            // 132.905451961: the neutral atom's mass (u)
  bool most_abundant;       // the element's most abundant isotope in nature
};

// By atomic number, then mass number.
std::span<const AtomicMass> atomic_masses();

// The elements an atom of `mass_u` most likely belongs to, for checks that
// need no more than the element: of the elements with a nuclide of that
// mass (within 0.05 u; any element for a mass such as an atomic weight that
// is no nuclide's), those whose most abundant isotope lies nearest it,
// within 0.5 u of the nearest (37Cl gives Cl and K, 133Cs gives Cs: the
// isobars of a mass number are told apart by where the stable nuclides
// lie). Empty for a mass no element comes near.
std::vector<std::string_view> elements_of_mass(double mass_u);

}  // namespace brevon
