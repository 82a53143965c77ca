// SPECPT: reads the isotope numbers of the case and reports the
// spectroscopic constants of that isotopic molecule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// The cause of the arithmetic error report `number` ("M6103") when it was
// raised while SPECPT computed the constants and the cause is one SPECPT
// knows: an isotope number of an empty slot, a negative second derivative,
// Norder below 2, an expansion point of 0 bohr. A sentence for the note that
// follows the report; empty otherwise. Safe in the trap's signal handler.
std::string constants_error_cause(std::string_view number);

}  // namespace brevon
