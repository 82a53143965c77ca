/*
 * Derives a case's reported constants in place from two atomic masses and its expansion
 * coefficients.
 */
#include "analysis/given_masses.h"

#include "analysis/perturbation.h"

namespace brevon::analysis {

void give_masses(CaseInput& input, double first_u, double second_u) {
  // A second call lands here too, since the first one fills the constants: the first masses stay,
  // but the mark turns to not_used.
  if (input.constants) {
    input.given_masses = CaseInput::MassesUse::not_used;
    return;
  }
  input.given_masses = CaseInput::MassesUse::used;
  auto coefficient = [&](std::size_t k) { return k < input.coefficients.size() ? input.coefficients[k] : 0.0; };
  ReportedConstants constants;
  constants.isotope_a = {0, first_u, ""};
  constants.isotope_b = {0, second_u, ""};
  // As the report groups it.
  constants.reduced_mass_u = (second_u * first_u) / (second_u + first_u);
  constants.values = perturbation_constants(coefficient(2), coefficient(3), coefficient(4), input.expansion_point_bohr,
                                            constants.reduced_mass_u);
  const double omega_e = constants.values.omega_e_cm;
  const double c0 = coefficient(0);
  if (!input.energy_hartree.empty()) {
    // The first point's height above c0 in units of omega_e: 2000 cm-1 above it with omega_e =
    // 1000 cm-1 gives 2. Without energies both ratios keep their defaults.
    constants.energy_first_in_omega = ((input.energy_hartree.front() - c0) * physical::kReportCmPerHartree) / omega_e;
    constants.energy_last_in_omega = ((input.energy_hartree.back() - c0) * physical::kReportCmPerHartree) / omega_e;
  }
  input.constants = constants;
}

}  // namespace brevon::analysis
