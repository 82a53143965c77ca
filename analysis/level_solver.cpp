#include "analysis/level_solver.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brevon::analysis {
namespace {

constexpr double kStepTimesMomentum = 0.035;
constexpr double kDeepWellHartree = 0.1;
// Values past this are scaled down during a recurrence, so that a long
// classically forbidden stretch cannot overflow.
constexpr double kRescaleAbove = 1e150;
// How far a trimmed level's grid reaches past its turning points (trim_to_level).
constexpr double kTrimDecay = 25.0;

// Two doubles in the lanes of one vector: the same operation on each lane
// as on a double, two at once where a loop's points are independent.
using Pair = double __attribute__((vector_size(2 * sizeof(double))));

template <class T>
T load(const double* from) {
  T values;
  std::memcpy(&values, from, sizeof values);
  return values;
}

template <class T>
void store(double* to, const T& values) {
  std::memcpy(to, &values, sizeof values);
}

// Both lanes' square roots, in one instruction where there is one.
Pair square_roots(Pair x) {
#if defined(__SSE2__)
  return Pair(_mm_sqrt_pd(__m128d(x)));
#else
  return Pair{std::sqrt(x[0]), std::sqrt(x[1])};
#endif
}

// body<T>(i) at the points from .. to (inclusive), two at a time
// (T = Pair) and the last one alone (T = double).
template <class Body>
void two_at_a_time(std::size_t from, std::size_t to, Body&& body) {
  std::size_t i = from;
  for (; i + 1 <= to; i += 2) body.template operator()<Pair>(i);
  for (; i <= to; ++i) body.template operator()<double>(i);
}

// sum += each term, in the order of the points.
inline void add_in_order(double& sum, double term) { sum += term; }
inline void add_in_order(double& sum, Pair terms) {
  sum += terms[0];
  sum += terms[1];
}

// A problem's grid or a part of it, without a copy of its potential.
struct Grid {
  const double* v = nullptr;
  std::size_t n = 0;
  double first_bohr = 0.0, step_bohr = 0.0, mass_me = 0.0;
  GridEnd inner = GridEnd::hard_wall, outer = GridEnd::hard_wall;
};

Grid grid_of(const RadialProblem& problem) {
  return {problem.potential_hartree.data(), problem.potential_hartree.size(), problem.first_bohr, problem.step_bohr,
          problem.mass_me, problem.inner, problem.outer};
}


// The decaying root of lambda^2 - a lambda + 1 = 0, the ratio of successive
// values where V is constant; 1 at and above that constant potential.
double continuation_ratio(double a) {
  if (!(a > 2.0)) return 1.0;
  return 2.0 / (a + std::sqrt((a - 2.0) * (a + 2.0)));
}

// The row of an end point at a level continuation. The flat potential past
// the end is solved exactly (z_(end+1) = lambda z_end, folded into the row).
// At the end point V has a kink: psi''' jumps by (jump of g') psi there, and
// Numerov's row errs by h^3 (jump of g') psi / 12, which is put back, so the
// row's diagonal is a + h^3 (jump of g') w / 12 - lambda. The slope of V
// inside is the one-sided second-order difference.
struct ContinuedEnd {
  double ratio = 0.0, diagonal = 0.0;
};

ContinuedEnd continued_end(const Grid& grid, double energy, bool outer) {
  const double* v = grid.v;
  const std::size_t n = grid.n;
  const double h = grid.step_bohr, two_m = 2.0 * grid.mass_me;
  const std::size_t i = outer ? n - 1 : 0;
  const double g = two_m * (v[i] - energy);
  const double w = 1.0 / (1.0 - h * h * g / 12.0);
  const double a = 2.0 + h * h * g * w;
  const double slope = outer ? (3.0 * v[n - 1] - 4.0 * v[n - 2] + v[n - 3]) / (2.0 * h)
                             : (-3.0 * v[0] + 4.0 * v[1] - v[2]) / (2.0 * h);
  const double jump = outer ? -two_m * slope : two_m * slope;  // g' right of the point less g' left of it
  ContinuedEnd end;
  end.ratio = continuation_ratio(a);
  end.diagonal = a + h * h * h * jump * w / 12.0 - end.ratio;
  return end;
}

// trimmed_to on a grid, as a view into it.
struct TrimmedGrid {
  Grid grid;
  std::size_t offset = 0;
};

std::optional<TrimmedGrid> trimmed_grid(const Grid& whole, double energy, double decay) {
  const double* v = whole.v;
  const std::size_t n = whole.n;
  // The classically allowed stretch, then outward until the decay is reached.
  std::size_t first_allowed = 0;
  while (first_allowed < n && !(v[first_allowed] < energy)) ++first_allowed;
  std::size_t last_allowed = n;
  while (last_allowed > first_allowed && !(v[last_allowed - 1] < energy)) --last_allowed;
  if (first_allowed >= n) return std::nullopt;
  --last_allowed;
  const double two_m = 2.0 * whole.mass_me, h = whole.step_bohr;
  const auto kappa = [&](std::size_t i) { return v[i] > energy ? std::sqrt(two_m * (v[i] - energy)) * h : 0.0; };
  // The next two points' kappa at once (sqrt(+0) h is the +0 of an allowed
  // point), added one by one as the decay is reached.
  const auto kappas = [&](std::size_t i, std::size_t j) {
    const Pair here = {v[i], v[j]};
    const Pair square = here > energy ? two_m * (here - energy) : Pair{0.0, 0.0};
    return square_roots(square) * h;
  };
  std::size_t b = last_allowed;
  double decayed = 0.0;
  while (b + 2 < n && decayed < decay) {
    const Pair next = kappas(b + 1, b + 2);
    decayed += next[0];
    ++b;
    if (!(decayed < decay)) break;
    decayed += next[1];
    ++b;
  }
  for (; b + 1 < n && decayed < decay; ++b) decayed += kappa(b + 1);
  std::size_t a = first_allowed;
  decayed = 0.0;
  while (a > 1 && decayed < decay) {
    const Pair next = kappas(a - 1, a - 2);
    decayed += next[0];
    --a;
    if (!(decayed < decay)) break;
    decayed += next[1];
    --a;
  }
  for (; a > 0 && decayed < decay; --a) decayed += kappa(a - 1);
  if (b - a < 8 || (a == 0 && b == n - 1)) return std::nullopt;
  TrimmedGrid out;
  out.offset = a;
  out.grid = whole;
  out.grid.v = v + a;
  out.grid.n = b - a + 1;
  out.grid.first_bohr = whole.first_bohr + static_cast<double>(a) * h;
  out.grid.inner = a > 0 ? GridEnd::hard_wall : whole.inner;
  out.grid.outer = b + 1 < n ? GridEnd::hard_wall : whole.outer;
  return out;
}

// The grid a solution at a level's energy runs on: the part the level
// lives on when the problem asks for it and one is cut, else the whole.
TrimmedGrid working_grid(const RadialProblem& problem, double energy) {
  const Grid whole = grid_of(problem);
  if (problem.trim_to_level) {
    if (const auto part = trimmed_grid(whole, energy, kTrimDecay)) return *part;
  }
  return {whole, 0};
}

// The recurrence at one energy (SolverWorkspace::Rows): the diagonal a_i
// (the continuation folded into the end rows), w_i with psi_i = w_i z_i,
// and the rows of the unknowns (the end points are unknowns only at a
// level continuation).
using Recurrence = SolverWorkspace::Rows;

// The frame of the recurrence at energy in rec, reusing its storage: its
// unknowns' rows and the continuations' ratios and end rows. The rows'
// values come from fill_rows.
void frame_recurrence(const Grid& grid, double energy, Recurrence& rec) {
  const std::size_t n = grid.n;
  rec.diagonal.hold(n);
  rec.weight.hold(n);
  rec.n = n;
  rec.first = grid.inner == GridEnd::hard_wall ? 1 : 0;
  rec.last = grid.outer == GridEnd::hard_wall ? n - 2 : n - 1;
  rec.inner_ratio = rec.outer_ratio = 0.0;
  if (grid.inner == GridEnd::level_continuation) {
    const ContinuedEnd end = continued_end(grid, energy, false);
    rec.inner_ratio = end.ratio;
    rec.inner_diagonal = end.diagonal;
  }
  if (grid.outer == GridEnd::level_continuation) {
    const ContinuedEnd end = continued_end(grid, energy, true);
    rec.outer_ratio = end.ratio;
    rec.outer_diagonal = end.diagonal;
  }
}

// a_i and w_i of the points from .. to - 1, a level continuation's end row
// folded in.
void fill_rows(const Grid& grid, double energy, Recurrence& rec, std::size_t from, std::size_t to) {
  const double h2 = grid.step_bohr * grid.step_bohr, two_m = 2.0 * grid.mass_me;
  double* diagonal = rec.diagonal.data();
  double* weight = rec.weight.data();
  // Two points at a time: both points' divisions, which the fill waits on, at once.
  std::size_t i = from;
  for (; i + 2 <= to; i += 2) {
    const Pair g = two_m * (load<Pair>(grid.v + i) - energy);
    const Pair w = 1.0 / (1.0 - h2 * g / 12.0);
    store(weight + i, w);
    store(diagonal + i, 2.0 + h2 * g * w);
  }
  for (; i < to; ++i) {
    const double g = two_m * (grid.v[i] - energy);
    const double w = 1.0 / (1.0 - h2 * g / 12.0);
    weight[i] = w;
    diagonal[i] = 2.0 + h2 * g * w;
  }
  if (from == 0 && grid.inner == GridEnd::level_continuation) diagonal[0] = rec.inner_diagonal;
  if (to == grid.n && grid.outer == GridEnd::level_continuation) diagonal[grid.n - 1] = rec.outer_diagonal;
}

// The whole recurrence at energy in rec.
void fill_recurrence(const Grid& grid, double energy, Recurrence& rec) {
  frame_recurrence(grid, energy, rec);
  fill_rows(grid, energy, rec, 0, grid.n);
}

// The matching point: the outermost classically allowed point, away from
// the ends; where none is allowed, the bottom of the well.
std::size_t matching_point(const Grid& grid, const Recurrence& rec, double energy) {
  const double* v = grid.v;
  const std::size_t lo = rec.first + 1, hi = rec.last - 1;
  for (std::size_t i = hi + 1; i-- > lo;) {
    if (v[i] < energy) return i;
  }
  return static_cast<std::size_t>(std::min_element(v + lo, v + hi + 1) - v);
}

// The solution z of every row but the matching row m, from the outward
// recurrence up to m and the inward one down to m, both scaled to z_m = 1
// (z holds at least rec.n values; only the unknowns' are set), with
// sum psi_i^2 over the unknowns and the geometric tail past a level
// continuation, psi_(end+k) = lambda^k psi_end.
struct Matched {
  double mismatch = 0.0;  // z_out(m+1) - z_in(m+1): the residual of row m
  double norm_sum = 0.0;
};

// rec's rows (framed by frame_recurrence) are filled as the walks reach
// them, a few points ahead of each, so that the fill's divisions run while
// the walks wait on their own steps: afterwards rec holds the unknowns' rows.
constexpr std::size_t kFillAhead = 16;

Matched matched_solution(const Grid& grid, double energy, Recurrence& rec, std::size_t m, Scratch& z_storage) {
  const double* a = rec.diagonal.data();
  double* z = z_storage.hold(rec.n);
  // Outward: z_first = 1, the value before it 0 (a wall) or folded into the
  // row, up to m; its value past m apart.
  double before = 0.0, outward_current = 1.0, outward_past_m = 0.0;
  z[rec.first] = outward_current;
  const auto outward = [&](std::size_t i) {
    double next = a[i] * outward_current - before;
    if (std::abs(next) > kRescaleAbove) {
      for (std::size_t j = rec.first; j <= i; ++j) z[j] /= kRescaleAbove;
      next /= kRescaleAbove;
      outward_current /= kRescaleAbove;
    }
    if (i < m) {
      z[i + 1] = next;
    } else {
      outward_past_m = next;
    }
    before = outward_current;
    outward_current = next;
  };
  // Inward: z_last = 1, down to m, into z above m; its value at m apart.
  double after = 0.0, inward_current = 1.0, inward_at_m = 1.0;
  z[rec.last] = inward_current;
  const auto inward = [&](std::size_t i) {
    double next = a[i] * inward_current - after;
    if (std::abs(next) > kRescaleAbove) {
      for (std::size_t j = i; j <= rec.last; ++j) z[j] /= kRescaleAbove;
      next /= kRescaleAbove;
      inward_current /= kRescaleAbove;
    }
    if (i - 1 > m) {
      z[i - 1] = next;
    } else {
      inward_at_m = next;
    }
    after = inward_current;
    inward_current = next;
  };
  // The two recurrences are independent chains, each bound by the latency of
  // its own steps: walked side by side they overlap.
  // Each walks its steps in blocks, each block's rows filled just before it.
  const std::size_t outward_steps = m - rec.first + 1, inward_steps = rec.last - m;
  const auto fill_outward = [&](std::size_t t, std::size_t end) {
    fill_rows(grid, energy, rec, rec.first + t, rec.first + end);
  };
  const auto fill_inward = [&](std::size_t t, std::size_t end) {
    fill_rows(grid, energy, rec, rec.last + 1 - end, rec.last + 1 - t);
  };
  const std::size_t both = std::min(outward_steps, inward_steps);
  std::size_t t = 0;
  while (t < both) {
    const std::size_t end = std::min(t + kFillAhead, both);
    fill_outward(t, end);
    fill_inward(t, end);
    for (; t < end; ++t) {
      outward(rec.first + t);
      inward(rec.last - t);
    }
  }
  for (std::size_t u = t; u < outward_steps;) {
    const std::size_t end = std::min(u + kFillAhead, outward_steps);
    fill_outward(u, end);
    for (; u < end; ++u) outward(rec.first + u);
  }
  for (std::size_t u = t; u < inward_steps;) {
    const std::size_t end = std::min(u + kFillAhead, inward_steps);
    fill_inward(u, end);
    for (; u < end; ++u) inward(rec.last - u);
  }
  // Each side scaled to z_m = 1, its psi^2 summed in the same pass (two
  // points' products at a time, the sum in order).
  const double* weight = rec.weight.data();
  double sum = 0.0;
  const auto scale_and_sum = [&](std::size_t from, std::size_t to, double factor) {
    std::size_t i = from;
    for (; i + 1 <= to; i += 2) {
      const Pair scaled = load<Pair>(z + i) * factor;
      store(z + i, scaled);
      const Pair psi = load<Pair>(weight + i) * scaled;
      const Pair square = psi * psi;
      sum += square[0];
      sum += square[1];
    }
    for (; i <= to; ++i) {
      z[i] *= factor;
      const double psi = weight[i] * z[i];
      sum += psi * psi;
    }
  };
  const double to_unit_at_m = 1.0 / z[m];
  const double outward_after_m = outward_past_m * to_unit_at_m;
  scale_and_sum(rec.first, m, to_unit_at_m);
  scale_and_sum(m + 1, rec.last, 1.0 / inward_at_m);
  const auto tail = [&](std::size_t i, double ratio) {
    const double psi = weight[i] * z[i];
    return ratio == 0.0 || ratio >= 1.0 ? 0.0 : psi * psi * ratio * ratio / (1.0 - ratio * ratio);
  };
  return {outward_after_m - z[m + 1], sum + tail(rec.first, rec.inner_ratio) + tail(rec.last, rec.outer_ratio)};
}

// Cooley's correction at energy: the Newton step on the residual of the
// matching row, dE = D / (2 m h^2 sum psi^2) with z_m = 1.
double cooley_correction(const Grid& grid, double energy, SolverWorkspace& work) {
  frame_recurrence(grid, energy, work.recurrence);
  const std::size_t m = matching_point(grid, work.recurrence, energy);
  const Matched matched = matched_solution(grid, energy, work.recurrence, m, work.z);
  const double h2 = grid.step_bohr * grid.step_bohr;
  return matched.mismatch / (2.0 * grid.mass_me * h2 * matched.norm_sum);
}

// A correction this small leaves an error of about its square over the
// level spacing: far below 1e-14 hartree.
double tolerance_at(double energy) { return 1e-12 * std::max(1.0, std::abs(energy)); }

// The sign changes of the matched solution: v for level v, the discrete
// form of the node theorem (an eigenvector of a tridiagonal matrix with
// negative off-diagonals changes sign once per level below it).
int nodes(const Recurrence& rec, const double* z) {
  // Without a zero among the unknowns (the rule: a zero needs an underflow)
  // the changes between neighbours, two at a time; else one by one,
  // skipping the zeros.
  using Mask = long long __attribute__((vector_size(2 * sizeof(long long))));
  Mask changes = {0, 0}, zeros = {0, 0};
  std::size_t i = rec.first + 1;
  for (; i + 2 <= rec.last + 1; i += 2) {
    const Pair here = load<Pair>(z + i), before = load<Pair>(z + i - 1);
    changes -= (here < 0.0) ^ (before < 0.0);  // -1 where the signs differ
    zeros |= here == 0.0;
  }
  bool zero = z[rec.first] == 0.0 || zeros[0] != 0 || zeros[1] != 0;
  long long neighbours = changes[0] + changes[1];
  for (; i <= rec.last; ++i) {
    zero = zero || z[i] == 0.0;
    neighbours += (z[i] < 0.0) != (z[i - 1] < 0.0);
  }
  if (!zero) return static_cast<int>(neighbours);
  int count = 0;
  bool seen = false, last_negative = false;  // of the last nonzero value
  for (std::size_t i = rec.first; i <= rec.last; ++i) {
    if (z[i] == 0.0) continue;
    const bool negative = z[i] < 0.0;
    count += seen && negative != last_negative;
    seen = true;
    last_negative = negative;
  }
  return count;
}

// Level v by Cooley's corrections from a guess, without a bracket: empty
// unless they converge inside (energy_low, energy_high) to a solution with
// v nodes. The corrections shrink quadratically, c(k+1) ~ c(k)^2 / c(k-1)
// in size, so the search stops once the next one would be below a tenth of
// the tolerance, without computing it.
std::optional<double> level_from_guess(const Grid& grid, int v, double energy_low, double energy_high, double guess,
                                       SolverWorkspace& work) {
  constexpr int kSteps = 8;
  double energy = guess, previous = 0.0;
  for (int step = 0; step < kSteps; ++step) {
    if (!(energy > energy_low && energy < energy_high)) return std::nullopt;
    const double correction = cooley_correction(grid, energy, work);
    if (!std::isfinite(correction)) return std::nullopt;
    const double size = std::abs(correction), tolerance = tolerance_at(energy + correction);
    const bool quadratic = step > 0 && size < 0.01 * previous;
    const bool converged = size <= tolerance || (quadratic && size * (size / previous) * (size / previous) <= 0.1 * tolerance);
    energy += correction;
    previous = size;
    if (!converged) continue;
    if (!(energy > energy_low && energy < energy_high) || nodes(work.recurrence, work.z.data()) != v) return std::nullopt;
    return energy;
  }
  return std::nullopt;
}

int levels_below(const Grid& grid, double energy) {
  // The pivots of the Sturm count on the fly: this runs many times a level.
  const double* v = grid.v;
  const std::size_t n = grid.n;
  const double h2 = grid.step_bohr * grid.step_bohr, two_m = 2.0 * grid.mass_me;
  const auto diagonal = [&](std::size_t i) {
    const double g = two_m * (v[i] - energy);
    return 2.0 + h2 * g / (1.0 - h2 * g / 12.0);
  };
  const std::size_t first = grid.inner == GridEnd::hard_wall ? 1 : 0;
  const std::size_t last = grid.outer == GridEnd::hard_wall ? n - 2 : n - 1;
  int count = 0;
  double pivot = 1.0;
  const auto counted = [&](double p) {
    pivot = p == 0.0 ? -1e-300 : p;  // a zero pivot counts as the level reached
    count += pivot < 0.0;
  };
  // The first row, the rows between (two diagonals at a time) and a level
  // continuation's last row.
  counted(first == 0 ? continued_end(grid, energy, false).diagonal : diagonal(first));
  std::size_t i = first + 1;
  for (; i + 2 <= n - 1; i += 2) {
    const Pair g = two_m * (load<Pair>(v + i) - energy);
    const Pair a = 2.0 + h2 * g / (1.0 - h2 * g / 12.0);
    counted(a[0] - 1.0 / pivot);
    counted(a[1] - 1.0 / pivot);
  }
  for (; i < n - 1; ++i) counted(diagonal(i) - 1.0 / pivot);
  if (last == n - 1) counted(continued_end(grid, energy, true).diagonal - 1.0 / pivot);
  return count;
}

std::optional<double> bracketed_level(const Grid& grid, int v, double energy_low, double energy_high,
                                      std::optional<double> guess, SolverWorkspace& work) {
  double lo = energy_low, hi = energy_high;
  if (!(lo < hi)) return std::nullopt;
  if (guess) {
    if (const auto found = level_from_guess(grid, v, lo, hi, *guess, work)) return found;
  }
  int below_lo = levels_below(grid, lo), below_hi = levels_below(grid, hi);
  if (below_lo > v || below_hi <= v) return std::nullopt;
  // Bisection on the count until level v is alone in the bracket.
  for (int step = 0; step < 200 && !(below_lo == v && below_hi == v + 1); ++step) {
    const double mid = 0.5 * (lo + hi);
    if (mid <= lo || mid >= hi) break;
    const int below_mid = levels_below(grid, mid);
    if (below_mid <= v) {
      lo = mid;
      below_lo = below_mid;
    } else {
      hi = mid;
      below_hi = below_mid;
    }
  }
  // Cooley's correction, kept inside the bracket. Inside it the only root
  // of the mismatch is level v, so a correction below the tolerance is the
  // level. While the corrections shrink quadratically the steps are taken as
  // they come; otherwise the count at the new energy moves the bracket.
  double energy = 0.5 * (lo + hi);
  double previous = hi - lo;
  for (int step = 0; step < 100; ++step) {
    const double tolerance = tolerance_at(energy);
    const double correction = cooley_correction(grid, energy, work);
    if (std::abs(correction) <= tolerance) return energy + correction;
    double next = energy + correction;
    const bool inside = next > lo && next < hi;
    const bool converging = inside && std::abs(correction) < 0.1 * std::abs(previous);
    if (!inside) next = 0.5 * (lo + hi);
    if (!converging) (levels_below(grid, next) <= v ? lo : hi) = next;
    if (hi - lo <= tolerance) return 0.5 * (lo + hi);
    previous = correction;
    energy = next;
  }
  return energy;
}

// The normalised wavefunction on the grid at a converged level's energy,
// into psi[0 .. grid.n) (zero outside the unknowns), leaving the recurrence
// at that energy in work (its unknowns' rows).
void wavefunction_on(const Grid& grid, double energy, SolverWorkspace& work, double* psi) {
  Recurrence& rec = work.recurrence;
  frame_recurrence(grid, energy, rec);
  const std::size_t m = matching_point(grid, rec, energy);
  const Matched matched = matched_solution(grid, energy, rec, m, work.z);
  const double scale = 1.0 / std::sqrt(matched.norm_sum * grid.step_bohr);
  const double* z = work.z.data();
  const double* weight = rec.weight.data();
  std::fill(psi, psi + rec.first, 0.0);
  std::size_t i = rec.first;
  for (; i + 1 <= rec.last; i += 2) store(psi + i, load<Pair>(weight + i) * load<Pair>(z + i) * scale);
  for (; i <= rec.last; ++i) psi[i] = weight[i] * z[i] * scale;
  std::fill(psi + rec.last + 1, psi + grid.n, 0.0);
}

// B_i = 1 / (2 m r_i^2), r_i = first + i h, at the points from .. to - 1
// (into b[i - from] when b is given), and sum psi_i^2 B_i h over them in
// their order (psi[i - from]); two points' divisions at a time.
double centrifugal_sum(double first, double h, double m, std::size_t from, std::size_t to, const double* psi,
                       double* b) {
  double sum = 0.0;
  std::size_t i = from;
  for (; i + 2 <= to; i += 2) {
    const Pair r = first + Pair{static_cast<double>(i), static_cast<double>(i + 1)} * h;
    const Pair b_i = 1.0 / (2.0 * m * r * r);
    if (b) store(b + (i - from), b_i);
    const Pair psi_i = load<Pair>(psi + (i - from));
    const Pair term = psi_i * psi_i * b_i * h;
    sum += term[0];
    sum += term[1];
  }
  for (; i < to; ++i) {
    const double r = first + static_cast<double>(i) * h;
    const double b_i = 1.0 / (2.0 * m * r * r);
    if (b) b[i - from] = b_i;
    sum += psi[i - from] * psi[i - from] * b_i * h;
  }
  return sum;
}

// mean_centrifugal of a wavefunction given at the points from .. to - 1
// (psi[i - from]) and zero elsewhere. The zeros' terms are +0, which leave
// every partial sum as it was, so the sum runs over from .. to - 1 alone.
double mean_centrifugal_of(const RadialProblem& problem, double energy, const double* psi, std::size_t from,
                           std::size_t to) {
  const std::size_t n = problem.potential_hartree.size();
  const double h = problem.step_bohr, m = problem.mass_me;
  double bv = centrifugal_sum(problem.first_bohr, h, m, from, to, psi, nullptr);
  const Grid grid = grid_of(problem);
  const auto tail = [&](std::size_t i, bool outer) {
    const double ratio = continued_end(grid, energy, outer).ratio;
    const double psi_i = i >= from && i < to ? psi[i - from] : 0.0;
    const double r = problem.first_bohr + static_cast<double>(i) * h;
    return ratio >= 1.0 ? 0.0 : psi_i * psi_i * ratio * ratio / (1.0 - ratio * ratio) * (1.0 / (2.0 * m * r * r)) * h;
  };
  if (problem.inner == GridEnd::level_continuation) bv += tail(0, false);
  if (problem.outer == GridEnd::level_continuation) bv += tail(n - 1, true);
  return bv;
}

// The first pass of order k of Hutson's chain over the rows lo .. hi, its
// sums over the orders below unrolled where k is fixed (Fixed = k; 0 for
// any k): at each point s_k without its E_k part (t_j s_(k-j), j < k) into
// s, the coupling s_k z_0 + sum_(j=1..k-1) s_j z_(k-j), and their sum
// weighted by 12 w z_0 (the solvability condition's numerator), each sum in
// the order of its terms. Order j of s and z is at j n + i.
struct OrderRows {
  std::size_t lo = 0, hi = 0, n = 0;
  double q = 0.0;
  double *s = nullptr, *coupling = nullptr;
  const double *z = nullptr, *w = nullptr, *b = nullptr, *q_b_less_bv = nullptr, *twelve_w_z0 = nullptr;
  const double* q_e = nullptr;  // q E_j at j - 1
};

// One point (T = double) or two (T = Pair) of the pass, numerator added to
// point by point.
template <std::size_t Fixed, class T>
void order_point(std::size_t k, const OrderRows& rows, std::size_t i, double& numerator) {
  if constexpr (Fixed != 0) k = Fixed;
  const std::size_t n = rows.n;
  const double* s = rows.s;
  const double* z = rows.z + i;
  T known = k == 1 ? rows.q * load<T>(rows.b + i) : load<T>(rows.q_b_less_bv + i) * load<T>(s + (k - 1) * n + i);
#pragma GCC unroll 8
  for (std::size_t j = 2; j < k; ++j) known -= rows.q_e[j - 1] * load<T>(s + (k - j) * n + i);
  known *= load<T>(rows.w + i);
  store(rows.s + k * n + i, known);
  T sum = known * load<T>(z);
#pragma GCC unroll 8
  for (std::size_t j = 1; j < k; ++j) sum += load<T>(s + j * n + i) * load<T>(z + (k - j) * n);
  store(rows.coupling + i, sum);
  const T term = load<T>(rows.twelve_w_z0 + i) * sum;
  if constexpr (std::is_same_v<T, double>) {
    numerator += term;
  } else {
    numerator += term[0];
    numerator += term[1];
  }
}

template <std::size_t Fixed>
double order_pass(std::size_t k, const OrderRows& rows) {
  double numerator = 0.0;
  std::size_t i = rows.lo;
  for (; i + 1 <= rows.hi; i += 2) order_point<Fixed, Pair>(k, rows, i, numerator);
  for (; i <= rows.hi; ++i) order_point<Fixed, double>(k, rows, i, numerator);
  return numerator;
}

double order_pass_of(std::size_t k, const OrderRows& rows) {
  switch (k) {
    case 1: return order_pass<1>(k, rows);
    case 2: return order_pass<2>(k, rows);
    case 3: return order_pass<3>(k, rows);
    case 4: return order_pass<4>(k, rows);
    case 5: return order_pass<5>(k, rows);
    case 6: return order_pass<6>(k, rows);
    case 7: return order_pass<7>(k, rows);
    case 8: return order_pass<8>(k, rows);
    default: return order_pass<0>(k, rows);
  }
}

// Hutson's chain on a grid with hard walls at both ends, from the
// recurrence at the level's energy and its normalised wavefunction
// psi[0 .. grid.n). dBv/dV_i goes to bv_sensitivity[0 .. grid.n) when
// orders >= 2.
void centrifugal_on(const Grid& grid, const Recurrence& rec, const double* psi, int orders,
                    CentrifugalWorkspace& work, std::vector<double>& hartree, double* bv_sensitivity) {
  assert(grid.inner == GridEnd::hard_wall && grid.outer == GridEnd::hard_wall);
  assert(grid.first_bohr > 0.0);
  const std::size_t n = grid.n;
  const double h = grid.step_bohr, m = grid.mass_me;
  double* b = work.b.hold(n);
  const double bv = centrifugal_sum(grid.first_bohr, h, m, 0, n, psi, b);
  hartree.assign(std::size_t(orders), 0.0);
  hartree[0] = bv;
  if (orders == 1) return;  // Bv alone: no equation to solve, no sensitivity
  // The rows -z_(i-1) + a_i(x) z_i - z_(i+1) = 0, a_i = -10 + 12 / (1 - u_i),
  // u_i = (m h^2 / 6) (V_i + x b_i - E(x)), as power series in x: with
  // c_i = 1 - u_i(0) = 1 / w_i and t_i(x) = (u_i(x) - u_i(0)) / c_i,
  // a_i(x) - a_i(0) = 12 w_i (s_i(x) - 1), s_i = 1 / (1 - t_i). Order k of
  // M(x) z(x) = 0 is M_0 z_k = -sum_(j=1..k) diag(a_j) z_(k-j), solvable
  // when z_0 is orthogonal to its right side, which gives E_k (it enters
  // a_k linearly). z(x) is fixed only up to a factor that is a series in x,
  // so each z_k is pinned to 0 where psi0 is largest and that row dropped:
  // two regular systems, one each side, factored once for every order.
  const double* w = rec.weight.data();
  const double q = m * h * h / 6.0;
  const std::size_t lo = rec.first, hi = rec.last, k_max = std::size_t(orders), width = k_max + 1;
  std::size_t pin = lo;
  double largest = std::abs(psi[lo]);
  for (std::size_t i = lo; i <= hi; ++i) {
    const double size = std::abs(psi[i]);
    if (size > largest) {
      pin = i;
      largest = size;
    }
  }
  // The series s and z of orders 0 .. k_max, order by order (t_k = w q
  // (b delta_k1 - E_k) and a_k = 12 w s_k from them). Only the rows
  // lo .. hi are read, each order after it is written.
  double* s = work.s.hold(n * width);
  double* z = work.z.hold(n * width);
  const auto at = [n](std::size_t i, std::size_t k) { return k * n + i; };
  // What every order uses at a point, formed once: 12 w_i, 12 w_i z0_i and
  // q (b_i - Bv), each the same operations as when formed afresh.
  double* twelve_w = work.twelve_w.hold(n);
  double* twelve_w_z0 = work.twelve_w_z0.hold(n);
  double* q_b_less_bv = work.q_b_less_bv.hold(n);
  double denominator = 0.0;
  two_at_a_time(lo, hi, [&]<class T>(std::size_t i) {
    const T psi_i = load<T>(psi + i), z0 = psi_i / load<T>(w + i), twelve_w_i = 12.0 * load<T>(w + i);
    store(z + at(i, 0), z0);
    store(s + at(i, 0), T{} + 1.0);
    store(twelve_w + i, twelve_w_i);
    store(twelve_w_z0 + i, twelve_w_i * z0);
    store(q_b_less_bv + i, q * (load<T>(b + i) - bv));
    add_in_order(denominator, psi_i * psi_i);
  });
  denominator *= 12.0 * q;
  // The inverse pivots of Thomas's elimination of M_0 from lo up to the pin
  // and from the row after it up to hi (a zero pivot nudged, as in the
  // Sturm count).
  double* inverse_pivot = work.inverse_pivot.hold(n);
  const double* diagonal = rec.diagonal.data();
  // The two sides are independent chains, each bound by the latency of its
  // own steps: walked side by side they overlap.
  const std::size_t below_pin = pin - lo, above_pin = hi - pin, both = std::min(below_pin, above_pin);
  const auto eliminate = [&](std::size_t i, double inverse) {
    const double p = diagonal[i] - inverse;
    inverse = 1.0 / (p == 0.0 ? 1e-300 : p);
    inverse_pivot[i] = inverse;
    return inverse;
  };
  double left = 0.0, right = 0.0;
  for (std::size_t t = 0; t < both; ++t) {
    left = eliminate(lo + t, left);
    right = eliminate(pin + 1 + t, right);
  }
  for (std::size_t t = both; t < below_pin; ++t) left = eliminate(lo + t, left);
  for (std::size_t t = both; t < above_pin; ++t) right = eliminate(pin + 1 + t, right);
  double* rhs = work.rhs.hold(n);
  double* coupling = work.coupling.hold(n);
  std::vector<double>& e = hartree;
  // q E_j, formed once an order instead of at every point (the same products).
  std::vector<double> q_e(k_max, 0.0);
  OrderRows rows;
  rows.lo = lo;
  rows.hi = hi;
  rows.n = n;
  rows.q = q;
  rows.s = s;
  rows.coupling = coupling;
  rows.z = z;
  rows.w = w;
  rows.b = b;
  rows.q_b_less_bv = q_b_less_bv;
  rows.twelve_w_z0 = twelve_w_z0;
  rows.q_e = q_e.data();
  for (std::size_t k = 1; k <= k_max; ++k) {
    // s_k without the E_k part, and the solvability condition for E_k:
    // z_0 . (12 w s_k z_0 + sum_(j<k) a_j z_(k-j)) = 0.
    const double numerator = order_pass_of(k, rows);
    const double ek = k == 1 ? bv : numerator / denominator;
    e[k - 1] = ek;
    const double q_ek = q * ek;
    q_e[k - 1] = q_ek;
    if (k == k_max) break;  // s_k's E_k part would be read by no later order
    // M_0 z_k = -sum_(j=1..k) a_j z_(k-j) (the coupling less E_k's part):
    // forward, then back, on each side of the pin, side by side; s_k gets
    // its E_k part on the forward walk.
    s[at(pin, k)] -= q_ek * w[pin];
    const auto forward = [&](std::size_t i, double carried) {
      const double q_ek_w = q_ek * w[i];
      s[at(i, k)] -= q_ek_w;
      const double sum = coupling[i] - q_ek_w * z[at(i, 0)];
      carried = (carried - twelve_w[i] * sum) * inverse_pivot[i];
      rhs[i] = carried;
      return carried;
    };
    const auto back = [&](std::size_t i, double after) {
      after = rhs[i] + after * inverse_pivot[i];
      z[at(i, k)] = after;
      return after;
    };
    left = right = 0.0;
    for (std::size_t t = 0; t < both; ++t) {
      left = forward(lo + t, left);
      right = forward(pin + 1 + t, right);
    }
    for (std::size_t t = both; t < below_pin; ++t) left = forward(lo + t, left);
    for (std::size_t t = both; t < above_pin; ++t) right = forward(pin + 1 + t, right);
    left = right = 0.0;
    for (std::size_t t = 0; t < both; ++t) {
      right = back(hi - t, right);
      left = back(pin - 1 - t, left);
    }
    for (std::size_t t = both; t < above_pin; ++t) right = back(hi - t, right);
    for (std::size_t t = both; t < below_pin; ++t) left = back(pin - 1 - t, left);
    z[at(pin, k)] = 0.0;
  }
  // psi(x) = w(x) z(x) with w_i(x) = w_i s_i(x): psi1 = w (z_1 + s_1 z_0),
  // orthogonalised to psi0 (normalised to sum psi0^2 h = 1). psi1 is held
  // where its sensitivity goes until that replaces it.
  std::fill(bv_sensitivity, bv_sensitivity + lo, 0.0);
  std::fill(bv_sensitivity + hi + 1, bv_sensitivity + n, 0.0);
  double overlap = 0.0;
  two_at_a_time(lo, hi, [&]<class T>(std::size_t i) {
    const T psi1 = load<T>(w + i) * (load<T>(z + at(i, 1)) + load<T>(s + at(i, 1)) * load<T>(z + at(i, 0)));
    store(bv_sensitivity + i, psi1);
    add_in_order(overlap, load<T>(psi + i) * psi1 * h);
  });
  two_at_a_time(lo, hi, [&]<class T>(std::size_t i) {
    const T psi_i = load<T>(psi + i);
    store(bv_sensitivity + i, 2.0 * h * psi_i * (load<T>(bv_sensitivity + i) - overlap * psi_i));
  });
}

// The constants of a level whose wavefunction psi (whole grid) and the
// recurrence at its energy on part (work.recurrence) are at hand.
CentrifugalConstants constants_of(const RadialProblem& problem, const TrimmedGrid& part, const Recurrence& rec,
                                  const std::vector<double>& psi, int orders, CentrifugalWorkspace& work) {
  CentrifugalConstants out;
  double* sensitivity = nullptr;
  if (orders > 1) {
    out.bv_sensitivity.assign(problem.potential_hartree.size(), 0.0);
    sensitivity = out.bv_sensitivity.data() + part.offset;
    out.sensitive_from = part.offset + rec.first;
    out.sensitive_to = part.offset + rec.last + 1;
  }
  centrifugal_on(part.grid, rec, psi.data() + part.offset, orders, work, out.hartree, sensitivity);
  return out;
}

}  // namespace

