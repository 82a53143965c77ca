// Every bound level of a scan from the curve through its points: levels with
// their errors, rotational terms E(v, J), the fundamental band's lines, the
// pure rotational lines of v = 0, quasibound levels, and the dissociation
// energies.
//
// points_curve_levels is a pure function: points and masses in, levels out.
// It keeps no state, reads and writes nothing, and never throws. Every value
// it cannot give is an empty optional with a warning sentence saying why.
// The method (the curve and its continuation, the errors, the terms, the
// band) is in docs/internals.md, "The levels of the curve through the points".
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/levels.h"

namespace brevon::analysis {

inline constexpr double kBandTemperatureKelvin = 296.0;  // the default temperature
inline constexpr double kBoltzmannWavenumberPerKelvin = 0.6950348;  // k / (h c), cm-1 per K
inline constexpr double kAutoJmaxPopulation = 1e-3;  // of J = 0's, where the default jmax stops
inline constexpr int kHighestAutoJ = 1000;

struct PointsCurveLevelsInput {
  std::vector<double> distance_bohr;   // each point as read, any order
  std::vector<double> energy_hartree;  // each point's energy as read
  double reduced_mass_u = 0.0;         // > 0
  std::optional<int> jmax;             // >= 0; empty: auto, by the rule above
  double temperature_k = kBandTemperatureKelvin;  // > 0: the band's strengths and the auto jmax
  double grid_refinement = 1.0;        // the grid's step is divided by this (tests of convergence)
  bool terms_from_series = true;       // false: every term a direct solve (tests of the series)
  std::optional<double> asymptote_hartree;  // the dissociation limit, when the user gives it (--asymptote)
};

// A level of the continued curve. Its SolvedLevel::edge_error_cm is the
// continued grid's own (hard walls against the curve held level at its far
// ends, a part of the extrapolation error); points_edge_error_cm is the
// bound of the points alone (hard walls against the curve held level at the
// first and last points), for reference, where they hold the level.
struct PointsCurveLevel : SolvedLevel {  // energies above the curve's minimum
  std::optional<double> interpolation_error_cm;  // empty when the second curve has no such level
  std::optional<double> extrapolation_error_cm;  // the two continuations' spread, and the grid's ends
  std::optional<double> points_edge_error_cm;    // empty above the points' own top
  bool trusted = false;                           // both errors together below 0.01 cm-1
  std::vector<double> rotational_terms_cm;        // E(v, J) above the minimum, J = 0, 1, ...
  std::vector<bool> rotational_terms_trusted;     // beside each term, by the rule above
  int series_terms_to_j = 0;                      // the terms J = 1 .. this come from the series
};

struct BandLines {
  std::vector<double> r_branch_cm, r_branch_strengths;  // R(J), J = 0, 1, ...
  std::vector<double> p_branch_cm, p_branch_strengths;  // P(J), J = 1, 2, ...
};

// How far in J the rotational terms go, and why they stop there.
struct RotationalReach {
  int jmax = 0;                  // the highest J of v = 0's terms
  bool jmax_given = false;       // by the caller, not auto
  double temperature_k = kBandTemperatureKelvin;
  // A given jmax stopped v = 0's terms while its population there was at
  // least kAutoJmaxPopulation of J = 0's: the band is cut at jmax.
  bool band_cut_at_jmax = false;
};

// A point of the curve through the points, for drawing.
struct CurveSample {
  double r_bohr = 0.0;
  double energy_cm = 0.0;  // above the curve's minimum
};

// A closed form carrying the curve beyond an end, for the JSON.
struct ContinuationText {
  std::string form;  // "none" where the curve stops at the point
  std::vector<std::pair<std::string, double>> parameters;  // hartree and bohr
};

// A level above the asymptote held behind the centrifugal barrier of J.
struct QuasiboundLevel {
  int v = 0, j = 0;
  double energy_cm = 0.0;        // above the curve's minimum
  double energy_error_cm = 0.0;  // the continuations' and interpolants' spread
  double width_cm = 0.0;         // Gamma, the full width at half maximum
  double lifetime_s = 0.0;       // hbar / Gamma
  double barrier_cm = 0.0;       // the top of the barrier above the minimum
};

struct PointsCurveLevels {
  std::string method;  // the curve, in words
  std::vector<CurveSample> curve;  // kCurveSamplesPerInterval a piece, from the first point to the last
  std::optional<double> minimum_bohr, minimum_hartree;
  std::optional<double> top_cm;                   // above the minimum, by the rule above
  std::optional<double> asymptote_hartree;        // reached by the points, given, or of the fitted tail
  std::string asymptote_source;                   // "points", "given", "fitted tail"; empty without one
  ContinuationText inner_form, outer_form;        // the continuations beyond the first and last points
  std::vector<CurveSample> inner_continuation, outer_continuation;  // the forms, for drawing
  std::vector<PointsCurveLevel> levels;          // v = 0, 1, ... below the top
  std::optional<double> zero_point_energy_cm;     // v = 0, when trusted
  std::optional<double> fundamental_cm;           // G(1) - G(0), when both trusted
  std::optional<double> b0_cm;                    // Bv of v = 0, when trusted
  // The depth of the well to the dissociation limit (de_cm); empty without
  // an asymptote (top_cm is then the top of the scan, not of the well).
  std::optional<double> well_depth_cm;
  std::optional<double> de_cm, d0_cm;             // from the asymptote (D0: v = 0 trusted)
  std::optional<double> de_uncertainty_cm, d0_uncertainty_cm;
  std::vector<QuasiboundLevel> quasibound;        // J = 1 .. jmax, by J then v
  std::optional<BandLines> fundamental_band;      // when v = 0 and 1 are trusted
  std::optional<std::vector<double>> rotational_lines_cm;  // E(0, J + 1) - E(0, J), when v = 0 is trusted
  RotationalReach reach;
  bool infrared_inactive = false;  // a homonuclear molecule's band (set by the caller, who knows the atoms)
  std::vector<std::string> warnings;
};

inline constexpr int kCurveSamplesPerInterval = 8;

// Whether x reads back from `digits` (1 to 17) significant decimal digits
// within two units in its last place (an ulp of rounding left by a
// conversion): how the typed digits of the points are found.
bool holds_in_digits(double x, int digits);

PointsCurveLevels points_curve_levels(const PointsCurveLevelsInput& input);

}  // namespace brevon::analysis
