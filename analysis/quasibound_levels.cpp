#include "analysis/quasibound_levels.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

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
  std::size_t top = 0;    // index of the barrier's top
  double height = 0.0;    // above the minimum
  std::size_t least = 0;  // index of the well's least point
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
  const std::size_t least = i;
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
  return Barrier{i, curve.at(i), least};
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
      : lattice_(&lattice), still_(curve.grid->still.data()), centrifugal_(curve.grid->centrifugal.data()),
        jj_(curve.jj), energy_(energy), h_(curve.grid->step), two_m_(2.0 * curve.grid->mass), top_(lattice.top),
        held_at_(lattice.top >= lattice.outside ? lattice.top - lattice.outside : 0) {
    next_doubling_ = lattice.doublings.empty() ? 0 : lattice.doublings[0];
    set_stride(1);
    g_ = g(1);
    y_ = d(1) * psi_;
    reciprocal_ = 1.0 / d(1);
  }

  // Resumed at a point of the lattice past the doublings before it, with
  // psi there and one step back.
  Stepper(const Effective& curve, const Lattice& lattice, double energy, std::size_t at, double psi_back, double psi)
      : Stepper(curve, lattice, energy) {
    i_ = at;
    while (doubling_ < lattice.doublings.size() && lattice.doublings[doubling_] <= at) ++doubling_;
    next_doubling_ = doubling_ < lattice.doublings.size() ? lattice.doublings[doubling_] : 0;
    set_stride(std::size_t{1} << doubling_);
    psi_ = psi;
    if (at + lattice.outside == lattice.top) held_ = psi;
    g_ = g(at);
    restride(n_, psi_back);
  }

  std::size_t index() const { return i_; }
  std::size_t stride() const { return n_; }
  double psi() const { return psi_; }
  double psi_before() const { return psi_before_; }
  double energy() const { return energy_; }
  double g(std::size_t i) const { return two_m_ * ((still_[i] + jj_ * centrifugal_[i]) - energy_); }

  // One step outward; true when the solution was scaled by kScale after it.
  [[gnu::always_inline]] bool step() {
    const std::size_t next = i_ + n_;
    // y_{i+1} = (2 + H^2 g_i / d_i) y_i - y_{i-1} with d = 1 - H^2 g / 12:
    // the division waits on no earlier step, so it leaves the chain of
    // dependent operations.
    const double y_next = (2.0 + hh_ * g_ * reciprocal_) * y_ - y_before_;
    g_ = g(next);
    reciprocal_ = 1.0 / (1.0 - hh12_ * g_);
    y_before_ = y_;
    y_ = y_next;
    psi_two_before_ = psi_before_;
    psi_before_ = psi_;
    psi_ = y_next * reciprocal_;
    i_ = next;
    if (next == held_at_) held_ = psi_;
    bool scaled = false;
    if (std::abs(psi_) > 1e100) {  // so that no stretch under a barrier overflows
      y_ *= kScale, y_before_ *= kScale, psi_ *= kScale, psi_before_ *= kScale, psi_two_before_ *= kScale;
      held_ *= kScale;
      scaled = true;
    }
    if (next == top_) {
      if (lattice_->outside != n_) restride(lattice_->outside, held_);
    } else if (next == next_doubling_) {
      ++doubling_;
      next_doubling_ = doubling_ < lattice_->doublings.size() ? lattice_->doublings[doubling_] : 0;
      restride(2 * n_, psi_two_before_);
    }
    return scaled;
  }

 private:
  double d(std::size_t i) const { return 1.0 - hh12_ * g(i); }
  void set_stride(std::size_t n) {
    n_ = n;
    hh_ = (static_cast<double>(n) * h_) * (static_cast<double>(n) * h_);
    hh12_ = hh_ / 12.0;
  }
  // The step changed to n at the present point, from psi n points back.
  void restride(std::size_t n, double psi_back) {
    set_stride(n);
    psi_before_ = psi_back;
    y_before_ = d(i_ - n) * psi_before_;
    y_ = d(i_) * psi_;
    reciprocal_ = 1.0 / d(i_);
  }

  const Lattice* lattice_;
  const double* still_;        // the grid's curve at J = 0
  const double* centrifugal_;  // and 1 / (2 mu r^2)
  double jj_, energy_, h_, two_m_;
  std::size_t top_, held_at_, next_doubling_ = 0;  // 0: none left
  std::size_t i_ = 1, n_ = 1, doubling_ = 0;
  double hh_ = 0.0, hh12_ = 0.0;  // the square of the present step, and its twelfth
  double g_ = 0.0;                 // g at the present point
  double reciprocal_ = 1.0;  // 1 / d at the present point
  double held_ = 0.0;        // psi where the step from the top on reaches back to
  double psi_two_before_ = 0.0, psi_before_ = 0.0, psi_ = 1e-30, y_before_ = 0.0, y_ = 0.0;
};

