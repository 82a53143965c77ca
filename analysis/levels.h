// The J = 0 vibrational levels of a curve in its well, with Bv, Dv, the
// classical turning points and an honest measure of how much each level
// depends on where the curve stops (the edge error). The curve is any
// PotentialCurve (potential_curve.h); vibrational_levels gives those of the
// fitted polynomial over the points' window.
//
// Both are pure functions: a curve in, levels out. They keep no state, read
// and write nothing, and never throw. Every reason a level or a summary value
// is missing reaches the caller as a warning sentence. Units: hartree, bohr
// and electron masses inside, cm-1 out. The method (the well, the grid, the
// edge error, the failure modes, the units) is in docs/internals.md, "The
// levels of a curve".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/level_solver.h"
#include "analysis/perturbation.h"
#include "analysis/potential_curve.h"

namespace brevon::analysis {

inline constexpr double kTrustedEdgeErrorCm = 0.01;
inline constexpr int kCentrifugalOrders = 5;  // Bv, Dv, Hv, Lv, Mv
inline constexpr double kTrustedBvOfBv = 1e-5;  // a trusted level's Bv error is at most this part of Bv

struct LevelsInput {
  std::vector<double> coefficients;  // c0 + c1 x + ... about the expansion point (hartree/bohr^k)
  double expansion_point_bohr = 0.0;
  double window_min_bohr = 0.0;      // the points' smallest distance
  double window_max_bohr = 0.0;      // the points' largest distance
  double first_point_energy_hartree = 0.0;  // the deck's first point
  double last_point_energy_hartree = 0.0;   // the deck's last point
  double reduced_mass_u = 0.0;
  double grid_refinement = 1.0;      // the grid's step is divided by this (tests of convergence)
  int centrifugal_orders = kCentrifugalOrders;  // coefficients of the series solved, >= 1 (1: Bv alone)
};

// What a solved level is on any curve: the fitted polynomial's levels and
// those of the curve through the points (points_curve_levels.h) add their
// own error estimates and trust to it.
struct SolvedLevel {
  int v = 0;
  double energy_cm = 0.0;       // above the minimum of the curve
  double term_cm = 0.0;         // above v = 0
  double bv_cm = 0.0;           // <v| hbar^2 / (2 mu r^2) |v>
  // The centrifugal distortion constants (Hutson's method, level_solver.h):
  // E(J) = Gv + Bv x - Dv x^2 + Hv x^3 + Lv x^4 + Mv x^5 + ..., x = J(J+1).
  double dv_cm = 0.0, hv_cm = 0.0, lv_cm = 0.0, mv_cm = 0.0;
  // Bv's error from the same sources as the energy's: the move between the
  // two models of the curve beyond its ends, and each curve's own further
  // sources (vibrational_levels: set by the trust pass; empty where the
  // energy has no error budget).
  std::optional<double> bv_error_cm;
  double inner_turning_point_bohr = 0.0;
  double outer_turning_point_bohr = 0.0;
  double edge_error_cm = 0.0;   // bound on the move of the level with the curve beyond the window
  // Not written out: the hard-wall and flat models' difference of Bv;
  // sum |dBv/dV_i| over the grid, the largest move of Bv a move of the curve
  // by 1 hartree where the level lives can make (dimensionless); and every
  // coefficient of the series, E_1 = Bv, E_2 = -Dv, ... (hartree).
  double bv_edge_error_cm = 0.0;
  double bv_per_hartree = 0.0;
  std::vector<double> centrifugal_hartree;
};

struct VibrationalLevel : SolvedLevel {
  bool trusted = false;         // edge_error_cm < kTrustedEdgeErrorCm; the case analysis then also weighs the fit
  // Set by the case analysis's trust pass (level_trust.h), empty before it
  // and where it could not tell: how far the fit misses the points where the
  // level lives, how far the level moves at the higher degrees, and the sum
  // of those two and the edge error.
  std::optional<double> fit_miss_cm;
  std::optional<double> degree_move_cm;
  std::optional<double> error_budget_cm;
};

struct VibrationalLevels {
  std::vector<VibrationalLevel> levels;  // v = 0, 1, ... below the top of the well
  // Each only when the levels it needs are trusted.
  std::optional<double> zero_point_energy_cm;  // energy of v = 0
  std::optional<double> fundamental_cm;        // G(1) - G(0)
  std::optional<double> b0_cm;                 // Bv of v = 0
  // The well, for drawing: its minimum and the energy of its top above it.
  std::optional<double> minimum_bohr;
  std::optional<double> minimum_hartree;
  std::optional<double> well_top_cm;
  std::vector<std::string> warnings;  // whole sentences, in the order found
};

VibrationalLevels vibrational_levels(const LevelsInput& input);

// What the search for the levels of a curve needs besides the curve.
struct WellSearch {
  double start_bohr = 0.0;          // the walk down to the minimum starts here
  double top_limit_hartree = 0.0;   // the top of the well is at most this energy
  double reduced_mass_u = 0.0;      // > 0
  double grid_refinement = 1.0;     // >= 1: the grid's step is divided by this
  const char* curve_name = "fitted curve";  // in the warnings: "The fitted curve has no minimum ..."
  bool trim_to_levels = false;      // RadialProblem::trim_to_level for every search (a wide scan's speed)
  int centrifugal_orders = kCentrifugalOrders;  // coefficients of the series solved for each level, >= 1
};

// The well of a curve: its minimum and ends.
struct Well {
  double minimum_bohr = 0.0, minimum_height = 0.0;  // height() at the minimum
  double inner_bohr = 0.0, outer_bohr = 0.0;        // the ends of the well
  bool inner_barrier = false, outer_barrier = false;
};

// The levels of a curve and what was solved for them: the well, the
// hard-wall grid over it (for more solutions on the same curve, such as
// rotational terms) and the top of the well above its minimum.
struct WellLevels {
  VibrationalLevels result;  // levels trusted on the edge error alone; no summaries
  std::optional<Well> well;
  RadialProblem wall;        // heights above the minimum, hartree; empty without levels
  std::vector<double> wall_levels_hartree;  // each level's hard-wall energy above the minimum
  std::vector<std::vector<double>> bv_sensitivities;  // each level's dBv/dV_i on the wall grid
  // Each level's normalised hard-wall wavefunction, level_wavefunction(wall,
  // wall_levels_hartree[v]) as solved once for its constants, for the error
  // estimates that weigh the grid by it.
  std::vector<std::vector<double>> wall_wavefunctions;
  double top_hartree = 0.0;  // above the minimum
};

WellLevels well_levels(const PotentialCurve& curve, const WellSearch& search);

}  // namespace brevon::analysis
