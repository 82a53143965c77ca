#include "analysis/quasibound_levels.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "analysis/level_solver.h"

namespace brevon::analysis {
namespace {

// A grid past this many points is not integrated (a barrier so far out that
// its levels lie a hair above the asymptote).
constexpr std::size_t kMostPoints = 200000;
constexpr double kOffsetOfSpacing = 1e-3;   // the first parabola's points about the guess
constexpr double kResonanceAgreement = 0.3;  // q's least value against mu Gamma
constexpr std::size_t kBlock = 64;           // the grid's points a block of bounds covers
constexpr std::size_t kMostStride = 32;      // grid points a step of the walks spans at most
constexpr double kMostPhaseOutside = 0.1;    // radians of phase or growth a step past the barrier's top
constexpr double kScale = 1e-100;            // a solution past 1e100 is scaled by this

// The search's grid: the curve above its minimum (J = 0) and the
// centrifugal factor 1 / (2 mu r^2) at first + i step, with the extremes of
// the curve in each block of kBlock points and, for the barrier's search,
// the least J (J + 1) at which the effective curve falls from each point to
// the next.
struct Grid {
  double first = 0.0, step = 0.0, mass = 0.0;
  std::vector<double> still, centrifugal;
  std::vector<double> block_low, block_high;
  std::vector<double> falls_from, block_falls_from;  // by point, and the least of each block
  std::size_t size() const { return still.size(); }
};

Grid grid_of(const PotentialCurve& curve, const QuasiboundSearch& search, std::size_t n) {
  Grid grid;
  grid.first = search.from_bohr;
  grid.step = search.step_bohr;
  grid.mass = search.mass_me;
  grid.still.resize(n);
  grid.centrifugal.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double r = grid.first + static_cast<double>(i) * grid.step;
    grid.still[i] = curve.height(r) - search.minimum_height;
    grid.centrifugal[i] = 1.0 / (2.0 * grid.mass * r * r);
  }
  const std::size_t blocks = (n + kBlock - 1) / kBlock;
  grid.block_low.assign(blocks, INFINITY);
  grid.block_high.assign(blocks, -INFINITY);
  grid.falls_from.assign(n, -INFINITY);
  grid.block_falls_from.assign(blocks, INFINITY);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t b = i / kBlock;
    grid.block_low[b] = std::min(grid.block_low[b], grid.still[i]);
    grid.block_high[b] = std::max(grid.block_high[b], grid.still[i]);
    if (i + 1 < n) {
      // V(i+1) + x B(i+1) < V(i) + x B(i) once x (B(i) - B(i+1)) > V(i+1) - V(i).
      const double fall = grid.centrifugal[i] - grid.centrifugal[i + 1];
      grid.falls_from[i] = fall > 0.0 ? (grid.still[i + 1] - grid.still[i]) / fall : -INFINITY;
    }
    grid.block_falls_from[b] = std::min(grid.block_falls_from[b], grid.falls_from[i]);
  }
  return grid;
}

// The effective curve of one J, V + J (J + 1) / (2 mu r^2), with bounds of
// its values from each block on to the grid's end.
struct Effective {
  const Grid* grid = nullptr;
  double jj = 0.0;
  std::vector<double> low_from, high_from;
  double at(std::size_t i) const { return grid->still[i] + jj * grid->centrifugal[i]; }
  std::size_t size() const { return grid->size(); }
};

Effective effective_of(const Grid& grid, double jj) {
  Effective out{&grid, jj, {}, {}};
  const std::size_t blocks = grid.block_low.size(), n = grid.size();
  out.low_from.resize(blocks);
  out.high_from.resize(blocks);
  double low = INFINITY, high = -INFINITY;
  for (std::size_t b = blocks; b-- > 0;) {
    // B falls outward: its largest value in a block is at its start.
    const double b_high = grid.centrifugal[b * kBlock], b_low = grid.centrifugal[std::min(n, (b + 1) * kBlock) - 1];
    low = std::min(low, grid.block_low[b] + jj * b_low);
    high = std::max(high, grid.block_high[b] + jj * b_high);
    out.low_from[b] = low;
    out.high_from[b] = high;
  }
  return out;
}

