// The spectroscopic constants of one isotopic molecule from the potential
// constants by second-order perturbation theory.
#pragma once

#include "spectro/case_record.h"

namespace brevon {

struct PotentialAtMinimum {
  double c0, c2, c3, c4;  // coefficients of y^0, y^2, y^3, y^4 (hartree / bohr^k)
  double re_bohr;         // the expansion point, taken as the equilibrium distance
  double e_first, e_last; // energies of the case's first and last points (hartree)
};

// spectroscopic_constants derives the constants of one isotopic molecule from
// the potential constants at the expansion point by second-order perturbation
// theory. Every formula is evaluated in its own grouping, left to right; each
// named intermediate is rounded to double. The isotopes are left empty.
//
// potential (in) c0, c2, c3, c4 (hartree/bohr^k), re_bohr > 0 and the end-point
//                energies; c3 and c4 are zero above the fitted degree.
// mass_a, mass_b (in) atomic masses in u (0.0 for an empty isotope slot).
//
// Errors: a negative square-root argument (c2 < 0) throws RunError M6201, an
// overflowing square (the power operation) M6203. Every other floating-point
// fault (a zero mass, c2 = 0, re_bohr = 0) traps under the armed traps; none
// is handled here.
SpectroscopicConstants spectroscopic_constants(const PotentialAtMinimum& potential,
                                               double mass_a, double mass_b);

// Whether spectroscopic_constants finds a harmonic frequency of exactly zero
// (no curvature at the expansion point, or too little for a double), worked
// out the same way with the traps masked: the note that explains an
// arithmetic error report asks it after the fact.
// c2 >= 0; mass_a, mass_b > 0.
bool harmonic_frequency_is_zero(double c2, double mass_a, double mass_b);

}  // namespace brevon
