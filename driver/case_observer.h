// The one narrow door between the legacy run and whatever watches it (the
// analysis layer behind --json and --html). The driver hands each finished
// case, and once the end of the run, to an observer that the program's main
// registers; with none registered nothing of this runs.
//
// The driver calls the observer with the floating-point traps masked and
// swallows anything it throws: an observer can neither end nor change the
// legacy run. Everything below is a view of the driver's static storage, valid
// only during the call.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace brevon {

// One atom of the isotopic molecule, as the isotope table gives it.
struct ObservedIsotope {
  std::int32_t number = 0;      // the deck's isotope number, 1 to 300
  double mass_u = 0.0;          // the table's mass (u); 0.0 for an empty slot
  std::string_view label;       // the table's 6-character label
};

// The spectroscopic constants as the report computed them, before rounding.
struct ObservedConstants {
  ObservedIsotope isotope_a, isotope_b;
  double reduced_mass_u = 0.0;
  double energy_first_in_omega = 0.0;   // (E(first point) - c0) / omega_e
  double energy_last_in_omega = 0.0;
  double bond_length_angstrom = 0.0;
  double rotational_constant_mhz = 0.0;
  double vibration_rotation_cm = 0.0;       // alpha_e
  double centrifugal_distortion_khz = 0.0;  // D_e
  double harmonic_frequency_cm = 0.0;       // omega_e
  double anharmonicity_cm = 0.0;            // omega_e x_e
};

// A case whose report is complete (the fit, numerov.inp and, with Npert 0,
// the constants all written).
struct FinishedCase {
  int case_number = 0;
  std::string_view title;                    // the 80 characters as read
  std::int32_t npts = 0, norder = 0, nexpnd = 0, npert = 0;
  double initial_shift_bohr = 0.0;           // the deck's expansion point
  double expansion_point_bohr = 0.0;         // the final one (moved when Nexpnd is 0)
  std::span<const double> distance_bohr;     // each point's distance as read
  std::span<const double> energy_hartree;    // each point's energy as read
  std::span<const double> coefficients;      // C(1..N) about the final point, constant first
  std::span<const double> fitted_hartree;    // P: the fit at each point
  std::span<const double> residual_hartree;  // D = P - E
  double sum_of_squares = 0.0;               // as reported
  double sigma_hartree = 0.0;                // as reported: sqrt(sum of squares / Npts)
  bool stationary_point_not_found = false;   // the Newton search gave up; the point was kept
  const ObservedConstants* constants = nullptr;  // set exactly when Npert is 0
};

// How the run ended, once its legacy outputs are complete.
struct RunOutcome {
  enum class Kind { normal, error };
  Kind kind = Kind::normal;
  int exit_status = 0;
  int cases_completed = 0;        // cases handed to case_finished
  int case_in_progress = 0;       // the case that ended the run; 0 after a normal end
  // The report that ended the run: "F6501" and its message; an empty number
  // for an input error (the sentence as text) or the singular stop
  // ("Singular matrix in POLYFIT").
  std::string_view error_number;
  std::string_view error_text;
};

class CaseObserver {
 public:
  virtual ~CaseObserver() = default;
  virtual void case_finished(const FinishedCase& finished) = 0;
  // Called once, after standard output, standard error and numerov.inp are
  // complete. Returns false when an output the observer owns was lost; it
  // has then written its one line on standard error, and the exit status
  // becomes 1 where it would have been 0.
  virtual bool run_ended(const RunOutcome& outcome) = 0;
};

// Registers the observer of the run (nullptr: none). Not owned.
void set_case_observer(CaseObserver* observer);

}  // namespace brevon
