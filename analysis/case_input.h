// A finished case as plain values: what the analysis layer reads. The run
// hands its cases over as views of its own storage, valid only during the
// hand-over; copy_finished_case copies them out so that nothing here points
// back into the run.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brevon {
struct FinishedCase;
}

namespace brevon::analysis {

// One atom of the isotopic molecule, as the isotope table gives it.
struct Isotope {
  int number = 0;       // the deck's isotope number
  double mass_u = 0.0;  // atomic mass (u)
  std::string label;    // the table's 6-character label, blanks kept
};

// The spectroscopic constants as the report computed them, before rounding.
struct ReportedConstants {
  Isotope isotope_a, isotope_b;
  double reduced_mass_u = 0.0;
  double energy_first_in_omega = 0.0;       // (E(first point) - c0) / omega_e
  double energy_last_in_omega = 0.0;        // (E(last point) - c0) / omega_e
  double bond_length_angstrom = 0.0;        // r_e
  double rotational_constant_mhz = 0.0;     // B_e
  double vibration_rotation_cm = 0.0;       // alpha_e
  double centrifugal_distortion_khz = 0.0;  // D_e
  double harmonic_frequency_cm = 0.0;       // omega_e
  double anharmonicity_cm = 0.0;            // omega_e x_e
};

struct CaseInput {
  int case_number = 0;
  std::string title;  // the title record as read: 80 bytes, blank-padded, any bytes
  int npts = 0, norder = 0, nexpnd = 0, npert = 0;
  double initial_shift_bohr = 0.0;    // the deck's expansion point
  double expansion_point_bohr = 0.0;  // the final one (the fit's minimum when nexpnd is 0)
  std::vector<double> distance_bohr;     // each point's internuclear distance as read
  std::vector<double> energy_hartree;    // each point's energy as read
  std::vector<double> coefficients;      // the report's C(1..N) about the final point, constant first
  std::vector<double> fitted_hartree;    // the report's fitted energy at each point
  std::vector<double> residual_hartree;  // fitted minus observed
  double sum_of_squares = 0.0;           // the report's, hartree^2
  double sigma_hartree = 0.0;            // the report's: sqrt(sum of squares / Npts)
  bool stationary_point_not_found = false;  // the Newton search gave up and the point was kept
  std::optional<ReportedConstants> constants;  // exactly when npert is 0
};

// Copies the case out of the run's storage.
CaseInput copy_finished_case(const FinishedCase& finished);

}  // namespace brevon::analysis
