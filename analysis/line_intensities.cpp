/*
 * Turns the points of a potential curve and a dipole curve into a diatomic molecule's
 * rovibrational levels, partition function, absorption lines and radiative lifetimes. line_list
 * drives the work: solve_well gives the J = 0 levels and rotational constants, and rotating_states
 * climbs from them in J, once without wavefunctions for the partition function and once with them,
 * when lines are wanted, on the lines' grid. add_lines then pairs neighbouring J and needs the
 * partition function already summed. The vectors states, listed and decay share one index, so
 * states must keep its order until the lifetimes are written. Energies are solved in hartree and
 * reported in cm-1.
 */
#include "analysis/line_intensities.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "analysis/dipole_curve.h"
#include "analysis/levels.h"
#include "analysis/points_curve.h"
#include "analysis/sentence_text.h"

namespace brevon::analysis {
namespace {

constexpr double kToCm = physical::kReportConstantsCmPerHartree;
constexpr double kBoltzmannCutoff = 40.0;  // c2 E / T beyond which a level is left out of Q
// A level outside the dipole's points by more than this share of its density
// reads the dipole held at its end value there.
constexpr double kOutsideDensity = 1e-6;

// Ground-state spins (twice I) of the odd nuclides common in diatomics
// (NUBASE2020), by atomic and mass number.
struct NuclideSpin {
  int z, a, twice_spin;
};
// Nuclides with even proton and neutron numbers are left out, because twice_nuclear_spin returns 0
// for them before it searches here.
constexpr std::array kNuclideSpins{
    NuclideSpin{1, 1, 1},   NuclideSpin{1, 2, 2},   NuclideSpin{1, 3, 1},   NuclideSpin{2, 3, 1},
    NuclideSpin{3, 6, 2},   NuclideSpin{3, 7, 3},   NuclideSpin{4, 9, 3},   NuclideSpin{5, 10, 6},
    NuclideSpin{5, 11, 3},  NuclideSpin{6, 13, 1},  NuclideSpin{7, 14, 2},  NuclideSpin{7, 15, 1},
    NuclideSpin{8, 17, 5},  NuclideSpin{9, 19, 1},  NuclideSpin{11, 23, 3}, NuclideSpin{12, 25, 5},
    NuclideSpin{13, 27, 5}, NuclideSpin{14, 29, 1}, NuclideSpin{15, 31, 1}, NuclideSpin{16, 33, 3},
    NuclideSpin{17, 35, 3}, NuclideSpin{17, 37, 3}, NuclideSpin{19, 39, 3}, NuclideSpin{19, 41, 3},
    NuclideSpin{35, 79, 3}, NuclideSpin{35, 81, 3}, NuclideSpin{37, 85, 5}, NuclideSpin{37, 87, 3},
    NuclideSpin{53, 127, 5}, NuclideSpin{54, 129, 1}, NuclideSpin{54, 131, 3}, NuclideSpin{55, 133, 7},
};

// The guess at E(v, J) from the same level at lower J: E(v, 0) + 2 Bv for
// J = 1, then the rise carried on linearly in J (the rise is 2 B J).
double ladder_guess(const std::vector<double>& previous_j, const std::vector<double>& before_j, double e0, double bv,
                    std::size_t v, int j) {
  // before_j is still empty at J = 1, so the rise has to come from Bv. From J = 2 on, the rise
  // 2B(J - 1) is scaled by J / (J - 1): with E(0) = e0 and E(1) = e0 + 2B, J = 2 gives e0 + 2B +
  // 2B * 2 = e0 + 6B, the rigid-rotor value B * 2 * 3.
  if (j == 1) return e0 + 2.0 * bv;
  const double last = previous_j[v], rise = last - before_j[v];
  return last + rise * static_cast<double>(j) / static_cast<double>(j - 1);
}

// The grid with the centrifugal term of J.
RadialProblem rotating(const RadialProblem& grid, int j) {
  // Adds J(J + 1) / (2 m r^2) in atomic units to a copy. The grid passed in must be the one
  // without rotation, since a grid that already holds a centrifugal term would get a second one.
  RadialProblem out = grid;
  const double jj = static_cast<double>(j) * (j + 1);
  for (std::size_t i = 0; i < out.potential_hartree.size(); ++i) {
    const double r = out.first_bohr + static_cast<double>(i) * out.step_bohr;
    out.potential_hartree[i] += jj / (2.0 * out.mass_me * r * r);
  }
  return out;
}

// Returns the first reason the input can't be used, or nothing. The comparisons are written as
// negations so that NaN, which fails every comparison, is rejected as well.
std::optional<std::string> input_problem(const LineListInput& input) {
  if (!(input.reduced_mass_u > 0.0 && std::isfinite(input.reduced_mass_u))) return "the reduced mass is not known";
  if (input.vmax < 0 || input.jmax < 0) return "the highest v or J is negative";
  if (!(input.temperature_k > 0.0 && std::isfinite(input.temperature_k))) return "the temperature is not positive";
  if (!(input.abundance > 0.0 && input.abundance <= 1.0)) return "the abundance is not between 0 and 1";
  return std::nullopt;
}

// The levels of Q: every bound level and J below the Boltzmann cut-off at
// the highest temperature.
std::vector<std::pair<double, int>> partition_levels(const SolvedWell& well, double temperature_max,
                                                     const SpinWeights& spins) {
  // Levels at the cut-off carry a factor exp(-40), about 4e-18. At 296 K, with c2 near 1.4388 cm
  // K, the cut-off lies about 8230 cm-1 above v = 0, J = 0, unless the top of the well comes
  // first.
  const double cap = std::min(well.top, well.j0.front() + kBoltzmannCutoff * temperature_max /
                                                              physical::kCodataSecondRadiationConstant / kToCm);
  // Every kStride-th point of the grid: the levels' Numerov error grows by
  // kStride^4 (to about 0.01 cm-1 at the top of the well), which moves Q by
  // less than 1e-4 of itself at 296 K and far less above.
  constexpr std::size_t kStride = 4;
  RadialProblem grid = well.wall;
  // Thinning needs at least 256 points, so that 64 or more remain. Index 0 is kept, so first_bohr
  // still holds and only the step is multiplied by 4. If the wider step is not valid for Numerov,
  // the full grid stays in use.
  if (grid.potential_hartree.size() >= 64 * kStride) {
    RadialProblem coarse = grid;
    coarse.potential_hartree.clear();
    for (std::size_t i = 0; i < grid.potential_hartree.size(); i += kStride) {
      coarse.potential_hartree.push_back(grid.potential_hartree[i]);
    }
    coarse.step_bohr *= static_cast<double>(kStride);
    if (numerov_step_is_valid(coarse, 0.0)) grid = std::move(coarse);
  }
  grid.trim_to_level = true;
  std::vector<std::pair<double, int>> levels;
  // The J limit of 1 << 20 only stands for "no limit": rotating_states stops at the first J with
  // no level below cap.
  const std::vector<RotatingState> states =
      rotating_states(grid, well.j0, well.bv, cap, static_cast<int>(well.j0.size()) - 1, 1 << 20, false);
  // From v = 0, J = 0 on the same grid, whose error the others share.
  const double zero = states.empty() ? well.j0.front() : states.front().energy_hartree;
  for (const RotatingState& state : states) {
    // g joins the nuclear spin weight with the 2J + 1 orientations. Identical spin-0 nuclei give
    // one of the two weights as 0, and such levels do not exist in Q.
    const int g = spins.of(state.j) * (2 * state.j + 1);
    if (g > 0) levels.emplace_back((state.energy_hartree - zero) * kToCm, g);
  }
  return levels;
}

// mu[i] is the dipole at first_bohr + i * step_bohr of the lines' grid, so it has to be as long as
// each wavefunction it is multiplied with.
struct DipoleOnGrid {
  std::vector<double> mu;
};

// The lines between the states of J and J + 1 that are both listed, and,
// into `decay`, the A of each listed upper state down to every state solved
// (those of J = jmax + 1 and v = vmax + 1 included).
void add_lines(const std::vector<RotatingState>& states, const RadialProblem& grid, const DipoleOnGrid& dipole,
               const LineListInput& input, double q, double e00, const std::vector<int>& listed, LineList& out,
               std::vector<double>& decay) {
  const double h = grid.step_bohr, t = input.temperature_k, c2 = physical::kCodataSecondRadiationConstant;
  const std::size_t n = grid.potential_hartree.size();
  std::vector<double> weighted(n);
  // Relies on the order rotating_states gives, J ascending: b runs only over later states, so the
  // partner with J + 1 must come after a. A list sorted by energy would lose pairs.
  for (std::size_t a = 0; a < states.size(); ++a) {
    const RotatingState& sa = states[a];
    // The factor that depends only on a, the dipole and the step is formed once, leaving one sum
    // of products for each partner b.
    for (std::size_t i = 0; i < n; ++i) weighted[i] = sa.psi[i] * dipole.mu[i] * h;
    for (std::size_t b = a + 1; b < states.size(); ++b) {
      const RotatingState& sb = states[b];
      if (sb.j != sa.j + 1) continue;
      if (sa.j > input.jmax) break;
      double m = 0.0;
      for (std::size_t i = 0; i < n; ++i) m += weighted[i] * sb.psi[i];
      // The upper state is chosen by energy, not by J. A higher v at J can lie above a lower v at
      // J + 1, which makes a P line; otherwise the pair is an R line.
      const bool a_upper = sa.energy_hartree > sb.energy_hartree;
      const std::size_t up = a_upper ? a : b, low = a_upper ? b : a;
      const RotatingState &u = states[up], &l = states[low];
      const double nu = (u.energy_hartree - l.energy_hartree) * kToCm;
      // Equal energies give no line, and the intensity below divides by nu squared.
      if (!(nu > 0.0)) continue;
      const double md = m * kDebyePerAtomicUnit;
      // This is the larger of the two J values. For J = 1 to 0 it is 1, divided by 2J' + 1 = 3;
      // for upper J = 0 to lower J = 1 it is also 1, but divided by 1.
      const double hoenl_london = u.j == l.j + 1 ? u.j : u.j + 1;
      const double einstein_a = kEinsteinACoefficient * nu * nu * nu * md * md * hoenl_london / (2.0 * u.j + 1.0);
      // Must come before the next check: a listed level's decay counts even when the lower state
      // is outside the list, or its lifetime would come out too long.
      if (listed[up] >= 0) decay[up] += einstein_a;
      if (listed[up] < 0 || listed[low] < 0) continue;
      SpectralLine line;
      line.upper = listed[up];
      line.lower = listed[low];
      line.v_upper = u.v;
      line.j_upper = u.j;
      line.v_lower = l.v;
      line.j_lower = l.j;
      line.wavenumber_cm = nu;
      line.transition_dipole_debye = md;
      line.einstein_a_s = einstein_a;
      line.lower_energy_cm = (l.energy_hartree - e00) * kToCm;
      const double g_upper = input.spins.of(u.j) * (2.0 * u.j + 1.0);
      // The stimulated-emission factor 1 - exp(-c2 nu / T) is written as -expm1 to keep its digits
      // when nu is small against T. The spin weight in g_upper must follow the same convention as
      // the weights in q, since only their ratio matters.
      line.intensity_cm_per_molecule = input.abundance * g_upper * einstein_a *
                                       std::exp(-c2 * line.lower_energy_cm / t) * -std::expm1(-c2 * nu / t) /
                                       (8.0 * physical::kPi * physical::kLightSpeed * nu * nu * q);
      out.lines.push_back(line);
    }
  }
}

}  // namespace

// Returns nothing for an unusable mass without adding a warning. A curve that can't be made, or a
// search without levels, adds its reasons to warnings first.
std::optional<SolvedWell> solve_well(const std::vector<double>& r, const std::vector<double>& e, double mass_u,
                                     const char* name, std::vector<std::string>& warnings) {
  if (!(mass_u > 0.0 && std::isfinite(mass_u))) return std::nullopt;
  PointsCurve::Made made = PointsCurve::through(r, e, 7);
  if (!made.curve) {
    warnings.push_back(std::string("The ") + name + " was not made: " + made.problem + ".");
    return std::nullopt;
  }
  const PointsCurve& curve = *made.curve;
  const auto& heights = curve.heights_hartree();
  WellSearch search;
  search.start_bohr = curve.distances_bohr()[static_cast<std::size_t>(
      std::min_element(heights.begin(), heights.end()) - heights.begin())];
  // Levels are sought only up to the lower of the two end points, because above it the points no
  // longer enclose the well on both sides.
  search.top_limit_hartree = curve.reference_hartree() + std::min(heights.front(), heights.back());
  search.reduced_mass_u = mass_u;
  search.curve_name = name;
  search.trim_to_levels = true;
  WellLevels solved = well_levels(curve, search);
  if (solved.wall.potential_hartree.empty() || solved.result.levels.empty()) {
    for (const std::string& sentence : solved.result.warnings) warnings.push_back(sentence);
    return std::nullopt;
  }
  SolvedWell well;
  well.wall = std::move(solved.wall);
  well.j0 = solved.wall_levels_hartree;
  // bv is put in hartree like j0. Both are indexed by v and must be equally long, as
  // rotating_states reads bv[v] for the v it takes from j0.
  for (const VibrationalLevel& level : solved.result.levels) well.bv.push_back(level.bv_cm / kToCm);
  well.top = solved.top_hartree;
  well.minimum_hartree = *solved.result.minimum_hartree;
  well.minimum_bohr = *solved.result.minimum_bohr;
  return well;
}


// Returns 0 for even-even nuclides such as C-12, the table's value otherwise (1 for C-13), and
// nothing for a nuclide it doesn't know, which is not the same as spin 0.
std::optional<int> twice_nuclear_spin(int atomic_number, int mass_number) {
  const int neutrons = mass_number - atomic_number;
  if (atomic_number > 0 && neutrons >= 0 && atomic_number % 2 == 0 && neutrons % 2 == 0) return 0;
  for (const NuclideSpin& nuclide : kNuclideSpins) {
    if (nuclide.z == atomic_number && nuclide.a == mass_number) return nuclide.twice_spin;
  }
  return std::nullopt;
}

SpinWeights spin_weights(int twice_spin_a, int twice_spin_b, bool same_nuclide) {
  if (!same_nuclide) {
    const int g = (twice_spin_a + 1) * (twice_spin_b + 1);
    return {g, g};
  }
  // In units of 1/2: I (2I + 1) = (2I)(2I + 1) / 2, (I + 1)(2I + 1) = (2I + 2)(2I + 1) / 2.
  const int two_i = twice_spin_a;
  // The products are even, so the halving is exact. Two protons (two_i = 1) give 1 and 3,
  // fermions, so {1, 3}; two deuterons (two_i = 2) give 3 and 6, bosons, so {6, 3}. The pair sums
  // to (2I + 1)^2, here 4 and 9.
  const int smaller = two_i * (two_i + 1) / 2, larger = (two_i + 2) * (two_i + 1) / 2;
  const bool boson = two_i % 2 == 0;
  return boson ? SpinWeights{larger, smaller} : SpinWeights{smaller, larger};
}

// Takes energies in cm-1 above v = 0, J = 0, with weights that already include 2J + 1. An empty
// list gives 0, and the temperature must be above zero.
double partition_function(const std::vector<std::pair<double, int>>& levels, double temperature_k) {
  double q = 0.0;
  for (const auto& [energy, g] : levels) q += g * std::exp(-physical::kCodataSecondRadiationConstant * energy / temperature_k);
  return q;
}

// Solves J by J, and v by v within each J, so states come out ordered by J and then v, starting
// with v = 0, J = 0 if any is found. Each J takes its brackets and guesses from the one or two J
// before it. Without wavefunctions, psi stays empty.
std::vector<RotatingState> rotating_states(const RadialProblem& grid, const std::vector<double>& j0,
                                           const std::vector<double>& bv, double top, int vmax, int jmax,
                                           bool wavefunctions) {
  std::vector<RotatingState> states;
  const std::size_t ladder = std::min<std::size_t>(j0.size(), static_cast<std::size_t>(vmax) + 1);
  std::vector<double> before, previous, current;
  for (int j = 0; j <= jmax; ++j) {
    const RadialProblem problem = j == 0 ? grid : rotating(grid, j);
    current.clear();
    // A v that had no level at J - 1 is not tried again, since the centrifugal term only raises
    // the levels.
    for (std::size_t v = 0; v < ladder && (j == 0 || v < previous.size()); ++v) {
      std::optional<double> energy;
      if (j == 0) {
        if (!(j0[v] < top)) break;
        const double lo = v == 0 ? 0.0 : current[v - 1];
        energy = level_energy(problem, static_cast<int>(v), lo, top, j0[v]);
      } else {
        // E(v, J) lies above both E(v, J - 1) and E(v - 1, J), so the higher of them bounds the
        // search from below. A guess outside the bracket is replaced by its midpoint.
        const double lo = std::max(previous[v], v == 0 ? 0.0 : current[v - 1]);
        const double guess = ladder_guess(previous, before, j0[v], bv[v], v, j);
        energy = level_energy(problem, static_cast<int>(v), lo, top, guess < top && guess > lo ? guess : 0.5 * (lo + top));
      }
      // Leaving at the first failure keeps current free of gaps, so its index is v; skipping to
      // the next v would shift the brackets and guesses of the following J.
      if (!energy || !(*energy < top) || !std::isfinite(*energy)) break;
      current.push_back(*energy);
      RotatingState state{static_cast<int>(v), j, *energy, {}};
      if (wavefunctions) state.psi = level_wavefunction(problem, *energy);
      states.push_back(std::move(state));
    }
    if (current.empty()) break;
    // The order matters: previous passes to before first, then current is copied. At J = 2, before
    // holds J = 0 and previous holds J = 1.
    before = std::move(previous);
    previous = current;
  }
  return states;
}

LineList line_list(const LineListInput& input) {
  LineList out;
  out.temperature_k = input.temperature_k;
  out.abundance = input.abundance;
  const auto warn = [&](const std::string& sentence) { out.warnings.push_back(sentence); };
  if (const auto problem = input_problem(input)) {
    warn("The line list was not computed: " + *problem + ".");
    return out;
  }
  const std::optional<SolvedWell> well =
      solve_well(input.distance_bohr, input.energy_hartree, input.reduced_mass_u, "curve through the points", out.warnings);
  if (!well) {
    warn("The line list and the partition function were not computed: the curve through the points has no level.");
    return out;
  }
  // The cut-off follows the higher of the two temperatures, so the stored levels also serve for Q
  // at any temperature up to that one.
  out.partition_levels =
      partition_levels(*well, std::max(input.temperature_k, input.partition_temperature_max_k), input.spins);
  const double q = partition_function(out.partition_levels, input.temperature_k);
  out.partition_function = q;

  // The states of the list, with wavefunctions on one grid: the part of the
  // well where levels up to the highest asked for live.
  // With lines, the levels of J = jmax + 1 and v = vmax + 1 too: a listed
  // level may decay to them (an R line down from J = jmax; at high J a level
  // of the next v can lie below).
  const bool with_lines = input.dipole_allowed && !input.dipole_au.empty();
  const int highest_v = static_cast<int>(well->j0.size()) - 1;
  const int vmax = std::min(input.vmax, highest_v);
  const int solved_vmax = with_lines ? std::min(vmax + 1, highest_v) : vmax;
  // J(J + 1) for J = jmax + 1; jmax = 10 gives 11 * 12 = 132.
  const double jj = (input.jmax + 1.0) * (input.jmax + 2.0);
  double cap = 0.0;
  // Estimates how high the wanted levels reach, with a margin of 10% on the rotation. The maximum
  // runs over each v because a lower v with a larger Bv can end up highest at large J.
  for (int v = 0; v <= solved_vmax; ++v) cap = std::max(cap, well->j0[std::size_t(v)] + 1.1 * well->bv[std::size_t(v)] * jj);
  cap = std::min(cap, well->top);
  RadialProblem grid = well->wall;
  // cap only sets the extent of the grid; the solve below still accepts levels up to the top of
  // the well. If trimming gives nothing, the whole grid is used.
  if (auto part = trimmed_to(grid, cap)) grid = std::move(part->problem);
  // The sums in add_lines multiply two wavefunctions and the dipole point by point, so index i
  // must mean the same distance for every state.
  grid.trim_to_level = false;
  const std::vector<RotatingState> states =
      rotating_states(grid, well->j0, well->bv, well->top, solved_vmax, input.jmax + (with_lines ? 1 : 0), with_lines);
  // The zero of the energies: v = 0, J = 0 on the lines' own grid.
  const double e00 = !states.empty() && states.front().j == 0 ? states.front().energy_hartree : well->j0.front();
  // Holds each state's index in out.states, or -1 for the extra levels solved only as places to
  // decay to.
  std::vector<int> listed(states.size(), -1);
  for (std::size_t k = 0; k < states.size(); ++k) {
    const RotatingState& s = states[k];
    if (s.j > input.jmax || s.v > vmax) continue;
    listed[k] = static_cast<int>(out.states.size());
    out.states.push_back({s.v, s.j, (s.energy_hartree - e00) * kToCm, input.spins.of(s.j) * (2 * s.j + 1)});
  }
  if (!input.dipole_allowed) {
    warn("The molecule is homonuclear: it has no dipole spectrum, so no lines and no radiative lifetimes are given "
         "(its states and partition function carry the ortho and para weights of its nuclear spins).");
    return out;
  }
  // Past this point with_lines was true, so every state has its wavefunction.
  if (input.dipole_au.empty()) return out;
  DipoleCurve::Made made = DipoleCurve::through(input.dipole_distance_bohr, input.dipole_au);
  if (!made.curve) {
    warn("The dipole moment curve was not made: " + made.problem + ", so no lines are given.");
    return out;
  }
  const DipoleCurve& dipole = *made.curve;
  const std::size_t n = grid.potential_hartree.size();
  DipoleOnGrid on_grid;
  double largest_miss = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double r = grid.first_bohr + static_cast<double>(i) * grid.step_bohr;
    on_grid.mu.push_back(dipole.at(r));
    // The largest gap between the dipole curve and its second version over the grid; it is
    // reported only when there is a second one.
    largest_miss = std::max(largest_miss, std::abs(dipole.second_at(r) - dipole.at(r)));
  }
  if (dipole.has_second()) out.dipole_interpolation_error_debye = largest_miss * kDebyePerAtomicUnit;
  double outside = 0.0;
  for (const RotatingState& s : states) {
    double share = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double r = grid.first_bohr + static_cast<double>(i) * grid.step_bohr;
      // Adds up the density at grid points outside the dipole's range; the warning then quotes the
      // worst state, extra levels included.
      if (r < dipole.from_bohr() || r > dipole.to_bohr()) share += s.psi[i] * s.psi[i] * grid.step_bohr;
    }
    outside = std::max(outside, share);
  }
  if (outside > kOutsideDensity) {
    warn("The dipole moment's points (" + window_text(dipole.from_bohr(), dipole.to_bohr()) +
         ") do not cover where the levels of the lines live (up to " + text(outside, 2) +
         " of a level's density lies beyond them, where the dipole is held at its end value).");
  }
  std::vector<double> decay(states.size(), 0.0);
  add_lines(states, grid, on_grid, input, q, e00, listed, out, decay);
  // Sorting the lines is harmless to their upper and lower indices, which point into out.states
  // and not into this list.
  std::sort(out.lines.begin(), out.lines.end(),
            [](const SpectralLine& a, const SpectralLine& b) { return a.wavenumber_cm < b.wavenumber_cm; });
  for (std::size_t k = 0; k < states.size(); ++k) {
    if (listed[k] < 0) continue;
    LevelLifetime life{states[k].v, states[k].j, std::nullopt};
    // The lifetime is the inverse of the summed A: two decays of 30 and 20 per second give 0.02 s.
    // A level with no decay, such as v = 0, J = 0, keeps an empty lifetime.
    if (decay[k] > 0.0) life.lifetime_s = 1.0 / decay[k];
    out.lifetimes.push_back(life);
  }
  return out;
}

}  // namespace brevon::analysis