double* Scratch::hold(std::size_t n) {
  if (size_ < n) {
    // Room to grow by half again: a curve's levels widen one by one.
    const std::size_t size = n + n / 2;
    values_ = std::make_unique_for_overwrite<double[]>(size);
    size_ = size;
  }
  return values_.get();
}

double numerov_step(double mass_me, double kinetic_hartree) {
  // The error grows as E (h k)^4: deeper wells get a finer step, so that it
  // stays below about 3e-5 cm-1 in absolute terms.
  const double deep = std::min(1.0, std::sqrt(std::sqrt(kDeepWellHartree / kinetic_hartree)));
  return kStepTimesMomentum * deep / std::sqrt(2.0 * mass_me * kinetic_hartree);
}

bool numerov_step_is_valid(const RadialProblem& problem, double energy_low) {
  const double h2 = problem.step_bohr * problem.step_bohr;
  for (double v : problem.potential_hartree) {
    if (!(h2 * problem.mass_me * (v - energy_low) / 6.0 < 0.5)) return false;
  }
  return true;
}

int levels_below(const RadialProblem& problem, double energy) { return levels_below(grid_of(problem), energy); }

std::optional<TrimmedProblem> trimmed_to(const RadialProblem& problem, double energy, double decay) {
  const auto part = trimmed_grid(grid_of(problem), energy, decay);
  if (!part) return std::nullopt;
  TrimmedProblem out;
  out.offset = part->offset;
  out.problem.first_bohr = part->grid.first_bohr;
  out.problem.step_bohr = part->grid.step_bohr;
  out.problem.mass_me = part->grid.mass_me;
  out.problem.potential_hartree.assign(part->grid.v, part->grid.v + part->grid.n);
  out.problem.inner = part->grid.inner;
  out.problem.outer = part->grid.outer;
  out.problem.trim_to_level = false;
  return out;
}

