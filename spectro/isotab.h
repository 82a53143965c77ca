// ISOTAB: the built-in table of isotope masses and labels, slots 1 to 300.
#pragma once

#include <string_view>

namespace brevon {

inline constexpr int kIsotopeSlots = 300;

struct IsotopeSlot {
  double mass;             // unified atomic mass units; 0.0 for an empty slot
  std::string_view label;  // exactly 6 characters; blanks for an empty slot
};

// ISOTAB returns the mass (u) and the six-character label of an isotope
// number; an empty slot has mass 0.0 and a blank label.
//
// number (in) 1 <= number <= kIsotopeSlots (asserted: the caller refuses
//             other numbers).
IsotopeSlot ISOTAB(int number);

}  // namespace brevon