struct Barrier {
  std::size_t top = 0;  // index of the barrier's top
  double height = 0.0;  // above the minimum
};

// The barrier: the first maximum of the effective curve past its well (the
// well's least point found downhill from the curve's own least point).
// Blocks where the curve plainly rises throughout are passed whole.
std::optional<Barrier> barrier_of(const Effective& curve, std::size_t still_least) {
  const Grid& grid = *curve.grid;
  const std::size_t n = curve.size();
  std::size_t i = still_least;
  while (i + 1 < n && curve.at(i + 1) < curve.at(i)) ++i;
  while (i > 0 && curve.at(i - 1) < curve.at(i)) --i;
  const double margin = curve.jj * (1.0 + 1e-6) + 1e-300;
  while (i + 1 < n) {
    if (i % kBlock == 0 && i + kBlock < n && grid.block_falls_from[i / kBlock] > margin) {
      i += kBlock;
      continue;
    }
    if (!(curve.at(i + 1) >= curve.at(i))) break;
    ++i;
  }
  if (i + 1 >= n) return std::nullopt;
  return Barrier{i, curve.at(i)};
}

// The points the walks of one J step through: from the inner wall with the
// grid's step, doubled (at points whose distance from the barrier's top is a
// multiple of the doubled step) wherever no more phase or growth a step
// follows than the well's deepest point has on the grid's step, for every
// energy from `low` to the top; from the top on with a step of its own
// (a tenth of a radian at most). So the top is a point of every walk.
struct Lattice {
  std::size_t top = 0;
  std::vector<std::size_t> doublings;  // the points before the top where the step doubles
  std::size_t outside = 1;             // the step from the top on
};

Lattice lattice_of(const Effective& curve, std::size_t top, double low, double asymptote) {
  Lattice lattice;
  lattice.top = top;
  const double height = curve.at(top);
  const double h = curve.grid->step, two_m = 2.0 * curve.grid->mass;
  const double outside = std::floor(kMostPhaseOutside / (std::sqrt(two_m * std::max(height - asymptote, 1e-300)) * h));
  lattice.outside = 1;  // a power of two, so that the top's points before it lie on every finer step
  while (2 * lattice.outside <= kMostStride && static_cast<double>(2 * lattice.outside) <= outside) lattice.outside *= 2;
  if (top <= lattice.outside + 1) lattice.outside = 1;
  const double deepest = low - curve.low_from[0];  // the well's largest kinetic energy
  if (!(deepest > 0.0)) return lattice;
  std::size_t i = 1, stride = 1, taken = 0;
  while (i < top) {
    const std::size_t doubled = 2 * stride;
    if (taken >= 2 && doubled <= lattice.outside && i >= doubled && (top - i) % doubled == 0) {
      const std::size_t b = (i - doubled) / kBlock;
      const double most = std::max(height - curve.low_from[b], curve.high_from[b] - low);
      if (static_cast<double>(doubled * doubled) * most <= deepest) {
        lattice.doublings.push_back(i);
        stride = doubled;
        taken = 0;
      }
    }
    i += stride;
    ++taken;
  }
  return lattice;
}

// The solution regular at the inner wall, stepped outward by Numerov's
// method on a lattice. Each step waits on the one before, so walks at
// several energies are stepped side by side.
class Stepper {
 public:
  Stepper(const Effective& curve, const Lattice& lattice, double energy)
      : curve_(curve), lattice_(lattice), energy_(energy), h_(curve.grid->step), two_m_(2.0 * curve.grid->mass) {
    set_stride(1);
    y_ = d(1) * psi_;
    reciprocal_ = 1.0 / d(1);
  }

  std::size_t index() const { return i_; }
  std::size_t stride() const { return n_; }
  double psi() const { return psi_; }
  double psi_before() const { return psi_before_; }
  double energy() const { return energy_; }
  double g(std::size_t i) const { return two_m_ * (curve_.at(i) - energy_); }

