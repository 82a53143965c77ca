#include "analysis/given_masses.h"

#include "analysis/perturbation.h"

namespace brevon::analysis {

void give_masses(CaseInput& input, double first_u, double second_u) {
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
  const PerturbationConstants<double> k = perturbation_constants(coefficient(2), coefficient(3), coefficient(4),
                                                                 input.expansion_point_bohr, constants.reduced_mass_u);
  const double c0 = coefficient(0);
  if (!input.energy_hartree.empty()) {
    constants.energy_first_in_omega = ((input.energy_hartree.front() - c0) * kHartreeWavenumber) / k.omega_e_cm;
    constants.energy_last_in_omega = ((input.energy_hartree.back() - c0) * kHartreeWavenumber) / k.omega_e_cm;
  }
  constants.bond_length_angstrom = k.re_angstrom;
  constants.rotational_constant_mhz = k.be_mhz;
  constants.vibration_rotation_cm = k.alpha_e_cm;
  constants.centrifugal_distortion_khz = k.de_khz;
  constants.harmonic_frequency_cm = k.omega_e_cm;
  constants.anharmonicity_cm = k.omega_e_x_e_cm;
  input.constants = constants;
}

}  // namespace brevon::analysis
