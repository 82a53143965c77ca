// SPECPT: reports the spectroscopic constants of the isotopic molecule the
// case names (its isotope numbers read by the driver).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "spectro/case_record.h"
#include "spectro/constants.h"
#include "spectro/isotab.h"

namespace brevon {

class ReportStream;

// What SPECPT computes the constants of.
struct SpecptCase {
  std::int32_t isotope_a = 0, isotope_b = 0;  // the deck's isotope numbers, 1 to kIsotopeSlots
  // The hand-over buffer: constant term first, at least five entries, zero
  // above the fitted degree.
  const double* coefficients = nullptr;
  double shift = 0.0;                 // the final expansion point (bohr)
  double e_first = 0.0, e_last = 0.0;  // energies of the case's first and last points
  bool moved_to_minimum = false;      // Nexpnd 0: the search placed the expansion point
  int norder = 0;
};

// What SPECPT computes the constants from, kept while it computes them for
// the note that explains an arithmetic error report.
struct ConstantsWatch {
  bool computing = false;
  SpecptCase input;  // its coefficients are not read through it
  double mass_a = 0.0, mass_b = 0.0;
  double c2 = 0.0;
};

// Computes the constants (all of them before the first line is written) and
// writes their blocks to the report. `watch` holds the input meanwhile.
SpectroscopicConstants SPECPT(ReportStream& report, ConstantsWatch& watch, const SpecptCase& in);

// The cause of the arithmetic error report `number` ("M6103") when it was
// raised while SPECPT computed the constants and the cause is one SPECPT
// knows: an isotope number of an empty slot, a negative second derivative,
// Norder below 2, an expansion point of 0 bohr. A sentence for the note that
// follows the report; empty otherwise. Safe in the trap's signal handler.
std::string constants_error_cause(const ConstantsWatch& watch, std::string_view number);

}  // namespace brevon