  // One step outward; true when the solution was scaled by kScale after it.
  bool step() {
    const std::size_t i = i_, next = i + n_;
    // y_{i+1} = (2 + H^2 g_i / d_i) y_i - y_{i-1} with d = 1 - H^2 g / 12:
    // the division waits on no earlier step, so it leaves the chain of
    // dependent operations.
    const double y_next = (2.0 + hh_ * g(i) * reciprocal_) * y_ - y_before_;
    reciprocal_ = 1.0 / d(next);
    y_before_ = y_;
    y_ = y_next;
    psi_two_before_ = psi_before_;
    psi_before_ = psi_;
    psi_ = y_next * reciprocal_;
    i_ = next;
    if (next + lattice_.outside == lattice_.top) held_ = psi_;
    bool scaled = false;
    if (std::abs(psi_) > 1e100) {  // so that no stretch under a barrier overflows
      y_ *= kScale, y_before_ *= kScale, psi_ *= kScale, psi_before_ *= kScale, psi_two_before_ *= kScale;
      held_ *= kScale;
      scaled = true;
    }
    if (next == lattice_.top) {
      if (lattice_.outside != n_) restride(lattice_.outside, held_);
    } else if (doubling_ < lattice_.doublings.size() && lattice_.doublings[doubling_] == next) {
      ++doubling_;
      restride(2 * n_, psi_two_before_);
    }
    return scaled;
  }

 private:
  double d(std::size_t i) const { return 1.0 - hh_ * g(i) / 12.0; }
  void set_stride(std::size_t n) {
    n_ = n;
    hh_ = (static_cast<double>(n) * h_) * (static_cast<double>(n) * h_);
  }
  // The step changed to n at the present point, from psi n points back.
  void restride(std::size_t n, double psi_back) {
    set_stride(n);
    psi_before_ = psi_back;
    y_before_ = d(i_ - n) * psi_before_;
    y_ = d(i_) * psi_;
    reciprocal_ = 1.0 / d(i_);
  }

  const Effective& curve_;
  const Lattice& lattice_;
  double energy_, h_, two_m_;
  std::size_t i_ = 1, n_ = 1, doubling_ = 0;
  double hh_ = 0.0;          // the square of the present step
  double reciprocal_ = 1.0;  // 1 / d at the present point
  double held_ = 0.0;        // psi where the step from the top on reaches back to
  double psi_two_before_ = 0.0, psi_before_ = 0.0, psi_ = 1e-30, y_before_ = 0.0, y_ = 0.0;
};

template <class... Walk>
void walk_together(Walk&... walks) {
  for (bool going = true; going;) {
    going = false;
    ((going |= walks.step()), ...);
  }
}

// The walk of q(E) = W / N: N the norm of the solution inside the
// barrier's top and W the mean of k psi^2 + psi'^2 / k over a wavelength of
// the matching region, past the outer turning point where
// E - V >= (E - A) / 2. Empty where that region lies beyond the grid.
class AmplitudeWalk {
 public:
  AmplitudeWalk(const Effective& curve, const Lattice& lattice, double energy, double asymptote)
      : stepper_(curve, lattice, energy), curve_(curve), top_(lattice.top), h_(curve.grid->step) {
    const std::size_t n = curve.size(), stride = lattice.outside;
    const auto matching = [&](std::size_t i) { return energy - curve.at(i) >= 0.5 * (energy - asymptote); };
    // Along the walk's points past the top, then back to the first grid
    // point after the one before.
    std::size_t m = top_;
    while (m < n && !matching(m)) m += stride;
    if (m >= n) return;
    for (std::size_t back = m > top_ ? m - stride + 1 : m; back < m; ++back) {
      if (matching(back)) {
        m = back;
        break;
      }
    }
    const double k_m = std::sqrt(2.0 * curve.grid->mass * (energy - curve.at(m)));
    const auto wavelength = static_cast<std::size_t>(std::ceil(2.0 * 3.141592653589793 / (k_m * h_)));
    if (m + wavelength + stride + 2 >= n) return;
    end_ = m + wavelength;
    m_ = m;
  }