template <class... Walk>
[[gnu::always_inline]] inline void walk_together(Walk&... walks) {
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
      : AmplitudeWalk(curve, lattice, energy, asymptote, Stepper(curve, lattice, energy), 0.0) {}
  // From a point inside the top where the solution and its norm up to it are known.
  AmplitudeWalk(const Effective& curve, const Lattice& lattice, double energy, double asymptote, const Stepper& start,
                double inside)
      : stepper_(start), curve_(curve), top_(lattice.top), h_(curve.grid->step), inside_(inside) {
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
  [[gnu::always_inline]] bool step() {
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

// The step the walks take from point i of the lattice (i before the top).
std::size_t stride_at(const Lattice& lattice, std::size_t i) {
  std::size_t stride = 1;
  for (std::size_t at : lattice.doublings) {
    if (at > i) break;
    stride *= 2;
  }
  return stride;
}

// What a walk from the inner wall carries at a point: the solution (in the
// stepper), the integrals of psi^2 and of psi^2 / (2 mu r^2) up to there,
// and its sign changes.
struct Carried {
  Stepper stepper;
  double norm = 0.0, centrifugal = 0.0;
  int nodes = 0;
};

// Walks from the inner wall to a junction at several energies at once: they
// share every point and step, so the curve at each point is read once for
// all, and 1 / d = 1 / (1 - H^2 g / 12) is divided once, at the middle
// energy E0: at E it is r0 / (1 + c r0) with c = H^2 2 mu (E - E0) / 12, to
// second order in c r0 (below 1e-6 here, so what is left is below a
// double's rounding). Otherwise the arithmetic is the stepper's.
template <int K>
struct WellsAtJunction {
  double psi[K] = {}, psi_before[K] = {}, norm[K] = {}, centrifugal[K] = {};
  int nodes[K] = {};
};

template <int K>
WellsAtJunction<K> walk_wells(const Effective& curve, const Lattice& lattice, const double (&energy)[K],
                              double middle, std::size_t junction) {
  const double* b = curve.grid->centrifugal.data();
  const double h = curve.grid->step, two_m = 2.0 * curve.grid->mass;
  const auto hh12_of = [&](std::size_t n) {
    const double H = static_cast<double>(n) * h;
    return H * H / 12.0;
  };
  // The lattice's points up to the junction, the curve there and 1 / d at
  // the middle energy with the step that arrives there.
  std::vector<std::size_t> points;
  std::vector<double> v, reciprocal_middle;
  {
    std::size_t i = 1, n = 1, doubling = 0;
    for (;;) {
      points.push_back(i);
      v.push_back(curve.at(i));
      reciprocal_middle.push_back(1.0 / (1.0 - hh12_of(n) * (two_m * (v.back() - middle))));
      if (i >= junction) break;
      if (doubling < lattice.doublings.size() && lattice.doublings[doubling] == i) {
        ++doubling;
        n *= 2;
      }
      i += n;
    }
  }
  double g[K], reciprocal[K], y[K], y_before[K], psi_two_before[K], shift[K];
  WellsAtJunction<K> out;
  std::size_t n = 1, doubling = 0;
  double hh = h * h, hh12 = hh / 12.0;
  for (int k = 0; k < K; ++k) {
    shift[k] = hh12 * two_m * (energy[k] - middle);
    g[k] = two_m * (v[0] - energy[k]);
    out.psi[k] = 1e-30;
    y[k] = (1.0 - hh12 * g[k]) * out.psi[k];
    y_before[k] = 0.0;
    reciprocal[k] = 1.0 / (1.0 - hh12 * g[k]);
    psi_two_before[k] = 0.0;
  }
  for (std::size_t t = 0; t + 1 < points.size(); ++t) {
    const std::size_t i = points[t], next = points[t + 1];
    const double w = 0.5 * static_cast<double>(n) * h;
    const double v_next = v[t + 1], r0 = reciprocal_middle[t + 1];
    for (int k = 0; k < K; ++k) {
      const double y_next = (2.0 + hh * g[k] * reciprocal[k]) * y[k] - y_before[k];
      g[k] = two_m * (v_next - energy[k]);
      const double u = shift[k] * r0;
      reciprocal[k] = r0 * (1.0 - u * (1.0 - u));
      y_before[k] = y[k];
      y[k] = y_next;
      const double psi = out.psi[k], psi_next = y_next * reciprocal[k];
      psi_two_before[k] = out.psi_before[k];
      out.psi_before[k] = psi;
      out.psi[k] = psi_next;
      out.norm[k] += w * (psi * psi + psi_next * psi_next);
      out.centrifugal[k] += w * (psi * psi * b[i] + psi_next * psi_next * b[next]);
      if ((psi_next < 0.0) != (psi < 0.0) && psi_next != 0.0) ++out.nodes[k];
      if (std::abs(psi_next) > 1e100) {
        y[k] *= kScale, y_before[k] *= kScale, out.psi[k] *= kScale, out.psi_before[k] *= kScale;
        psi_two_before[k] *= kScale;
        out.norm[k] *= kScale * kScale, out.centrifugal[k] *= kScale * kScale;
      }
    }
    if (doubling < lattice.doublings.size() && lattice.doublings[doubling] == next) {
      ++doubling;
      n *= 2;
      hh = (static_cast<double>(n) * h) * (static_cast<double>(n) * h);
      hh12 = hh / 12.0;
      const double v_back = curve.at(next - n);
      for (int k = 0; k < K; ++k) {
        shift[k] = hh12 * two_m * (energy[k] - middle);
        out.psi_before[k] = psi_two_before[k];
        y_before[k] = (1.0 - hh12 * (two_m * (v_back - energy[k]))) * out.psi_before[k];
        y[k] = (1.0 - hh12 * g[k]) * out.psi[k];
        reciprocal[k] = 1.0 / (1.0 - hh12 * g[k]);
      }
    }
  }
  return out;
}

// The walks of one J share the well: the solution at a junction inside the
// top (where the step has grown to kJunctionStride), walked from the wall
// at kJunctionEnergies Chebyshev points across the J's energies, gives the
// solution there at any energy between by interpolation in E of its phase
// (psi = A sin(phase), psi' = A k cos(phase), k fixed, the phase counting
// pi a sign change before it) and of the integrals over A^2: all smooth
// where the junction's kinetic energy is several times the span of the
// energies (their nearest singularity in E, a turning point at the
// junction, lies that far away; twelve points then hold the phase to far
// below 1e-9). Walks at other energies start from the wall.
constexpr std::size_t kJunctionStride = 8;
constexpr int kJunctionEnergies = 12;  // at most: 8 where the kinetic energy is ten times the span, 6 at 25
constexpr double kJunctionKineticOfSpan = 4.0;  // at least
constexpr double kPi = 3.141592653589793;

class SharedWell {
 public:
  SharedWell(const Effective& curve, const Lattice& lattice, double low, double high)
      : curve_(curve), lattice_(lattice), middle_(0.5 * (low + high)), half_(0.5 * (high - low)) {
    std::size_t stride = 1;
    for (std::size_t at : lattice.doublings) {
      stride *= 2;
      if (stride >= kJunctionStride) {
        junction_ = at;
        break;
      }
    }
    if (junction_ == 0 || junction_ + lattice.outside >= lattice.top || !(half_ > 0.0) ||
        !(low - curve.at(junction_) > 2.0 * kJunctionKineticOfSpan * half_)) {
      junction_ = 0;
      return;
    }
    k_ = std::sqrt(2.0 * curve.grid->mass * (middle_ - curve.at(junction_)));
    step_ = static_cast<double>(stride_at(lattice, junction_)) * curve.grid->step;
    const double kinetic_of_span = (low - curve.at(junction_)) / (2.0 * half_);
    count_ = kinetic_of_span > 25.0 ? 6 : kinetic_of_span > 10.0 ? 8 : kJunctionEnergies;
    WellsAtJunction<kJunctionEnergies> at;
    const auto walk = [&](auto& energies) {
      for (int k = 0; k < count_; ++k) energies[k] = middle_ + half_ * node(k);
      const auto some = walk_wells(curve, lattice, energies, middle_, junction_);
      for (int k = 0; k < count_; ++k) {
        at.psi[k] = some.psi[k], at.psi_before[k] = some.psi_before[k];
        at.norm[k] = some.norm[k], at.centrifugal[k] = some.centrifugal[k], at.nodes[k] = some.nodes[k];
      }
    };
    if (count_ == 6) {
      double energies[6];
      walk(energies);
    } else if (count_ == 8) {
      double energies[8];
      walk(energies);
    } else {
      double energies[kJunctionEnergies];
      walk(energies);
    }
    for (int k = 0; k < count_; ++k) {
      const double sign = at.nodes[k] % 2 == 0 ? 1.0 : -1.0;  // psi's sign before the first node is psi_1's, +
      const double value = sign * at.psi[k];
      const double slope = sign * (at.psi[k] - at.psi_before[k]) / step_;
      if (!(value > 0.0)) {
        junction_ = 0;
        return;
      }
      const double amplitude = value * value + (slope / k_) * (slope / k_);
      phase_[k] = kPi * at.nodes[k] + std::atan2(k_ * value, slope);
      norm_[k] = at.norm[k] / amplitude;
      centrifugal_[k] = at.centrifugal[k] / amplitude;
    }
    // The phase rises with E (a node comes in from the junction at a time).
    for (int k = 0; k + 1 < count_; ++k) {
      if (!(phase_[k + 1] < phase_[k])) junction_ = 0;  // the nodes run from the top energy down
    }
  }

  const Effective& curve() const { return curve_; }
  const Lattice& lattice() const { return lattice_; }

  // The walk's state at the junction, where the energy is inside the span.
  std::optional<Carried> at(double energy) const {
    const double t = (energy - middle_) / half_;
    if (junction_ == 0 || !(std::abs(t) <= 1.0)) return std::nullopt;
    const double phase = interpolated(phase_, t);
    const double nodes = std::floor(phase / kPi), angle = phase - kPi * nodes;
    if (!(angle > 1e-6 && angle < kPi - 1e-6)) return std::nullopt;  // psi too near a sign change there
    const double sign = std::fmod(nodes, 2.0) == 0.0 ? 1.0 : -1.0;
    const double value = sign * std::sin(angle), slope = sign * k_ * std::cos(angle);
    return Carried{Stepper(curve_, lattice_, energy, junction_, value - step_ * slope, value),
                   interpolated(norm_, t), interpolated(centrifugal_, t), static_cast<int>(nodes)};
  }

 private:
  // Chebyshev's points of the first kind, highest first.
  double node(int k) const { return std::cos((2.0 * k + 1.0) * kPi / (2.0 * count_)); }
  // The polynomial through the values at the points (barycentric form).
  double interpolated(const double (&values)[kJunctionEnergies], double t) const {
    double above = 0.0, below = 0.0;
    for (int k = 0; k < count_; ++k) {
      const double x = node(k);
      if (t == x) return values[k];
      const double w = (k % 2 == 0 ? 1.0 : -1.0) * std::sin((2.0 * k + 1.0) * kPi / (2.0 * count_)) / (t - x);
      above += w * values[k];
      below += w;
    }
    return above / below;
  }

  const Effective& curve_;
  const Lattice& lattice_;
  double middle_, half_;
  std::size_t junction_ = 0;
  int count_ = kJunctionEnergies;  // the energies walked
  double k_ = 0.0, step_ = 0.0;    // the junction's wavenumber at the middle, and the step from it
  double phase_[kJunctionEnergies] = {}, norm_[kJunctionEnergies] = {}, centrifugal_[kJunctionEnergies] = {};
};

AmplitudeWalk amplitude_walk(const SharedWell& well, double energy, double asymptote) {
  if (auto start = well.at(energy)) {
    return AmplitudeWalk(well.curve(), well.lattice(), energy, asymptote, start->stepper, start->norm);
  }
  return AmplitudeWalk(well.curve(), well.lattice(), energy, asymptote);
}

// The walk to the barrier's top at an energy for the Sturm count of the
// curve held level at the top beyond it: the solution's sign changes and
// the last pivot, the residual of the top's row with psi_(top+n) = lambda
// psi_top past it (lambda the decaying root of lambda + 1 / lambda = the
// top's diagonal), over y_top.
class CountWalk {
 public:
  CountWalk(const Effective& curve, const Lattice& lattice, double energy)
      : stepper_(curve, lattice, energy), top_(lattice.top), h_(curve.grid->step) {}
  CountWalk(const SharedWell& well, double energy)
      : CountWalk(well.curve(), well.lattice(), energy) {
    if (auto start = well.at(energy)) {
      stepper_ = start->stepper;
      nodes_ = start->nodes;
      last_sign_ = stepper_.psi();
    }
  }

  [[gnu::always_inline]] bool step() {
    if (stepper_.index() >= top_) return false;
    const std::size_t i = stepper_.index(), n = stepper_.stride();
    const double psi = stepper_.psi();
    const bool scaled = stepper_.step();
    const double psi_next = stepper_.psi();
    if (psi_next != 0.0) {
      if ((psi_next < 0.0) != (last_sign_ < 0.0)) ++nodes_;
      last_sign_ = psi_next;
    }
    if (i + n == top_) {
      last_stride_ = n;
      at_top_ = psi_next;
      before_top_ = scaled ? psi * kScale : psi;
    }
    return true;
  }

  // The count of the levels below the energy.
  int count() const {
    const double H = static_cast<double>(last_stride_) * h_;
    const auto d = [&](std::size_t i) { return 1.0 - H * H * stepper_.g(i) / 12.0; };
    const double a = 2.0 + H * H * stepper_.g(top_) / d(top_);
    const double lambda = a > 2.0 ? 0.5 * (a - std::sqrt((a - 2.0) * (a + 2.0))) : 1.0;
    const double pivot = (a - lambda) - d(top_ - last_stride_) * before_top_ / (d(top_) * at_top_);
    return nodes_ + (pivot <= 0.0 ? 1 : 0);
  }

 private:
  Stepper stepper_;
  std::size_t top_, last_stride_ = 1;
  double h_;
  double last_sign_ = 1.0, at_top_ = 1.0, before_top_ = 0.0;
  int nodes_ = 0;
};


// A level of the curve held level at the barrier's top, by Cooley's
// corrections on the lattice: the solution regular at the inner wall walked
// outward to the well's outer turning point m (the last point before the
// curve rises above E), the one held at the top (psi_(top+n) = lambda
// psi_top) walked inward to it, both scaled to psi_m = 1; the correction is
// their mismatch one step past m over 2 mu H N, N the norm of the matched
// solution (with the geometric tail past the top).
struct MatchedSolution {
  double correction = 0.0;
  int nodes = 0;
  double rise = 0.0;  // <1 / (2 mu r^2)>: the level's rise per unit of J (J + 1)
};

class OutwardToTurn {
 public:
  OutwardToTurn(const Effective& curve, const Lattice& lattice, std::size_t least, double energy)
      : stepper_(curve, lattice, energy), curve_(curve), top_(lattice.top), least_(least), energy_(energy),
        h_(curve.grid->step) {}
  OutwardToTurn(const SharedWell& well, std::size_t least, double energy)
      : OutwardToTurn(well.curve(), well.lattice(), least, energy) {
    if (auto start = well.at(energy)) {
      stepper_ = start->stepper;
      norm_ = start->norm;
      centrifugal_ = start->centrifugal;
      nodes_ = start->nodes;
      last_sign_ = stepper_.psi();
    }
  }

  [[gnu::always_inline]] bool step() {
    if (done_) return false;
    const std::size_t i = stepper_.index(), n = stepper_.stride();
    const double psi = stepper_.psi();
    if (i > least_ && (i + n >= top_ || curve_.at(i + n) >= energy_)) {  // i is m: one step on, apart
      const bool scaled = stepper_.step();
      match_ = i;
      after_stride_ = n;
      at_ = psi;
      after_ = scaled ? stepper_.psi() / kScale : stepper_.psi();
      done_ = true;
      return true;
    }
    const bool scaled = stepper_.step();
    const double psi_next = stepper_.psi(), before = scaled ? psi * kScale : psi;
    const double w = 0.5 * static_cast<double>(n) * h_;
    const auto& b = curve_.grid->centrifugal;
    norm_ = norm_ * (scaled ? kScale * kScale : 1.0) + w * (before * before + psi_next * psi_next);
    centrifugal_ = centrifugal_ * (scaled ? kScale * kScale : 1.0) +
                   w * (before * before * b[i] + psi_next * psi_next * b[i + n]);
    if (psi_next != 0.0) {
      if ((psi_next < 0.0) != (last_sign_ < 0.0)) ++nodes_;
      last_sign_ = psi_next;
    }
    return true;
  }

  std::size_t match_ = 0, after_stride_ = 1;
  double at_ = 1.0, after_ = 1.0, norm_ = 0.0, centrifugal_ = 0.0;
  int nodes_ = 0;

 private:
  Stepper stepper_;
  const Effective& curve_;
  std::size_t top_, least_;
  double energy_, h_;
  double last_sign_ = 1.0;
  bool done_ = false;
};

// The solution held at the top, walked inward on the lattice to `to`: each
// doubling point passed inward halves the step, the point half-way back
// taken from the finer step's own row.
struct Inward {
  double at = 1.0, after = 1.0, norm = 0.0, centrifugal = 0.0;
  int nodes = 0;
};

Inward inward_to(const Effective& curve, const Lattice& lattice, double energy, std::size_t to) {
  const double h = curve.grid->step, two_m = 2.0 * curve.grid->mass;
  const auto& b = curve.grid->centrifugal;
  std::size_t k = lattice.doublings.size(), s = std::size_t{1} << k, p = lattice.top;
  const auto g = [&](std::size_t i) { return two_m * (curve.at(i) - energy); };
  const auto d = [&](std::size_t i, std::size_t n) {
    const double H = static_cast<double>(n) * h;
    return 1.0 - H * H * g(i) / 12.0;
  };
  const auto a = [&](std::size_t i, std::size_t n) {
    const double H = static_cast<double>(n) * h;
    return 2.0 + H * H * g(i) / d(i, n);
  };
  Inward out;
  const double a_top = a(p, s);
  const double lambda = a_top > 2.0 ? 0.5 * (a_top - std::sqrt((a_top - 2.0) * (a_top + 2.0))) : 1.0;
  double psi = 1.0, psi_after = lambda;
  double y = d(p, s) * psi, y_after = lambda * y;
  out.norm = lambda < 1.0 ? static_cast<double>(s) * h * lambda * lambda / (1.0 - lambda * lambda) : 0.0;
  out.centrifugal = out.norm * b[p];
  double last_sign = 1.0;
  while (p > to) {
    const double y_before = a(p, s) * y - y_after;
    const std::size_t q = p - s;
    const double psi_before = y_before / d(q, s);
    const double w = 0.5 * static_cast<double>(s) * h;
    out.norm += w * (psi * psi + psi_before * psi_before);
    out.centrifugal += w * (psi * psi * b[p] + psi_before * psi_before * b[q]);
    if (psi_before != 0.0) {
      if ((psi_before < 0.0) != (last_sign < 0.0)) ++out.nodes;
      last_sign = psi_before;
    }
    psi_after = psi;
    psi = psi_before;
    y_after = y;
    y = y_before;
    p = q;
    if (std::abs(psi) > 1e100) {
      psi *= kScale, psi_after *= kScale, y *= kScale, y_after *= kScale;
      out.norm *= kScale * kScale, out.centrifugal *= kScale * kScale;
    }
    if (p > to && k > 0 && lattice.doublings[k - 1] == p) {  // the step halves
      --k;
      const std::size_t half = s / 2;
      const double psi_mid = (d(p + s, half) * psi_after + d(p, half) * psi) / (a(p + half, half) * d(p + half, half));
      s = half;
      psi_after = psi_mid;
      y = d(p, s) * psi;
      y_after = d(p + s, s) * psi_after;
    }
  }
  out.at = psi;
  out.after = psi_after;
  return out;
}

// The correction once the outward walk is done.
std::optional<MatchedSolution> matched_from(const Effective& curve, const Lattice& lattice, const OutwardToTurn& outward,
                                            double energy) {
  if (outward.match_ == 0 || outward.at_ == 0.0) return std::nullopt;
  const Inward inward = inward_to(curve, lattice, energy, outward.match_);
  if (inward.at == 0.0) return std::nullopt;
  const double out_scale = 1.0 / outward.at_, in_scale = 1.0 / inward.at;
  const double norm = outward.norm_ * out_scale * out_scale + inward.norm * in_scale * in_scale;
  const double mismatch = outward.after_ * out_scale - inward.after * in_scale;
  const double H = static_cast<double>(outward.after_stride_) * curve.grid->step;
  MatchedSolution out;
  out.correction = mismatch / (2.0 * curve.grid->mass * H * norm);
  out.nodes = outward.nodes_ + inward.nodes;
  out.rise = (outward.centrifugal_ * out_scale * out_scale + inward.centrifugal * in_scale * in_scale) / norm;
  return out;
}

std::optional<MatchedSolution> matched_at(const SharedWell& well, std::size_t least, double energy) {
  OutwardToTurn outward(well, least, energy);
  walk_together(outward);
  return matched_from(well.curve(), well.lattice(), outward, energy);
}

struct WalledLevel {
  double energy = 0.0;
  double rise = 0.0;  // per unit of J (J + 1)
};

// Level v of the curve held level at the barrier's top, between low and
// high: Cooley's corrections from the guess (near levels a spacing apart),
// confirmed by the solution's sign changes; else bisection on the count until v is alone in the bracket
// and the corrections from its middle, kept inside.
std::optional<WalledLevel> walled_level(const SharedWell& well, std::size_t least, int v,
                                        double low, double high, std::optional<double> guess, double spacing,
                                        const std::optional<MatchedSolution>& at_guess = std::nullopt) {
  const auto tolerance = [](double e) { return 1e-12 * std::max(1.0, std::abs(e)); };
  const auto corrected = [&](double energy, double lo, double hi, double spacing,
                             const std::optional<MatchedSolution>& at_guess) -> std::optional<WalledLevel> {
    double previous = 0.0;
    for (int step = 0; step < 12; ++step) {
      if (!(energy > lo && energy < hi)) return std::nullopt;
      const auto solution = step == 0 && at_guess ? at_guess : matched_at(well, least, energy);
      if (!solution || !std::isfinite(solution->correction)) return std::nullopt;
      // The corrections shrink quadratically, so the next one's size is
      // foreseen once two are known.
      const double size = std::abs(solution->correction), limit = tolerance(energy);
      const bool quadratic = step > 0 && size < 0.01 * previous;
      // Or the first from a guess, when its square over the level spacing
      // (what it leaves) is as small.
      const bool converged = size <= limit || (quadratic && size * (size / previous) * (size / previous) <= 0.1 * limit) ||
                             (step == 0 && size * size <= 0.1 * limit * spacing);
      previous = size;
      if (converged) {
        const double level = energy + solution->correction;
        if (solution->nodes != v || !(level > lo && level < hi)) return std::nullopt;
        return WalledLevel{level, solution->rise};
      }
      energy += solution->correction;
    }
    return std::nullopt;
  };
  if (guess) {
    if (const auto found = corrected(*guess, low, high, spacing, at_guess)) return found;
  }
  const auto count = [&](double energy) {
    CountWalk walk(well, energy);
    walk_together(walk);
    return walk.count();
  };
  double lo = low, hi = high;
  int below_lo = count(lo), below_hi = count(hi);
  if (below_lo > v || below_hi <= v) return std::nullopt;
  for (int step = 0; step < 200; ++step) {
    if (below_lo == v && below_hi == v + 1) {
      if (const auto found = corrected(0.5 * (lo + hi), lo, hi, 0.0, std::nullopt)) return found;
    }
    const double mid = 0.5 * (lo + hi);
    if (mid <= lo || mid >= hi || hi - lo <= tolerance(mid)) break;
    const int below_mid = count(mid);
    (below_mid <= v ? lo : hi) = mid;
    (below_mid <= v ? below_lo : below_hi) = below_mid;
  }
  return std::nullopt;
}

struct Resonance {
  double energy = 0.0, width = 0.0;
};

// E_r and Gamma from q at centre - offset, centre, centre + offset.
std::optional<Resonance> parabola_through(const SharedWell& well, double centre, double offset, double asymptote) {
  AmplitudeWalk walk_below = amplitude_walk(well, centre - offset, asymptote),
                walk_at = amplitude_walk(well, centre, asymptote),
                walk_above = amplitude_walk(well, centre + offset, asymptote);
  if (walk_below.empty() || walk_at.empty() || walk_above.empty()) return std::nullopt;
  walk_together(walk_below, walk_at, walk_above);
  const auto below = walk_below.ratio(), at = walk_at.ratio(), above = walk_above.ratio();
  if (!below || !at || !above) return std::nullopt;
  const double alpha = (*above - 2.0 * *at + *below) / (2.0 * offset * offset);
  const double beta = (*above - *below) / (2.0 * offset);
  if (!(alpha > 0.0) || !std::isfinite(alpha)) return std::nullopt;
  const double shift = -beta / (2.0 * alpha);
  return Resonance{centre + shift, 4.0 * well.curve().grid->mass / alpha};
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
  std::map<int, WalledLevel> previous, earlier;  // the levels of the J before and the one before that, by v
  int previous_j = 0, earlier_j = 0;
  int jmax = search.jmax;
  if (!search.only.empty()) {
    jmax = 0;
    for (const auto& [v, j] : search.only) jmax = std::max(jmax, std::min(j, search.jmax));
  }
  const auto wanted = [&](int v, int j) { return search.only.empty() || search.only.count({v, j}) > 0; };
  std::set<int> wanted_j;
  for (const auto& [v, j] : search.only) wanted_j.insert(j);
  for (int j = 1; j <= jmax; ++j) {
    if (!search.only.empty() && wanted_j.count(j) == 0) continue;  // the guesses come on from the last J walked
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
    // Each level from the same level of the J before, carried by its
    // <1 / (2 mu r^2)> (dE / dJ (J + 1)) and, where the J before that had it
    // too, the change of that between them (a correction or two where a
    // bisection takes fifty walks).
    const double x_before = static_cast<double>(previous_j) * (previous_j + 1);
    const double x_earlier = static_cast<double>(earlier_j) * (earlier_j + 1);
    const auto near = [&](int v) -> std::optional<double> {
      const auto known = previous.find(v);
      if (known == previous.end()) return std::nullopt;
      const double dx = jj - x_before;
      double bend = 0.0;
      if (const auto older = earlier.find(v); older != earlier.end() && x_before > x_earlier) {
        bend = (known->second.rise - older->second.rise) / (x_before - x_earlier);
      }
      return known->second.energy + dx * (known->second.rise + 0.5 * bend * dx);
    };
    // The J before's spacing at v (0 where not known).
    const auto spacing_near = [&](int v) {
      const auto at = previous.find(v), under = previous.find(v - 1), over = previous.find(v + 1);
      if (at == previous.end()) return 0.0;
      if (under != previous.end()) return at->second.energy - under->second.energy;
      return over != previous.end() ? over->second.energy - at->second.energy : 0.0;
    };
    // The lowest energy walked: the level below the asymptote, about as far
    // below it as the J before had it.
    double low = asymptote - 0.02 * asymptote;
    if (!previous.empty()) low = std::min(asymptote, previous.begin()->second.energy) - (barrier->height - asymptote);
    const Lattice lattice = lattice_of(effective, barrier->top, std::max(low, 0.5 * asymptote), asymptote);
    // The J's energies: from the lowest level the J before had (carried on)
    // to the top.
    double lowest = asymptote - (barrier->height - asymptote);
    if (!previous.empty()) lowest = std::min(asymptote, *near(previous.begin()->first));
    const SharedWell well(effective, lattice, lowest - 0.05 * (barrier->height - lowest), barrier->height);
    // The guesses: the levels of the grid held level at the barrier's top.
    // The counts at the asymptote and the top, walked side by side with the
    // first correction of each level the J before had, from its guess.
    int first = 0, last = 0;
    std::map<int, std::pair<double, std::optional<MatchedSolution>>> ahead;  // by v: the guess and its correction
    {
      std::vector<std::pair<int, double>> guesses;
      for (const auto& [v, level] : previous) guesses.emplace_back(v, *near(v));
      std::vector<OutwardToTurn> outward;
      outward.reserve(guesses.size());
      for (const auto& [v, guess] : guesses) outward.emplace_back(well, barrier->least, guess);
      CountWalk at_asymptote(well, asymptote), at_top(well, barrier->height);
      for (bool going = true; going;) {
        going = at_asymptote.step();
        going |= at_top.step();
        for (OutwardToTurn& walk : outward) going |= walk.step();
      }
      first = at_asymptote.count();
      last = at_top.count();
      for (std::size_t k = 0; k < guesses.size(); ++k) {
        const auto& [v, guess] = guesses[k];
        ahead[v] = {guess, matched_from(effective, lattice, outward[k], guess)};
      }
    }
    const auto walked = [&](int v) -> std::optional<MatchedSolution> {
      const auto known = ahead.find(v);
      return known == ahead.end() ? std::nullopt : known->second.second;
    };
    std::optional<double> below;
    std::map<int, WalledLevel> found_here;
    if (first > 0) {
      const std::optional<double> guess = near(first - 1);
      double floor = 0.0;  // a level new below the asymptote: three spacings of the two above it
      if (const auto above = near(first + 1), at = near(first); !guess && above && at) floor = *at - 3.0 * (*above - *at);
      const double spacing = spacing_near(first - 1);
      auto level = walled_level(well, barrier->least, first - 1, std::max(0.0, floor), asymptote, guess,
                                spacing, walked(first - 1));
      if (!level && floor > 0.0) {
        level = walled_level(well, barrier->least, first - 1, 0.0, asymptote, guess, spacing);
      }
      if (level) {
        below = level->energy;
        found_here[first - 1] = *level;
      }
    }
    for (int v = first; v < last; ++v) {
      const auto level = walled_level(well, barrier->least, v, asymptote, barrier->height, near(v),
                                      spacing_near(v), walked(v));
      if (!level) break;
      const double guess = level->energy;
      found_here[v] = *level;
      const double spacing = below ? guess - *below : guess - asymptote;
      below = guess;
      if (!wanted(v, j)) continue;
      auto resonance = parabola_through(well, guess, kOffsetOfSpacing * spacing, asymptote);
      if (!resonance) continue;
      if (!(resonance->energy > asymptote && resonance->energy < barrier->height)) continue;
      for (const double least : {1e-5, 1e-7}) {  // twice about E_r, closer in for a narrow one
        const double offset = std::clamp(2.0 * resonance->width, least * spacing, 1e-2 * spacing);
        if (const auto refined = parabola_through(well, resonance->energy, offset, asymptote)) {
          resonance = refined;
        }
      }
      const double width = resonance->width;
      AmplitudeWalk check = amplitude_walk(well, resonance->energy, asymptote);
      walk_together(check);
      const auto at = check.ratio();
      const bool isolated = width < 0.5 * spacing && resonance->energy > asymptote &&
                            resonance->energy < barrier->height;
      const bool lorentzian =
          width < 1e-8 * spacing || (at && std::abs(*at / (mass * width) - 1.0) < kResonanceAgreement);
      if (!(isolated && lorentzian && width > 0.0)) continue;
      found.push_back({v, j, resonance->energy, width, barrier->height});
    }
    earlier = std::move(previous);
    earlier_j = previous_j;
    previous = std::move(found_here);
    previous_j = j;
  }
  return found;
}

}  // namespace brevon::analysis