std::optional<double> level_energy(const RadialProblem& problem, int v, double energy_low, double energy_high,
                                   std::optional<double> guess, SolverWorkspace& work) {
  assert(problem.potential_hartree.size() >= 4);
  const Grid whole = grid_of(problem);
  if (problem.trim_to_level && guess && *guess > energy_low && *guess < energy_high) {
    // Up to one spacing above the guess (its distance from the bracket's low
    // end), and at least 1e-6 hartree: a bracket's low end may lie just
    // below the level (the hard-wall level above the continued one's).
    const double cap = std::min(energy_high, *guess + std::max(*guess - energy_low, 1e-6));
    if (const auto part = trimmed_grid(whole, cap, kTrimDecay)) {
      if (const auto found = bracketed_level(part->grid, v, energy_low, cap, guess, work)) return found;
    }
  }
  return bracketed_level(whole, v, energy_low, energy_high, guess, work);
}

std::optional<double> level_energy(const RadialProblem& problem, int v, double energy_low, double energy_high,
                                   std::optional<double> guess) {
  SolverWorkspace work;
  return level_energy(problem, v, energy_low, energy_high, guess, work);
}

std::vector<double> level_wavefunction(const RadialProblem& problem, double energy) {
  SolverWorkspace work;
  const TrimmedGrid part = working_grid(problem, energy);
  std::vector<double> psi(problem.potential_hartree.size(), 0.0);
  wavefunction_on(part.grid, energy, work, psi.data() + part.offset);
  return psi;
}

