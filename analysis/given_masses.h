// The masses of brevon --masses, given to a case whose deck names no
// isotopes.
#pragma once

#include "analysis/case_input.h"

namespace brevon::analysis {

// Gives a case whose deck names no isotopes (no reported constants) the
// constants the report would print for atoms of these masses (u): the same
// formulas (perturbation.h) about the final expansion point from the report's
// coefficients, those above the degree taken as 0 as the report takes them;
// the isotopes numbered 0 with empty labels. A case with reported constants
// keeps them, marked MassesUse::not_used.
void give_masses(CaseInput& input, double first_u, double second_u);

}  // namespace brevon::analysis
