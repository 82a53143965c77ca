// The spectroscopic constants of one isotopic molecule from the potential
// constants by second-order perturbation theory.
#pragma once

namespace brevon {

struct PotentialAtMinimum {
  double c0, c2, c3, c4;  // coefficients of y^0, y^2, y^3, y^4 (hartree / bohr^k)
  double re_bohr;         // the expansion point, taken as the equilibrium distance
  double e_first, e_last; // energies of the case's first and last points (hartree)
};

struct SpectroscopicConstants {
  double reduced_mass;            // u
  double energy_first_in_omega;   // (E_first - c0) in units of omega_e
  double energy_last_in_omega;
  double bond_length_angstrom;
  double rotational_constant_mhz;
  double vibration_rotation_cm;   // alpha_e
  double centrifugal_distortion_khz;
  double harmonic_frequency_cm;   // omega_e
  double anharmonicity_cm;        // omega_e x_e
};

// All arithmetic in the grouping and order of the formulas; floating-point
// faults trap. A negative square-root argument throws RunError M6201, an
// overflowing square (the power operation) M6203.
SpectroscopicConstants spectroscopic_constants(const PotentialAtMinimum& potential,
                                               double mass_a, double mass_b);

}  // namespace brevon
