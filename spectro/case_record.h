// The record of one case, from the deck to the report: what the run read,
// what the fit and the constants made of it, and what the run warned about.
// A plain value: the run fills one as the case goes, and whoever watches the
// run (the analysis behind --json and --html) gets it once the case's report
// is complete. Nothing here depends on the rest of the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "spectro/constant_set.h"

namespace brevon {

// One atom of the isotopic molecule, as the isotope table gives it.
struct Isotope {
  std::int32_t number = 0;  // the deck's isotope number, 1 to 300
  double mass_u = 0.0;      // the table's mass (u); 0.0 for an empty slot
  std::string label;        // the table's 6-character label, blanks kept
};

// The spectroscopic constants of one isotopic molecule as the report
// computes them, before rounding.
struct SpectroscopicConstants {
  Isotope isotope_a, isotope_b;
  double reduced_mass_u = 0.0;
  double energy_first_in_omega = 0.0;       // (E(first point) - c0) / omega_e
  double energy_last_in_omega = 0.0;        // (E(last point) - c0) / omega_e
  ConstantSet<double> values{};  // B_e in cm-1 too, which the report does not print
};

struct CaseRecord {
  int case_number = 0;
  std::string title;  // the title record as read: 80 bytes, blank-padded, any bytes
  // The control values. A null value in the deck keeps the previous case's.
  std::int32_t npts = 0, norder = 0, nexpnd = 0, npert = 0;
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
  // The report's exactly when npert is 0; for the analysis, else those of
  // the masses given to it (brevon --masses), if any.
  std::optional<SpectroscopicConstants> constants;
  // Masses given to the analysis for this case: used (the deck names no
  // isotopes) or not (it names them, and the report's constants stand).
  enum class MassesUse { none, used, not_used } given_masses = MassesUse::none;
  // The run's warnings about this case, as sentences, in the order given on
  // standard error ("points 3 and 4 are at the same distance (1.400000 bohr)").
  std::vector<std::string> warnings;
};

}  // namespace brevon