CentrifugalConstants centrifugal_constants(const RadialProblem& problem, double energy,
                                           const std::vector<double>& psi, int orders, CentrifugalWorkspace& work) {
  assert(orders >= 1);
  const TrimmedGrid part = working_grid(problem, energy);
  Recurrence rec;
  fill_recurrence(part.grid, energy, rec);
  return constants_of(problem, part, rec, psi, orders, work);
}

CentrifugalConstants centrifugal_constants(const RadialProblem& problem, double energy,
                                           const std::vector<double>& psi, int orders) {
  CentrifugalWorkspace work;
  return centrifugal_constants(problem, energy, psi, orders, work);
}

CentrifugalConstants level_series(const RadialProblem& problem, double energy, int orders, SolverWorkspace& work,
                                  std::vector<double>& wavefunction) {
  assert(orders >= 1);
  const TrimmedGrid part = working_grid(problem, energy);
  wavefunction.assign(problem.potential_hartree.size(), 0.0);
  wavefunction_on(part.grid, energy, work, wavefunction.data() + part.offset);
  return constants_of(problem, part, work.recurrence, wavefunction, orders, work.centrifugal);
}

double mean_centrifugal(const RadialProblem& problem, double energy, const std::vector<double>& psi) {
  return mean_centrifugal_of(problem, energy, psi.data(), 0, psi.size());
}

double level_mean_centrifugal(const RadialProblem& problem, double energy, SolverWorkspace& work) {
  const TrimmedGrid part = working_grid(problem, energy);
  double* psi = work.psi.hold(part.grid.n);
  wavefunction_on(part.grid, energy, work, psi);
  return mean_centrifugal_of(problem, energy, psi, part.offset, part.offset + part.grid.n);
}

}  // namespace brevon::analysis
