// The cost of the vibrational levels on the bench deck's cases: the same
// Morse curve (depth 0.1745 hartree, range 1.03/bohr, bond length 1.40 bohr
// moved by 1e-5 bohr from case to case, 50 points from 1.00 to 1.98 bohr),
// fitted with degree 8 about its minimum as the analysis does, 1H 1H.
// Prints the microseconds per case of the levels alone and of the whole
// analysis of a case with them. Then the levels of the curve through the
// points with their rotational terms up to J = 30: of the bench deck's case
// (50 points), and of a 200-point scan of a whole H2-like curve (a Morse
// curve of H2's depth and bond length with 15 bound levels, 0.5 to 20 bohr,
// the points closer near the inner wall and the minimum than in the tail, as
// quantum chemists space them), the best of several runs on one thread
// (at most 50 ms for the whole curve).
//
// usage: levels_timing [CASES]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/case_analysis.h"
#include "analysis/points_curve_levels.h"
#include "analysis/levels.h"
#include "analysis/polynomial.h"
#include "analysis/stable_fit.h"
#include "outputs/json/case_json.h"

namespace {

using namespace brevon::analysis;

constexpr double kDepth = 0.1745, kRange = 1.03, kBondLength = 1.40;
constexpr double kReducedMass = 1.007825035 / 2.0;

CaseInput bench_case(int k) {
  CaseInput in;
  in.case_number = k;
  in.title = "Morse potential near its minimum";
  in.npts = 50;
  in.norder = 8;
  in.initial_shift_bohr = 1.40;
  const double re = kBondLength + 1e-5 * (k % 100);
  std::vector<double> x;
  for (int i = 0; i < 50; ++i) {
    const double r = 1.0 + 0.02 * i;
    const double decay = 1.0 - std::exp(-kRange * (r - re));
    in.distance_bohr.push_back(r);
    in.energy_hartree.push_back(kDepth * decay * decay - kDepth);
    x.push_back(r - in.initial_shift_bohr);
  }
  const auto fit = fit_polynomial(x, in.energy_hartree, in.norder);
  std::vector<double> c(fit->coefficients.data(), fit->coefficients.data() + fit->coefficients.size());
  const double move = find_minimum(c).value_or(0.0);
  in.expansion_point_bohr = in.initial_shift_bohr + move;
  in.coefficients = shifted(c, move);
  for (int i = 0; i < 50; ++i) {
    const double fitted = evaluate(in.coefficients, in.distance_bohr[i] - in.expansion_point_bohr);
    in.fitted_hartree.push_back(fitted);
    in.residual_hartree.push_back(fitted - in.energy_hartree[i]);
  }
  ReportedConstants constants;
  constants.isotope_a = constants.isotope_b = {1, 1.007825035, " ^1H  "};
  constants.reduced_mass_u = kReducedMass;
  constants.values.omega_e_cm = 4400.0;
  in.constants = constants;
  return in;
}

LevelsInput levels_of(const CaseInput& in) {
  LevelsInput levels;
  levels.coefficients = in.coefficients;
  levels.expansion_point_bohr = in.expansion_point_bohr;
  levels.window_min_bohr = in.distance_bohr.front();
  levels.window_max_bohr = in.distance_bohr.back();
  levels.first_point_energy_hartree = in.energy_hartree.front();
  levels.last_point_energy_hartree = in.energy_hartree.back();
  levels.reduced_mass_u = kReducedMass;
  return levels;
}

// H2's depth and bond length, the range that leaves 15 bound levels
// (2 De / omega_e = 15), 200 points from 0.5 to 20 bohr spaced as the square
// of their index (0.04 bohr apart at the minimum, 0.2 at 20 bohr).
PointsCurveLevelsInput whole_h2_like_curve() {
  constexpr double range = 1.195;
  PointsCurveLevelsInput input;
  input.reduced_mass_u = kReducedMass;
  for (int i = 0; i < 200; ++i) {
    const double t = i / 199.0;
    const double r = 0.5 + 19.5 * t * t;
    const double decay = 1.0 - std::exp(-range * (r - kBondLength));
    input.distance_bohr.push_back(r);
    input.energy_hartree.push_back(kDepth * decay * decay - kDepth);
  }
  return input;
}

// The best of `runs` timings of the levels of the curve through the points,
// in milliseconds, and what they found.
struct PointsCurveTiming {
  double best_ms = 0.0;
  std::size_t levels = 0, terms = 0;
};

PointsCurveTiming time_points_curve_levels(const PointsCurveLevelsInput& input, int runs) {
  PointsCurveTiming timing;
  timing.best_ms = 1e300;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const PointsCurveLevels found = points_curve_levels(input);
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    timing.best_ms = std::min(timing.best_ms, spent.count());
    timing.levels = found.levels.size();
    timing.terms = 0;
    for (const PointsCurveLevel& level : found.levels) timing.terms += level.rotational_terms_cm.size();
  }
  return timing;
}

template <class Work>
double microseconds_per_case(int cases, Work work) {
  const auto start = std::chrono::steady_clock::now();
  for (int k = 1; k <= cases; ++k) work(k);
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / cases;
}

}  // namespace

int main(int argc, char** argv) {
  const int cases = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (cases < 1) return 2;
  std::vector<CaseInput> inputs;
  std::vector<LevelsInput> levels;
  for (int k = 1; k <= cases; ++k) {
    inputs.push_back(bench_case(k));
    levels.push_back(levels_of(inputs.back()));
  }
  std::size_t listed = 0, warned = 0;
  const double alone =
      microseconds_per_case(cases, [&](int k) { listed += vibrational_levels(levels[k - 1]).levels.size(); });
  const double whole =
      microseconds_per_case(cases, [&](int k) { warned += analyse_case(inputs[k - 1]).warnings.size(); });
  std::vector<CaseAnalysis> analyses;
  for (const CaseInput& in : inputs) analyses.push_back(analyse_case(in));
  std::size_t bytes = 0;
  const double json = microseconds_per_case(cases, [&](int k) {
    bytes += brevon::outputs::case_json_line(inputs[k - 1], analyses[k - 1]).size();
  });
  std::printf("levels on the bench deck's cases (%d cases, %.1f levels and %.1f warnings each): %.0f us per case "
              "alone (at most 1000 us), %.0f us per case for the whole analysis with them; %.0f us per case for "
              "the JSON line (%.0f bytes)\n",
              cases, double(listed) / cases, double(warned) / cases, alone, whole, json, double(bytes) / cases);
  PointsCurveLevelsInput bench_points;
  bench_points.distance_bohr = inputs[0].distance_bohr;
  bench_points.energy_hartree = inputs[0].energy_hartree;
  bench_points.reduced_mass_u = kReducedMass;
  const PointsCurveTiming window = time_points_curve_levels(bench_points, 20);
  const PointsCurveTiming scan = time_points_curve_levels(whole_h2_like_curve(), 20);
  std::printf("levels of the curve through the points, J to 30, best of 20 runs on one thread: the bench deck's case "
              "(50 points) %.2f ms (%zu levels, %zu terms); a whole H2-like curve (200 points) %.1f ms (%zu levels, "
              "%zu terms; at most 50 ms)\n",
              window.best_ms, window.levels, window.terms, scan.best_ms, scan.levels, scan.terms);
  return 0;
}
