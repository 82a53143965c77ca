// Cases for the unit tests of the page: a parabola fitted exactly.
#pragma once

#include <string>

#include "analysis/case_input.h"

namespace brevon::outputs::test_cases {

// E = -1 + 0.5 (r - 1.4)^2 at seven points, 1.1 to 1.7 bohr, fitted exactly
// with Norder 2 about `expansion_point` (the coefficients re-expanded by
// hand); Nexpnd 0, Npert 1, the title blank-padded to 80 characters.
inline analysis::CaseInput parabola(int number = 1, std::string title = "Parabola", double expansion_point = 1.4) {
  analysis::CaseInput in;
  in.case_number = number;
  in.title = std::move(title);
  in.title.resize(80, ' ');
  in.npts = 7;
  in.norder = 2;
  in.nexpnd = 0;
  in.npert = 1;
  in.expansion_point_bohr = in.initial_shift_bohr = expansion_point;
  const double s = expansion_point - 1.4;
  in.coefficients = {-1.0 + 0.5 * s * s, s, 0.5};
  for (int k = 0; k < 7; ++k) {
    const double x = -0.3 + 0.1 * k;
    in.distance_bohr.push_back(1.4 + x);
    in.energy_hartree.push_back(-1.0 + 0.5 * x * x);
  }
  in.fitted_hartree = in.energy_hartree;
  in.residual_hartree.assign(7, 0.0);
  return in;
}

}  // namespace brevon::outputs::test_cases
