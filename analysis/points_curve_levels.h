// Every bound level of a scan from the curve through its points: levels,
// rotational terms E(v, J) from the radial equation, the fundamental band's
// lines and the pure rotational lines of v = 0, with two error estimates per
// level and the dissociation energies when the points reach the asymptote.
//
// points_curve_levels is a pure function: points and masses in, levels out.
// It keeps no state, reads and writes nothing, and never throws. Every value
// it cannot give is an empty optional with a warning sentence saying why.
//
// The curve. PointsCurve (points_curve.h) with derivatives from 7 points at
// least 0.03 bohr apart: a quintic Hermite interpolant of r (E - E_ref),
// exact at every point.
//
// Beyond the points. The curve is carried on before the first point and
// after the last by closed forms fitted to the points at each end
// (continued_curve.h): an inner wall, and a tail toward the asymptote,
// which is reached by the points (their last points flat to 1 cm-1, the
// asymptote the last energy plus what a C6 / r^6 tail through the last two
// points still adds), given (--asymptote), or fitted to the tail with an
// uncertainty. The top is the asymptote (else the last point's energy);
// every level below it is solved on the continued curve, on a grid that
// reaches until the levels have died out inward and until the tail has
// risen to within 1e-3 of its last rise outward. De = asymptote - minimum
// and D0 = De - E(v = 0) (v = 0 trusted), with de_uncertainty_cm (the
// asymptote's) and d0_uncertainty_cm (that plus v = 0's errors).
//
// The errors of a level, all in cm-1.
// - points_edge_error_cm: half the difference between the hard-wall level
//   and the level with the curve held flat beyond the points (levels.h), the
//   bound of the points alone, for reference; empty above their own top.
// - interpolation_error_cm: how far the level moves when the curve's
//   derivatives at the points come from 9 points instead of 7 (an
//   interpolant of another order; on the points' own hard-wall grid for
//   the levels they hold, beyond the points the same forms), plus
//   twice the root-mean-square move that rounding the energies to the
//   digits they are given with makes: each point's energy is taken as
//   uncertain by half a unit of the last digit the file gives (the file's
//   fixed decimal place or count of significant digits, whichever most
//   points follow; a point with more digits keeps its own), in the unit it
//   was typed in (hartree, or cm-1, eV, kcal/mol or kJ/mol converted with
//   brevon-deck's factors: the unit whose values need the fewest digits),
//   carried into the level by the weight its wavefunction gives that point
//   (first-order perturbation on a linear interpolant).
// - extrapolation_error_cm: the first-order move <v| |V2 - V1| |v> to the
//   second continuations (on the inner wall the larger of the second's and
//   the third's), plus the continued grid's own edge error (hard walls
//   against the curve held flat at its far ends).
// - bv_error_cm: Bv's error from the same sources: the two models' whole
//   difference of Bv, and Bv's move on the second curve or, when larger,
//   sum |dBv/dV_i| |V9 - V7|, plus twice the root-mean-square move of Bv
//   from the rounding (each point weighted by dBv/dV, level_solver.h).
// trusted: interpolation and extrapolation error together below 0.01 cm-1,
// and Bv's error at most 1e-5 of Bv. The levels the rounding of the
// energies alone keeps from trust are named in a warning with the points
// where they live.
//
// Quasibound levels (quasibound_levels.h), for J = 1 .. jmax, on the
// continued curve when its tail has an asymptote fitted past the
// inflection, given or reached; energy_error_cm is the move of the level on
// the second continuations plus its move on the second interpolant.
//
// Rotational terms. For J = 1 .. jmax, level v of V(r) + J(J + 1) / (2 mu r^2)
// on the hard-wall grid, less that grid's J = 0 difference from energy_cm,
// so that E(v, 0) is energy_cm; a level's terms stop at the first J whose
// level leaves the well (reaches its top). Each comes from the level's
// centrifugal series Ev + E_1 x + ... + E_8 x^8 (x = J(J + 1), Hutson's
// coefficients on the same grid) while the series holds: the larger of its
// last two terms below 1e-5 cm-1 and at most a quarter of the larger of the
// two before them (the remainder is then below the last terms). At the last J the series
// holds for, one direct solve must agree with it to 1e-4 cm-1, else none of
// the level's terms is taken from it. The other terms are direct solves,
// each started from its neighbours in J (the line or parabola in x through
// them). A term is trusted when its level is and its energy errors plus x
// times bv_error_cm stay below 0.01 cm-1. jmax is the caller's, or by
// default (auto) the first J at which the Boltzmann population of v = 0 at
// the temperature, exp(-(E(0, J) - E(0, 0)) / kT), falls below 1e-3 of its
// largest (J = 0's): the band's strengths beyond it are below 1e-3 times
// (J + 1) of J = 0's, and with Hoenl-London factors the strongest line
// (near J = sqrt(kT / 2B)) is far inside it. About J = 245 for CsI at
// 296 K, 28 for CO, 4 for H2; at most kHighestAutoJ.
//
// The band. R(J) = E(1, J + 1) - E(0, J), P(J) = E(1, J - 1) - E(0, J),
// when v = 0 and 1 are trusted; relative strengths are the Hoenl-London
// factors (J + 1 for R, J for P) times the Boltzmann population of the lower
// level at the temperature (296 K by default), exp(-(E(0, J) - E(0, 0)) /
// kT), scaled so that the strongest line is 1: no transition moment is
// known. A band whose terms a given jmax stops while v = 0's population
// there is still above 1e-3 is cut, and says so. The pure rotational lines
// of v = 0, E(0, J + 1) - E(0, J), when v = 0 is trusted.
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
  bool trusted = false;                           // both errors below 0.01 cm-1, Bv's at most 1e-5 of Bv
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
