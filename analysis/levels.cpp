#include "analysis/levels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "analysis/level_solver.h"
#include "analysis/sentence_text.h"

namespace brevon::analysis {
namespace {

constexpr int kWellSamples = 400;
constexpr std::size_t kMinimumIntervals = 64;
// Real molecules need a few tens of thousands at most (Bi2 to 0.9 De: 19,000);
// the cost of the levels grows as the points times the levels, so the limit
// keeps an extreme deck (a hartree-deep well of heavy atoms over many bohr)
// to seconds.
constexpr std::size_t kMaximumIntervals = 100000;

// The root of f between a and b, where f changes sign, by bisection.
template <class Function>
double bisect(const Function& f, double a, double b) {
  double fa = f(a);
  for (int step = 0; step < 80; ++step) {
    const double mid = 0.5 * (a + b);
    if (mid == a || mid == b) break;
    const double fm = f(mid);
    if ((fm < 0.0) == (fa < 0.0)) {
      a = mid;
      fa = fm;
    } else {
      b = mid;
    }
  }
  return 0.5 * (a + b);
}

// The same root by Newton's steps on f / df, kept inside the bracket that
// the signs of f narrow (a bisection where a step would leave it): a few
// evaluations where bisection takes fifty.
template <class Function, class Derivative>
double newton_between(const Function& f, const Derivative& df, double a, double b) {
  const bool rising = f(b) > f(a);
  double x = 0.5 * (a + b);
  for (int step = 0; step < 100; ++step) {
    const double fx = f(x);
    if (fx == 0.0) return x;
    ((fx > 0.0) == rising ? b : a) = x;
    double next = x - fx / df(x);
    if (!(next > a && next < b)) next = 0.5 * (a + b);
    if (std::abs(next - x) <= 4.0 * std::numeric_limits<double>::epsilon() * std::abs(x) || next == a || next == b) {
      return next;
    }
    x = next;
  }
  return x;
}

// The well around the minimum reached downhill from start, on samples of
// [from, to]; empty when that minimum is at an end.
std::optional<Well> find_well(const PotentialCurve& curve, double start, double from, double to) {
  const double step = (to - from) / kWellSamples;
  std::vector<double> rise(kWellSamples + 1);
  curve.grid_heights(from, step, rise);
  const auto r = [&](int i) { return from + i * step; };
  int i = static_cast<int>(std::lround(std::clamp((start - from) / step, 0.0, double(kWellSamples))));
  for (bool moved = true; moved;) {
    moved = false;
    while (i > 0 && rise[i - 1] < rise[i]) --i, moved = true;
    while (i < kWellSamples && rise[i + 1] < rise[i]) ++i, moved = true;
  }
  if (i == 0 || i == kWellSamples) return std::nullopt;
  const auto slope = [&](double x) { return curve.slope(x); };
  Well well;
  well.minimum_bohr = bisect(slope, r(i - 1), r(i + 1));
  if (curve.height(well.minimum_bohr) > rise[i]) well.minimum_bohr = r(i);
  well.minimum_height = curve.height(well.minimum_bohr);
  int j = i;
  while (j < kWellSamples && rise[j + 1] > rise[j]) ++j;
  well.outer_barrier = j < kWellSamples;
  well.outer_bohr = well.outer_barrier ? bisect(slope, r(j - 1), r(j + 1)) : to;
  j = i;
  while (j > 0 && rise[j - 1] > rise[j]) --j;
  well.inner_barrier = j > 0;
  well.inner_bohr = well.inner_barrier ? bisect(slope, r(j - 1), r(j + 1)) : from;
  return well;
}

// The distance d (in oscillator lengths) at which walls on both sides of a
// harmonic ground state bracket it to within tau quanta: the half difference
// of the hard-wall and level-continuation levels is e^(-d^2) (d + 1/(4d)) / sqrt(pi)
// for large d (checked against the solver in the tests).
double harmonic_reach(double tau) {
  double d = std::sqrt(std::max(1.0, -std::log(tau)));
  for (int step = 0; step < 30; ++step) {
    const double f = -d * d + std::log(d + 0.25 / d) - 0.5 * std::log(physical::kPi) - std::log(tau);
    const double df = -2.0 * d + (1.0 - 0.25 / (d * d)) / (d + 0.25 / d);
    const double next = d - f / df;
    if (std::abs(next - d) < 1e-12) return next;
    d = next;
  }
  return d;
}

bool all_finite(const LevelsInput& input) {
  for (double c : input.coefficients) {
    if (!std::isfinite(c)) return false;
  }
  for (double x : {input.expansion_point_bohr, input.window_min_bohr, input.window_max_bohr,
                   input.first_point_energy_hartree, input.last_point_energy_hartree, input.reduced_mass_u,
                   input.grid_refinement}) {
    if (!std::isfinite(x)) return false;
  }
  return true;
}

std::optional<std::string> input_problem(const LevelsInput& input) {
  if (input.coefficients.size() < 3) return "the fitted polynomial has no curvature (degree below 2)";
  if (!all_finite(input)) return "a coefficient, a distance, an energy or the mass is not a finite number";
  if (!(input.reduced_mass_u > 0.0)) return "the reduced mass is not positive";
  if (!(input.window_min_bohr > 0.0 && input.window_max_bohr > input.window_min_bohr)) {
    return "the points do not span a window of positive distances";
  }
  if (!(input.grid_refinement >= 1.0)) return "the grid refinement is below 1";
  return std::nullopt;
}

// The grid's lowest point, where the turning points' search starts.
std::size_t grid_bottom(const RadialProblem& grid) {
  const auto& v = grid.potential_hartree;
  return static_cast<std::size_t>(std::min_element(v.begin(), v.end()) - v.begin());
}

// The turning points of energy (above the minimum) on the grid's curve,
// refined on the polynomial; bottom is grid_bottom(grid).
std::pair<double, double> turning_points(const PotentialCurve& curve, const RadialProblem& grid, std::size_t bottom,
                                         double minimum_height, double energy) {
  const auto& v = grid.potential_hartree;
  const auto r = [&](std::size_t i) { return grid.first_bohr + static_cast<double>(i) * grid.step_bohr; };
  const auto above = [&](double x) { return curve.height(x) - minimum_height - energy; };
  std::size_t i = bottom;
  while (i > 0 && v[i] < energy) --i;
  std::size_t j = bottom;
  while (j + 1 < v.size() && v[j] < energy) ++j;
  const auto slope = [&](double x) { return curve.slope(x); };
  const double inner = v[i] >= energy && i < bottom ? newton_between(above, slope, r(i), r(i + 1)) : r(i);
  const double outer = v[j] >= energy && j > bottom ? newton_between(above, slope, r(j - 1), r(j)) : r(j);
  return {inner, outer};
}

struct Bracketed {
  double flat = 0.0, wall = 0.0;  // hartree above the minimum
};

// A guess at the next level of the flat model from the levels below, exact
// for a Morse curve (levels quadratic in v + 1/2): the harmonic ground level
// first; then with omega_e x_e = 2 omega - 4 E(0) from it, E(1) = 9 E(0) -
// 3 omega; then the second differences carried on.
double next_level_guess(const std::vector<Bracketed>& below, double harmonic_quantum) {
  const std::size_t n = below.size();
  if (n == 0) return 0.5 * harmonic_quantum;
  if (n == 1) return 9.0 * below[0].flat - 3.0 * harmonic_quantum;
  if (n == 2) return 2.0 * below[1].flat - below[0].flat;
  return 3.0 * below[n - 1].flat - 3.0 * below[n - 2].flat + below[n - 3].flat;
}

// A guess at the hard-wall level from the level-continuation one, which
// lies below it: the shift between the two grows from level to level by
// about the factor it grew by last.
double wall_level_guess(const std::vector<Bracketed>& below, double flat_energy) {
  const std::size_t n = below.size();
  if (n == 0) return flat_energy;
  const double shift = below[n - 1].wall - below[n - 1].flat;
  const double growth = n >= 2 && below[n - 2].wall > below[n - 2].flat
                            ? std::min(shift / (below[n - 2].wall - below[n - 2].flat), 100.0)
                            : 1.0;
  return flat_energy + shift * growth;
}

// The levels of the two models, v = 0 up, while the midpoint stays below top.
// Each search starts from a guess (above); the hard-wall level lies above
// the level-continuation one.
std::vector<Bracketed> bracketed_levels(const RadialProblem& wall, const RadialProblem& flat, double top,
                                        double harmonic_quantum, SolverWorkspace& work) {
  std::vector<Bracketed> found;
  double flat_below = 0.0, wall_below = 0.0;
  for (int v = 0;; ++v) {
    const auto flat_energy = level_energy(flat, v, flat_below, top, next_level_guess(found, harmonic_quantum), work);
    if (!flat_energy) break;
    const auto wall_energy = level_energy(wall, v, std::max(wall_below, *flat_energy - 1e-12),
                                          2.0 * top - *flat_energy, wall_level_guess(found, *flat_energy), work);
    if (!wall_energy || 0.5 * (*flat_energy + *wall_energy) >= top) break;
    found.push_back({*flat_energy, *wall_energy});
    flat_below = *flat_energy;
    wall_below = *wall_energy;
  }
  return found;
}

// The top of the well above its minimum: the caller's limit, and no higher
// than the curve at the well's ends; a barrier below the limit is warned of.
double well_top(const PotentialCurve& curve, const WellSearch& search, const Well& well,
                std::vector<std::string>& warnings) {
  const auto height = [&](double r) { return curve.height(r) - well.minimum_height; };
  const double limit = search.top_limit_hartree - (curve.reference_hartree() + well.minimum_height);
  for (const auto& [barrier, r] : {std::pair{well.inner_barrier, well.inner_bohr},
                                   std::pair{well.outer_barrier, well.outer_bohr}}) {
    if (barrier && height(r) < limit) {
      warnings.push_back("The " + std::string(search.curve_name) + " turns over at " + bohr_text(r) + " bohr, " +
                         cm_text(height(r) * physical::kReportConstantsCmPerHartree) +
                         " cm-1 above its minimum and below the end-point energies: the levels stop at that barrier.");
    }
  }
  return std::min({limit, height(well.inner_bohr), height(well.outer_bohr)});
}

// The hard-wall grid over the well, heights above its minimum, with a step
// that resolves the top's kinetic energy; doubled until Numerov's recurrence
// is defined everywhere. Empty past kMaximumIntervals.
std::optional<RadialProblem> well_grid(const PotentialCurve& curve, const Well& well, double top, double mass_me,
                                       double refinement, bool trim) {
  const double width = well.outer_bohr - well.inner_bohr;
  const double step = numerov_step(mass_me, top) / refinement;
  auto intervals = std::max(kMinimumIntervals, static_cast<std::size_t>(std::ceil(width / step)));
  RadialProblem wall;
  wall.trim_to_level = trim;
  for (; intervals <= kMaximumIntervals; intervals *= 2) {
    wall.first_bohr = well.inner_bohr;
    wall.step_bohr = width / static_cast<double>(intervals);
    wall.mass_me = mass_me;
    wall.potential_hartree.resize(intervals + 1);
    curve.grid_heights(wall.first_bohr, wall.step_bohr, wall.potential_hartree);
    for (double& v : wall.potential_hartree) v -= well.minimum_height;
    if (numerov_step_is_valid(wall, 0.0)) return wall;
  }
  return std::nullopt;
}

// One row of the table from the two models' solutions of a level, with
// dBv/dV_i of its hard-wall solution.
VibrationalLevel level_row(const PotentialCurve& curve, const RadialProblem& wall, std::size_t bottom,
                           const RadialProblem& flat, const Well& well, int v, const Bracketed& level, int orders,
                           std::vector<double>& bv_sensitivity, std::vector<double>& psi,
                           SolverWorkspace& work) {
  const double to_cm = physical::kReportConstantsCmPerHartree;
  VibrationalLevel row;
  row.v = v;
  const double energy = 0.5 * (level.flat + level.wall);
  row.energy_cm = energy * to_cm;
  // The two models are solved far below 1e-12 hartree: a difference below 0 is rounding.
  row.edge_error_cm = std::max(0.0, 0.5 * (level.wall - level.flat)) * to_cm;
  CentrifugalConstants series = level_series(wall, level.wall, orders, work, psi);
  const auto coefficient_cm = [&](std::size_t k, double sign) {
    return k < series.hartree.size() ? sign * series.hartree[k] * to_cm : 0.0;
  };
  row.bv_cm = coefficient_cm(0, 1.0);
  row.dv_cm = coefficient_cm(1, -1.0);
  row.hv_cm = coefficient_cm(2, 1.0);
  row.lv_cm = coefficient_cm(3, 1.0);
  row.mv_cm = coefficient_cm(4, 1.0);
  row.centrifugal_hartree = std::move(series.hartree);
  const double flat_bv = level_mean_centrifugal(flat, level.flat, work);
  // Bv is the hard-wall solution's, not the two models' mean: its error is
  // their whole difference.
  row.bv_edge_error_cm = std::abs(row.centrifugal_hartree[0] - flat_bv) * to_cm;
  // Over the whole grid: the zeros outside the sensitive part add nothing.
  for (std::size_t i = series.sensitive_from; i < series.sensitive_to; ++i) {
    row.bv_per_hartree += std::abs(series.bv_sensitivity[i]);
  }
  bv_sensitivity = std::move(series.bv_sensitivity);
  std::tie(row.inner_turning_point_bohr, row.outer_turning_point_bohr) =
      turning_points(curve, wall, bottom, well.minimum_height, energy);
  row.trusted = row.edge_error_cm < kTrustedEdgeErrorCm;
  return row;
}

bool all_rows_finite(const std::vector<VibrationalLevel>& rows) {
  for (const VibrationalLevel& row : rows) {
    for (double x : {row.energy_cm, row.bv_cm, row.dv_cm, row.hv_cm, row.lv_cm, row.mv_cm, row.edge_error_cm,
                     row.bv_edge_error_cm, row.bv_per_hartree, row.inner_turning_point_bohr,
                     row.outer_turning_point_bohr}) {
      if (!std::isfinite(x)) return false;
    }
  }
  return true;
}

// The levels of the well's two models as rows, term values above v = 0.
std::vector<VibrationalLevel> solved_levels(const PotentialCurve& curve, const Well& well, const RadialProblem& wall,
                                            double top, int orders, WellLevels& solved) {
  RadialProblem flat = wall;
  flat.inner = flat.outer = GridEnd::level_continuation;
  const double curvature_at_minimum = curve.curvature(well.minimum_bohr);
  const double quantum = curvature_at_minimum > 0.0 ? std::sqrt(curvature_at_minimum / wall.mass_me) : 0.0;
  std::vector<VibrationalLevel> rows;
  SolverWorkspace work;
  const std::size_t bottom = grid_bottom(wall);
  for (const Bracketed& level : bracketed_levels(wall, flat, top, quantum, work)) {
    solved.bv_sensitivities.emplace_back();
    solved.wall_wavefunctions.emplace_back();
    rows.push_back(level_row(curve, wall, bottom, flat, well, static_cast<int>(rows.size()), level, orders,
                             solved.bv_sensitivities.back(), solved.wall_wavefunctions.back(), work));
    solved.wall_levels_hartree.push_back(level.wall);
  }
  for (VibrationalLevel& row : rows) row.term_cm = row.energy_cm - rows.front().energy_cm;
  return rows;
}

// Zero-point energy, B0 and the fundamental from the trusted levels.
void summarise_trusted_levels(VibrationalLevels& out) {
  const VibrationalLevel* ground = out.levels.empty() ? nullptr : &out.levels[0];
  const VibrationalLevel* first = out.levels.size() > 1 ? &out.levels[1] : nullptr;
  if (ground && ground->trusted) {
    out.zero_point_energy_cm = ground->energy_cm;
    out.b0_cm = ground->bv_cm;
    if (first && first->trusted) out.fundamental_cm = first->energy_cm - ground->energy_cm;
  }
}

// How far above the minimum the points would have to reach for v = 0 to be
// trusted, on a harmonic well of the curvature at the minimum; empty when
// that says nothing.
std::string reach_needed_for_ground_level(const PotentialCurve& curve, const Well& well, double mass_me) {
  const double curvature = curve.curvature(well.minimum_bohr);
  if (!(curvature > 0.0)) return "";
  const double to_cm = physical::kReportConstantsCmPerHartree;
  const double omega = std::sqrt(curvature / mass_me);
  const double tau = kTrustedEdgeErrorCm / to_cm / omega;
  const double reach = harmonic_reach(tau);
  const double length = 1.0 / std::sqrt(mass_me * omega);
  const double height = 0.5 * reach * reach * omega * to_cm;
  const double from = well.minimum_bohr - reach * length, to = well.minimum_bohr + reach * length;
  // A quantum below the trust threshold (tau >= 1) has no such reach.
  if (!(tau < 1.0 && std::isfinite(height) && std::isfinite(from) && std::isfinite(to))) return "";
  return "; v = 0 would need points up to about " + cm_text(height) +
         " cm-1 above the minimum on both sides (on a harmonic estimate about " + window_text(from, to) + ")";
}

// The warnings on the fitted curve's untrusted levels and missing summaries.
void explain_untrusted_fit_levels(const LevelsInput& input, const PotentialCurve& curve, const WellLevels& solved,
                                  std::vector<std::string>& warnings) {
  const auto& levels = solved.result.levels;
  const std::string window = window_text(input.window_min_bohr, input.window_max_bohr);
  int first_untrusted = -1;
  double largest_error = 0.0;
  for (const VibrationalLevel& row : levels) {
    if (row.trusted) continue;
    if (first_untrusted < 0) first_untrusted = row.v;
    largest_error = std::max(largest_error, row.edge_error_cm);
  }
  if (first_untrusted >= 0) {
    const int last = levels.back().v;
    const bool one = first_untrusted == last;
    warnings.push_back("The points' window (" + window + ") does not hold the wavefunction" + (one ? "" : "s") +
                       " of " + level_range_text(first_untrusted, last) +
                       ": how far the curve goes on beyond it moves " + (one ? "that level" : "them") + " by up to " +
                       cm_text(largest_error) + " cm-1, more than " + cm_text(kTrustedEdgeErrorCm) + " cm-1, so " +
                       (one ? "it is" : "they are") + " not trusted.");
  }
  const bool ground_trusted = !levels.empty() && levels[0].trusted;
  if (!ground_trusted) {
    const double minimum = curve.reference_hartree() + solved.well->minimum_height;
    const double to_cm = physical::kReportConstantsCmPerHartree;
    warnings.push_back(
        "No vibrational level is trusted, so the zero-point energy, the fundamental and B0 are not given: the "
        "points' window (" + window + ") reaches " + cm_text((input.first_point_energy_hartree - minimum) * to_cm) +
        " and " + cm_text((input.last_point_energy_hartree - minimum) * to_cm) +
        " cm-1 above the minimum at its first and last points" +
        reach_needed_for_ground_level(curve, *solved.well, input.reduced_mass_u * physical::kReportConstantsElectronMassesPerU) + ".");
  } else if (!solved.result.fundamental_cm) {
    warnings.push_back(std::string("The fundamental is not given: v = 1 ") +
                       (levels.size() > 1 ? "is not trusted."
                                          : "does not lie below the top of the well the points cover (" + window +
                                                ")."));
  }
}

}  // namespace

WellLevels well_levels(const PotentialCurve& curve, const WellSearch& search) {
  WellLevels solved;
  VibrationalLevels& out = solved.result;
  const auto warn = [&](const std::string& sentence) { out.warnings.push_back(sentence); };
  const double to_cm = physical::kReportConstantsCmPerHartree;
  const std::string window = window_text(curve.holds_from_bohr(), curve.holds_to_bohr());

  // The well and its top.
  solved.well = find_well(curve, search.start_bohr, curve.holds_from_bohr(), curve.holds_to_bohr());
  if (!solved.well) {
    warn("The " + std::string(search.curve_name) + " has no minimum inside the points' window (" + window +
         "), so it has no turning points there and no vibrational levels.");
    return solved;
  }
  const Well& well = *solved.well;
  out.minimum_bohr = well.minimum_bohr;
  out.minimum_hartree = curve.reference_hartree() + well.minimum_height;
  const double top = well_top(curve, search, well, out.warnings);
  solved.top_hartree = top;
  out.well_top_cm = top * to_cm;
  if (!(top > 0.0)) {
    warn("The top of the well is not above the minimum of the " + std::string(search.curve_name) +
         ": no vibrational level is listed.");
    return solved;
  }

  // The grid, from the mass and the top of the well.
  const double mass_me = search.reduced_mass_u * physical::kReportConstantsElectronMassesPerU;
  auto grid = well_grid(curve, well, top, mass_me, search.grid_refinement, search.trim_to_levels);
  if (!grid) {
    warn("The vibrational levels were not computed: the well from " + window_text(well.inner_bohr, well.outer_bohr) +
         " would need more than " + std::to_string(kMaximumIntervals) + " grid points.");
    return solved;
  }

  // The levels. Non-finite values cannot come out of a finite curve on a
  // valid grid; should one, nothing of it is given.
  out.levels = solved_levels(curve, well, *grid, top, std::max(1, search.centrifugal_orders), solved);
  if (!all_rows_finite(out.levels)) {
    out.levels.clear();
    warn("The vibrational levels were not computed: the solver returned a value that is not finite.");
    return solved;
  }
  solved.wall = std::move(*grid);
  if (out.levels.empty()) {
    warn("No vibrational level lies below " + cm_text(top * to_cm) +
         " cm-1 above the minimum, the top of the well the points cover (" + window +
         "): the window is too small for v = 0.");
  }
  return solved;
}

VibrationalLevels vibrational_levels(const LevelsInput& input) {
  if (const auto problem = input_problem(input)) {
    VibrationalLevels out;
    out.warnings.push_back("The vibrational levels were not computed: " + *problem + ".");
    return out;
  }
  const PolynomialCurve curve(input.coefficients, input.expansion_point_bohr, input.window_min_bohr,
                              input.window_max_bohr);
  WellSearch search;
  search.start_bohr = input.expansion_point_bohr;
  search.top_limit_hartree = std::min(input.first_point_energy_hartree, input.last_point_energy_hartree);
  search.reduced_mass_u = input.reduced_mass_u;
  search.grid_refinement = input.grid_refinement;
  search.centrifugal_orders = input.centrifugal_orders;
  WellLevels solved = well_levels(curve, search);
  VibrationalLevels& out = solved.result;
  // Without a solved grid (no well, no top, no grid) the warnings are said.
  if (solved.wall.potential_hartree.empty()) return out;
  summarise_trusted_levels(out);
  explain_untrusted_fit_levels(input, curve, solved, out.warnings);
  return out;
}

}  // namespace brevon::analysis
