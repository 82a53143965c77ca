// SPECPT: reads the isotope numbers of the case and reports the
// spectroscopic constants of that isotopic molecule.
#pragma once

namespace brevon {

// coefficients: the hand-over buffer (constant term first, at least five
// entries, zero above the fitted degree); shift: the final expansion point.
void SPECPT(const double* coefficients, double shift);

}  // namespace brevon
