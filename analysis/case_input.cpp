/*
 * Turns a finished case into a CaseInput value that the analysis can keep. copy_finished_case
 * takes the plain fields over one by one, builds new strings and vectors for the title, labels and
 * point arrays through the two copy helpers, and fills the constants only when the case has them.
 */
#include "analysis/case_input.h"

#include "driver/case_observer.h"

namespace brevon::analysis {
namespace {

// The two iterators select vector's range constructor, so an empty span gives an empty vector.
std::vector<double> copy(std::span<const double> values) { return {values.begin(), values.end()}; }

Isotope copy(const ObservedIsotope& isotope) {
  return {isotope.number, isotope.mass_u, std::string(isotope.label)};
}

}  // namespace

CaseInput copy_finished_case(const FinishedCase& finished) {
  CaseInput input;
  input.case_number = finished.case_number;
  input.title = std::string(finished.title);
  input.npts = finished.npts;
  input.norder = finished.norder;
  input.nexpnd = finished.nexpnd;
  input.npert = finished.npert;
  input.initial_shift_bohr = finished.initial_shift_bohr;
  input.expansion_point_bohr = finished.expansion_point_bohr;
  input.distance_bohr = copy(finished.distance_bohr);
  input.energy_hartree = copy(finished.energy_hartree);
  input.coefficients = copy(finished.coefficients);
  input.fitted_hartree = copy(finished.fitted_hartree);
  input.residual_hartree = copy(finished.residual_hartree);
  input.sum_of_squares = finished.sum_of_squares;
  input.sigma_hartree = finished.sigma_hartree;
  input.stationary_point_not_found = finished.stationary_point_not_found;
  // A null pointer means the case has no constants; input.constants then stays as CaseInput
  // initialised it.
  if (const ObservedConstants* observed = finished.constants) {
    // The list is positional and must follow the field order of ReportedConstants: two swapped
    // values of the same type would still compile.
    input.constants = ReportedConstants{copy(observed->isotope_a),
                                        copy(observed->isotope_b),
                                        observed->reduced_mass_u,
                                        observed->energy_first_in_omega,
                                        observed->energy_last_in_omega,
                                        observed->bond_length_angstrom,
                                        observed->rotational_constant_mhz,
                                        observed->vibration_rotation_cm,
                                        observed->centrifugal_distortion_khz,
                                        observed->harmonic_frequency_cm,
                                        observed->anharmonicity_cm};
  }
  return input;
}

}  // namespace brevon::analysis
