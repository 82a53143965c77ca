// The atomic masses of every nuclide NIST lists, generated from NIST's
// "Atomic Weights and Isotopic Compositions" by tools/make_atomic_tables.py
// (provenance at the top of atomic_masses.cpp).
#pragma once

#include <span>
#include <string_view>

namespace brevon::deck {

struct AtomicMass {
  std::string_view symbol;  // "Cs"
  int atomic_number;        // 55
  int mass_number;          // 133
  double mass_u;            // 132.905451961: the neutral atom's mass (u)
  bool most_abundant;       // the element's most abundant isotope in nature
};

// By atomic number, then mass number.
std::span<const AtomicMass> atomic_masses();

}  // namespace brevon::deck