  bool empty() const { return end_ == 0; }

  // One step outward; false once the matching region is behind (at once when empty).
  bool step() {
    if (empty() || stepper_.index() >= end_) return false;
    const std::size_t i = stepper_.index(), n = stepper_.stride();
    const double psi = stepper_.psi(), psi_before = stepper_.psi_before();
    const bool scaled = stepper_.step();
    const double psi_next = scaled ? stepper_.psi() / kScale : stepper_.psi();
    if (i + n <= top_) inside_ += 0.5 * static_cast<double>(n) * h_ * (psi * psi + psi_next * psi_next);
    if (i >= m_) {
      const double hh = (static_cast<double>(n) * h_) * (static_cast<double>(n) * h_);
      const double k = std::sqrt(std::max(1e-300, -stepper_.g(i)));
      // The central difference less its third-derivative term ((g psi)'), so
      // the slope holds to the fourth order in the step.
      const double slope = ((1.0 - hh * stepper_.g(i + n) / 6.0) * psi_next -
                            (1.0 - hh * stepper_.g(i - n) / 6.0) * psi_before) /
                           (2.0 * static_cast<double>(n) * h_);
      w_sum_ += k * psi * psi + slope * slope / k;
      ++w_count_;
    }
    if (scaled) inside_ *= kScale * kScale, w_sum_ *= kScale * kScale;
    return true;
  }

  std::optional<double> ratio() const {
    if (empty() || !(inside_ > 0.0) || w_count_ == 0) return std::nullopt;
    return (w_sum_ / static_cast<double>(w_count_)) / inside_;
  }

 private:
  Stepper stepper_;
  const Effective& curve_;
  std::size_t top_, m_ = 0, end_ = 0;
  double h_;
  double inside_ = 0.0, w_sum_ = 0.0;
  std::size_t w_count_ = 0;
};

struct Resonance {
  double energy = 0.0, width = 0.0;
};

// E_r and Gamma from q at centre - offset, centre, centre + offset.
std::optional<Resonance> parabola_through(const Effective& curve, const Lattice& lattice, double centre, double offset,
                                          double asymptote) {
  AmplitudeWalk walk_below(curve, lattice, centre - offset, asymptote), walk_at(curve, lattice, centre, asymptote),
      walk_above(curve, lattice, centre + offset, asymptote);
  if (walk_below.empty() || walk_at.empty() || walk_above.empty()) return std::nullopt;
  walk_together(walk_below, walk_at, walk_above);
  const auto below = walk_below.ratio(), at = walk_at.ratio(), above = walk_above.ratio();
  if (!below || !at || !above) return std::nullopt;
  const double alpha = (*above - 2.0 * *at + *below) / (2.0 * offset * offset);
  const double beta = (*above - *below) / (2.0 * offset);
  if (!(alpha > 0.0) || !std::isfinite(alpha)) return std::nullopt;
  const double shift = -beta / (2.0 * alpha);
  return Resonance{centre + shift, 4.0 * curve.grid->mass / alpha};
}

}  // namespace

