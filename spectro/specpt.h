// SPECPT: reads the isotope numbers of the case and reports the
// spectroscopic constants of that isotopic molecule.
#pragma once

#include <cstdint>

#include "spectro/constants.h"
#include "spectro/isotab.h"

namespace brevon {

// The isotopic molecule SPECPT read and the constants it reported.
struct SpecptOutcome {
  std::int32_t isotope_a = 0, isotope_b = 0;  // the deck's isotope numbers
  IsotopeSlot slot_a{}, slot_b{};
  SpectroscopicConstants constants{};
};

// coefficients: the hand-over buffer (constant term first, at least five
// entries, zero above the fitted degree); shift: the final expansion point.
// Refuses an isotope number outside 1 to kIsotopeSlots as an input error.
SpecptOutcome SPECPT(const double* coefficients, double shift);

}  // namespace brevon