std::vector<Quasibound> quasibound_levels(const PotentialCurve& curve, const QuasiboundSearch& search) {
  std::vector<Quasibound> found;
  const double asymptote = search.asymptote_height - search.minimum_height;
  const double mass = search.mass_me;
  if (!(mass > 0.0 && search.step_bohr > 0.0 && search.from_bohr > 0.0)) return found;
  const double to = std::min(curve.holds_to_bohr(), search.from_bohr + search.step_bohr * kMostPoints);
  const auto n = static_cast<std::size_t>(std::floor((to - search.from_bohr) / search.step_bohr));
  const Grid grid = grid_of(curve, search, n + 1);
  const auto still_least =
      static_cast<std::size_t>(std::min_element(grid.still.begin(), grid.still.end()) - grid.still.begin());
  std::map<int, double> previous;  // the levels of the J before, by v
  int jmax = search.jmax;
  if (!search.only.empty()) {
    jmax = 0;
    for (const auto& [v, j] : search.only) jmax = std::max(jmax, std::min(j, search.jmax));
  }
  const auto wanted = [&](int v, int j) { return search.only.empty() || search.only.count({v, j}) > 0; };
  for (int j = 1; j <= jmax; ++j) {
    const double jj = static_cast<double>(j) * (j + 1);
    const Effective effective = effective_of(grid, jj);
    const auto barrier = barrier_of(effective, still_least);
    if (!barrier || !(barrier->height > asymptote) || barrier->top + 1 < 4) continue;
    // The recurrence must hold at every point inside for energies from 0.
    const double h2 = grid.step * grid.step;
    bool valid = true;
    for (std::size_t b = 0; b <= barrier->top / kBlock && valid; ++b) {
      valid = h2 * mass * (grid.block_high[b] + jj * grid.centrifugal[b * kBlock]) / 6.0 < 0.5;
    }
    if (!valid) continue;
    // Each level from the same level of the J before (a few of Cooley's
    // corrections where a bisection takes fifty passes).
    const auto near = [&](int v) -> std::optional<double> {
      const auto known = previous.find(v);
      return known == previous.end() ? std::nullopt : std::optional<double>(known->second);
    };
    // The lowest energy walked: the level below the asymptote, about as far
    // below it as the J before had it.
    double low = asymptote - 0.02 * asymptote;
    if (!previous.empty()) low = std::min(asymptote, previous.begin()->second) - (barrier->height - asymptote);
    const Lattice lattice = lattice_of(effective, barrier->top, std::max(low, 0.5 * asymptote), asymptote);
    // The guesses: the levels of the grid held level at the barrier's top.
    RadialProblem walled;
    walled.first_bohr = grid.first;
    walled.step_bohr = grid.step;
    walled.mass_me = mass;
    walled.potential_hartree.resize(barrier->top + 1);
    for (std::size_t i = 0; i <= barrier->top; ++i) walled.potential_hartree[i] = effective.at(i);
    walled.trim_to_level = true;
    walled.outer = GridEnd::level_continuation;  // held at the barrier's top beyond it
    const int first = levels_below(walled, asymptote), last = levels_below(walled, barrier->height);
    std::optional<double> below;
    std::map<int, double> found_here;
    if (first > 0) {
      if (const auto level = level_energy(walled, first - 1, 0.0, asymptote, near(first - 1))) {
        below = *level;
        found_here[first - 1] = *level;
      }
    }
    for (int v = first; v < last; ++v) {
      const auto level = level_energy(walled, v, asymptote, barrier->height, near(v));
      if (!level) break;
      const double guess = *level;
      found_here[v] = guess;
      const double spacing = below ? guess - *below : guess - asymptote;
      below = guess;
      if (!wanted(v, j)) continue;
      auto resonance = parabola_through(effective, lattice, guess, kOffsetOfSpacing * spacing, asymptote);
      if (!resonance) continue;
      if (!(resonance->energy > asymptote && resonance->energy < barrier->height)) continue;
      for (const double least : {1e-5, 1e-7}) {  // twice about E_r, closer in for a narrow one
        const double offset = std::clamp(2.0 * resonance->width, least * spacing, 1e-2 * spacing);
        if (const auto refined = parabola_through(effective, lattice, resonance->energy, offset, asymptote)) {
          resonance = refined;
        }
      }
      const double width = resonance->width;
      AmplitudeWalk check(effective, lattice, resonance->energy, asymptote);
      walk_together(check);
      const auto at = check.ratio();
      const bool isolated = width < 0.5 * spacing && resonance->energy > asymptote &&
                            resonance->energy < barrier->height;
      const bool lorentzian =
          width < 1e-8 * spacing || (at && std::abs(*at / (mass * width) - 1.0) < kResonanceAgreement);
      if (!(isolated && lorentzian && width > 0.0)) continue;
      found.push_back({v, j, resonance->energy, width, barrier->height});
    }
    previous = std::move(found_here);
  }
  return found;
}

}  // namespace brevon::analysis
