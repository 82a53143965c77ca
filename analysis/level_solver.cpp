#include "analysis/level_solver.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

namespace brevon::analysis {
namespace {

constexpr double kStepTimesMomentum = 0.035;
constexpr double kDeepWellHartree = 0.1;
// Values past this are scaled down during a recurrence, so that a long
// classically forbidden stretch cannot overflow.
constexpr double kRescaleAbove = 1e150;

// The recurrence at one energy: the diagonal a_i and the factor w_i with
// psi_i = w_i z_i, and the rows of the unknowns (the end points are unknowns
// only at a level continuation).
struct Recurrence {
  std::vector<double> diagonal;  // a_i, with the continuation folded into the end rows
  std::vector<double> weight;    // w_i = 1 / (1 - h^2 g_i / 12)
  std::size_t first = 0, last = 0;
  double inner_ratio = 0.0, outer_ratio = 0.0;  // lambda past each end (0 at a hard wall)
};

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

ContinuedEnd continued_end(const RadialProblem& problem, double energy, bool outer) {
  const auto& v = problem.potential_hartree;
  const std::size_t n = v.size();
  const double h = problem.step_bohr, two_m = 2.0 * problem.mass_me;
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

// Fills rec for the energy, reusing its storage.
void fill_recurrence(const RadialProblem& problem, double energy, Recurrence& rec) {
  const std::size_t n = problem.potential_hartree.size();
  const double h2 = problem.step_bohr * problem.step_bohr;
  rec.diagonal.resize(n);
  rec.weight.resize(n);
  rec.inner_ratio = rec.outer_ratio = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double g = 2.0 * problem.mass_me * (problem.potential_hartree[i] - energy);
    const double w = 1.0 / (1.0 - h2 * g / 12.0);
    rec.weight[i] = w;
    rec.diagonal[i] = 2.0 + h2 * g * w;
  }
  rec.first = problem.inner == GridEnd::hard_wall ? 1 : 0;
  rec.last = problem.outer == GridEnd::hard_wall ? n - 2 : n - 1;
  if (problem.inner == GridEnd::level_continuation) {
    const ContinuedEnd end = continued_end(problem, energy, false);
    rec.inner_ratio = end.ratio;
    rec.diagonal[0] = end.diagonal;
  }
  if (problem.outer == GridEnd::level_continuation) {
    const ContinuedEnd end = continued_end(problem, energy, true);
    rec.outer_ratio = end.ratio;
    rec.diagonal[n - 1] = end.diagonal;
  }
}

Recurrence recurrence_at(const RadialProblem& problem, double energy) {
  Recurrence rec;
  fill_recurrence(problem, energy, rec);
  return rec;
}

// The matching point: the outermost classically allowed point, away from
// the ends; where none is allowed, the bottom of the well.
std::size_t matching_point(const RadialProblem& problem, const Recurrence& rec, double energy) {
  const auto& v = problem.potential_hartree;
  const std::size_t lo = rec.first + 1, hi = rec.last - 1;
  for (std::size_t i = hi + 1; i-- > lo;) {
    if (v[i] < energy) return i;
  }
  return static_cast<std::size_t>(std::min_element(v.begin() + lo, v.begin() + hi + 1) - v.begin());
}

// The solution z of every row but the matching row m, from the outward
// recurrence up to m and the inward one down to m, both scaled to z_m = 1
// (z is 0 outside the unknowns). Returns the mismatch z_out(m+1) - z_in(m+1):
// the residual of row m.
double matched_solution(const Recurrence& rec, std::size_t m, std::vector<double>& z) {
  const auto& a = rec.diagonal;
  z.resize(a.size());
  std::fill(z.begin(), z.begin() + std::ptrdiff_t(rec.first), 0.0);
  std::fill(z.begin() + std::ptrdiff_t(rec.last) + 1, z.end(), 0.0);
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
  const std::size_t outward_steps = m - rec.first + 1, inward_steps = rec.last - m;
  const std::size_t both = std::min(outward_steps, inward_steps);
  for (std::size_t t = 0; t < both; ++t) {
    outward(rec.first + t);
    inward(rec.last - t);
  }
  for (std::size_t t = both; t < outward_steps; ++t) outward(rec.first + t);
  for (std::size_t t = both; t < inward_steps; ++t) inward(rec.last - t);
  const double to_unit_at_m = 1.0 / z[m];
  const double outward_after_m = outward_past_m * to_unit_at_m;
  for (std::size_t i = rec.first; i <= m; ++i) z[i] *= to_unit_at_m;
  const double inward_to_unit = 1.0 / inward_at_m;
  for (std::size_t i = m + 1; i <= rec.last; ++i) z[i] *= inward_to_unit;
  return outward_after_m - z[m + 1];
}

// sum psi_i^2 over the unknowns, with the geometric tail past a level
// continuation: psi_(end+k) = lambda^k psi_end.
double norm_sum(const Recurrence& rec, const std::vector<double>& z) {
  double sum = 0.0;
  for (std::size_t i = rec.first; i <= rec.last; ++i) {
    const double psi = rec.weight[i] * z[i];
    sum += psi * psi;
  }
  const auto tail = [&](std::size_t i, double ratio) {
    const double psi = rec.weight[i] * z[i];
    return ratio == 0.0 || ratio >= 1.0 ? 0.0 : psi * psi * ratio * ratio / (1.0 - ratio * ratio);
  };
  return sum + tail(rec.first, rec.inner_ratio) + tail(rec.last, rec.outer_ratio);
}

// The storage of the corrections of one level search, kept across its steps.
struct Workspace {
  Recurrence rec;
  std::vector<double> z;
};

// Cooley's correction at energy: the Newton step on the residual of the
// matching row, dE = D / (2 m h^2 sum psi^2) with z_m = 1.
double cooley_correction(const RadialProblem& problem, double energy, Workspace& work) {
  fill_recurrence(problem, energy, work.rec);
  const std::size_t m = matching_point(problem, work.rec, energy);
  const double mismatch = matched_solution(work.rec, m, work.z);
  const double h2 = problem.step_bohr * problem.step_bohr;
  return mismatch / (2.0 * problem.mass_me * h2 * norm_sum(work.rec, work.z));
}

// A correction this small leaves an error of about its square over the
// level spacing: far below 1e-14 hartree.
double tolerance_at(double energy) { return 1e-12 * std::max(1.0, std::abs(energy)); }

// The sign changes of the matched solution: v for level v, the discrete
// form of the node theorem (an eigenvector of a tridiagonal matrix with
// negative off-diagonals changes sign once per level below it).
int nodes(const Recurrence& rec, const std::vector<double>& z) {
  int count = 0;
  double last = 0.0;
  for (std::size_t i = rec.first; i <= rec.last; ++i) {
    if (z[i] == 0.0) continue;
    if (last != 0.0 && (z[i] < 0.0) != (last < 0.0)) ++count;
    last = z[i];
  }
  return count;
}

// Level v by Cooley's corrections from a guess, without a bracket: empty
// unless they converge inside (energy_low, energy_high) to a solution with
// v nodes. The corrections shrink quadratically, c(k+1) ~ c(k)^2 / c(k-1)
// in size, so the search stops once the next one would be below a tenth of
// the tolerance, without computing it.
std::optional<double> level_from_guess(const RadialProblem& problem, int v, double energy_low, double energy_high,
                                       double guess, Workspace& work) {
  constexpr int kSteps = 8;
  double energy = guess, previous = 0.0;
  for (int step = 0; step < kSteps; ++step) {
    if (!(energy > energy_low && energy < energy_high)) return std::nullopt;
    const double correction = cooley_correction(problem, energy, work);
    if (!std::isfinite(correction)) return std::nullopt;
    const double size = std::abs(correction), tolerance = tolerance_at(energy + correction);
    const bool quadratic = step > 0 && size < 0.01 * previous;
    const bool converged = size <= tolerance || (quadratic && size * (size / previous) * (size / previous) <= 0.1 * tolerance);
    energy += correction;
    previous = size;
    if (!converged) continue;
    if (!(energy > energy_low && energy < energy_high) || nodes(work.rec, work.z) != v) return std::nullopt;
    return energy;
  }
  return std::nullopt;
}

}  // namespace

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

int levels_below(const RadialProblem& problem, double energy) {
  // The pivots of the Sturm count on the fly: this runs many times a level.
  const auto& v = problem.potential_hartree;
  const std::size_t n = v.size();
  const double h2 = problem.step_bohr * problem.step_bohr, two_m = 2.0 * problem.mass_me;
  const auto diagonal = [&](std::size_t i) {
    const double g = two_m * (v[i] - energy);
    return 2.0 + h2 * g / (1.0 - h2 * g / 12.0);
  };
  const std::size_t first = problem.inner == GridEnd::hard_wall ? 1 : 0;
  const std::size_t last = problem.outer == GridEnd::hard_wall ? n - 2 : n - 1;
  int count = 0;
  double pivot = 1.0;
  for (std::size_t i = first; i <= last; ++i) {
    double a = diagonal(i);
    if (i == 0) a = continued_end(problem, energy, false).diagonal;
    if (i == n - 1) a = continued_end(problem, energy, true).diagonal;
    pivot = i == first ? a : a - 1.0 / pivot;
    if (pivot == 0.0) pivot = -1e-300;  // a zero pivot counts as the level reached
    if (pivot < 0.0) ++count;
  }
  return count;
}

std::optional<TrimmedProblem> trimmed_to(const RadialProblem& problem, double energy, double decay) {
  const auto& v = problem.potential_hartree;
  const std::size_t n = v.size();
  // The classically allowed stretch, then outward until the decay is reached.
  std::size_t first_allowed = 0;
  while (first_allowed < n && !(v[first_allowed] < energy)) ++first_allowed;
  std::size_t last_allowed = n;
  while (last_allowed > first_allowed && !(v[last_allowed - 1] < energy)) --last_allowed;
  if (first_allowed >= n) return std::nullopt;
  --last_allowed;
  const double two_m = 2.0 * problem.mass_me, h = problem.step_bohr;
  const auto kappa = [&](std::size_t i) { return v[i] > energy ? std::sqrt(two_m * (v[i] - energy)) * h : 0.0; };
  std::size_t b = last_allowed;
  for (double decayed = 0.0; b + 1 < n && decayed < decay; ++b) decayed += kappa(b + 1);
  std::size_t a = first_allowed;
  for (double decayed = 0.0; a > 0 && decayed < decay; --a) decayed += kappa(a - 1);
  if (b - a < 8 || (a == 0 && b == n - 1)) return std::nullopt;
  TrimmedProblem out;
  out.offset = a;
  out.problem.first_bohr = problem.first_bohr + static_cast<double>(a) * h;
  out.problem.step_bohr = h;
  out.problem.mass_me = problem.mass_me;
  out.problem.potential_hartree.assign(v.begin() + std::ptrdiff_t(a), v.begin() + std::ptrdiff_t(b) + 1);
  out.problem.inner = a > 0 ? GridEnd::hard_wall : problem.inner;
  out.problem.outer = b + 1 < n ? GridEnd::hard_wall : problem.outer;
  out.problem.trim_to_level = false;
  return out;
}

std::optional<double> level_energy(const RadialProblem& problem, int v, double energy_low, double energy_high,
                                   std::optional<double> guess) {
  assert(problem.potential_hartree.size() >= 4);
  if (problem.trim_to_level && guess && *guess > energy_low && *guess < energy_high) {
    // Up to one spacing above the guess (its distance from the bracket's low
    // end), and at least 1e-6 hartree: a bracket's low end may lie just
    // below the level (the hard-wall level above the continued one's).
    const double cap = std::min(energy_high, *guess + std::max(*guess - energy_low, 1e-6));
    if (const auto part = trimmed_to(problem, cap)) {
      if (const auto found = level_energy(part->problem, v, energy_low, cap, guess)) return found;
    }
  }
  double lo = energy_low, hi = energy_high;
  if (!(lo < hi)) return std::nullopt;
  Workspace work;
  if (guess) {
    if (const auto found = level_from_guess(problem, v, lo, hi, *guess, work)) return found;
  }
  int below_lo = levels_below(problem, lo), below_hi = levels_below(problem, hi);
  if (below_lo > v || below_hi <= v) return std::nullopt;
  // Bisection on the count until level v is alone in the bracket.
  for (int step = 0; step < 200 && !(below_lo == v && below_hi == v + 1); ++step) {
    const double mid = 0.5 * (lo + hi);
    if (mid <= lo || mid >= hi) break;
    const int below_mid = levels_below(problem, mid);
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
    const double correction = cooley_correction(problem, energy, work);
    if (std::abs(correction) <= tolerance) return energy + correction;
    double next = energy + correction;
    const bool inside = next > lo && next < hi;
    const bool converging = inside && std::abs(correction) < 0.1 * std::abs(previous);
    if (!inside) next = 0.5 * (lo + hi);
    if (!converging) (levels_below(problem, next) <= v ? lo : hi) = next;
    if (hi - lo <= tolerance) return 0.5 * (lo + hi);
    previous = correction;
    energy = next;
  }
  return energy;
}

std::vector<double> level_wavefunction(const RadialProblem& problem, double energy) {
  if (problem.trim_to_level) {
    // On the part of the grid where it lives, zero elsewhere.
    if (const auto part = trimmed_to(problem, energy)) {
      const std::vector<double> inside = level_wavefunction(part->problem, energy);
      std::vector<double> psi(problem.potential_hartree.size(), 0.0);
      std::copy(inside.begin(), inside.end(), psi.begin() + std::ptrdiff_t(part->offset));
      return psi;
    }
  }
  const Recurrence rec = recurrence_at(problem, energy);
  const std::size_t m = matching_point(problem, rec, energy);
  std::vector<double> z;
  matched_solution(rec, m, z);
  const double scale = 1.0 / std::sqrt(norm_sum(rec, z) * problem.step_bohr);
  std::vector<double> psi(z.size(), 0.0);
  for (std::size_t i = rec.first; i <= rec.last; ++i) psi[i] = rec.weight[i] * z[i] * scale;
  return psi;
}

CentrifugalConstants centrifugal_constants(const RadialProblem& problem, double energy,
                                           const std::vector<double>& psi, int orders, CentrifugalWorkspace& work) {
  assert(orders >= 1);
  if (problem.trim_to_level) {
    if (const auto part = trimmed_to(problem, energy)) {
      const auto from = psi.begin() + std::ptrdiff_t(part->offset);
      const std::size_t n = part->problem.potential_hartree.size();
      CentrifugalConstants inside =
          centrifugal_constants(part->problem, energy, std::vector<double>(from, from + std::ptrdiff_t(n)), orders, work);
      if (!inside.bv_sensitivity.empty()) {
        std::vector<double> whole(problem.potential_hartree.size(), 0.0);
        std::copy(inside.bv_sensitivity.begin(), inside.bv_sensitivity.end(), whole.begin() + std::ptrdiff_t(part->offset));
        inside.bv_sensitivity = std::move(whole);
      }
      return inside;
    }
  }
  assert(problem.inner == GridEnd::hard_wall && problem.outer == GridEnd::hard_wall);
  assert(problem.first_bohr > 0.0);
  const std::size_t n = psi.size();
  const double h = problem.step_bohr, m = problem.mass_me;
  std::vector<double>& b = work.b;
  b.resize(n);
  double bv = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double r = problem.first_bohr + static_cast<double>(i) * h;
    b[i] = 1.0 / (2.0 * m * r * r);
    bv += psi[i] * psi[i] * b[i] * h;
  }
  CentrifugalConstants out;
  out.hartree.assign(std::size_t(orders), 0.0);
  out.hartree[0] = bv;
  if (orders == 1) return out;  // Bv alone: no equation to solve, no sensitivity
  // The rows -z_(i-1) + a_i(x) z_i - z_(i+1) = 0, a_i = -10 + 12 / (1 - u_i),
  // u_i = (m h^2 / 6) (V_i + x b_i - E(x)), as power series in x: with
  // c_i = 1 - u_i(0) = 1 / w_i and t_i(x) = (u_i(x) - u_i(0)) / c_i,
  // a_i(x) - a_i(0) = 12 w_i (s_i(x) - 1), s_i = 1 / (1 - t_i). Order k of
  // M(x) z(x) = 0 is M_0 z_k = -sum_(j=1..k) diag(a_j) z_(k-j), solvable
  // when z_0 is orthogonal to its right side, which gives E_k (it enters
  // a_k linearly). z(x) is fixed only up to a factor that is a series in x,
  // so each z_k is pinned to 0 where psi0 is largest and that row dropped:
  // two regular systems, one each side, factored once for every order.
  out.bv_sensitivity.assign(n, 0.0);
  const Recurrence rec = recurrence_at(problem, energy);
  const auto& w = rec.weight;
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
  // Per point i, the series s and z of orders 0 .. k_max side by side
  // (t_k = w q (b delta_k1 - E_k) and a_k = 12 w s_k from them).
  std::vector<double>&s = work.s, &z = work.z;
  s.assign(n * width, 0.0);
  z.assign(n * width, 0.0);
  const auto at = [width](std::size_t i, std::size_t k) { return i * width + k; };
  double denominator = 0.0;
  for (std::size_t i = lo; i <= hi; ++i) {
    z[at(i, 0)] = psi[i] / w[i];
    s[at(i, 0)] = 1.0;
    denominator += psi[i] * psi[i];
  }
  denominator *= 12.0 * q;
  // The inverse pivots of Thomas's elimination of M_0 from lo up to the pin
  // and from the row after it up to hi (a zero pivot nudged, as in the
  // Sturm count).
  std::vector<double>& inverse_pivot = work.inverse_pivot;
  inverse_pivot.assign(n, 0.0);
  // The two sides are independent chains, each bound by the latency of its
  // own steps: walked side by side they overlap.
  const std::size_t below_pin = pin - lo, above_pin = hi - pin, both = std::min(below_pin, above_pin);
  if (k_max > 1) {
    const auto eliminate = [&](std::size_t i, double inverse) {
      const double p = rec.diagonal[i] - inverse;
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
  }
  std::vector<double>&rhs = work.rhs, &coupling = work.coupling;
  rhs.assign(n, 0.0);
  coupling.assign(n, 0.0);
  std::vector<double>& e = out.hartree;
  // q E_j, formed once an order instead of at every point (the same products).
  std::vector<double> q_e(k_max, 0.0);
  for (std::size_t k = 1; k <= k_max; ++k) {
    // s_k without the E_k part (t_j s_(k-j), j < k), and the solvability
    // condition for E_k: z_0 . (12 w s_k z_0 + sum_(j<k) a_j z_(k-j)) = 0.
    double numerator = 0.0;
    for (std::size_t i = lo; i <= hi; ++i) {
      double* si = &s[at(i, 0)];
      const double* zi = &z[at(i, 0)];
      double known = k == 1 ? q * b[i] : q * (b[i] - e[0]) * si[k - 1];
      for (std::size_t j = 2; j < k; ++j) known -= q_e[j - 1] * si[k - j];
      known *= w[i];
      si[k] = known;
      double sum = known * zi[0];
      for (std::size_t j = 1; j < k; ++j) sum += si[j] * zi[k - j];
      coupling[i] = sum;
      numerator += 12.0 * w[i] * zi[0] * sum;
    }
    const double ek = k == 1 ? bv : numerator / denominator;
    e[k - 1] = ek;
    const double q_ek = q * ek;
    q_e[k - 1] = q_ek;
    if (k == k_max) {
      for (std::size_t i = lo; i <= hi; ++i) s[at(i, k)] -= q_ek * w[i];
      break;
    }
    // M_0 z_k = -sum_(j=1..k) a_j z_(k-j) (the coupling less E_k's part):
    // forward, then back, on each side of the pin, side by side; s_k gets
    // its E_k part on the forward walk.
    s[at(pin, k)] -= q_ek * w[pin];
    const auto forward = [&](std::size_t i, double carried) {
      s[at(i, k)] -= q_ek * w[i];
      const double sum = coupling[i] - q_ek * w[i] * z[at(i, 0)];
      carried = (carried - 12.0 * w[i] * sum) * inverse_pivot[i];
      rhs[i] = carried;
      return carried;
    };
    const auto back = [&](std::size_t i, double after) {
      after = rhs[i] + after * inverse_pivot[i];
      z[at(i, k)] = after;
      return after;
    };
    double left = 0.0, right = 0.0;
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
  // orthogonalised to psi0 (normalised to sum psi0^2 h = 1).
  if (k_max >= 2) {
    std::vector<double> psi1(n, 0.0);
    double overlap = 0.0;
    for (std::size_t i = lo; i <= hi; ++i) {
      psi1[i] = w[i] * (z[at(i, 1)] + s[at(i, 1)] * z[at(i, 0)]);
      overlap += psi[i] * psi1[i] * h;
    }
    for (std::size_t i = lo; i <= hi; ++i) out.bv_sensitivity[i] = 2.0 * h * psi[i] * (psi1[i] - overlap * psi[i]);
  }
  return out;
}

CentrifugalConstants centrifugal_constants(const RadialProblem& problem, double energy,
                                           const std::vector<double>& psi, int orders) {
  CentrifugalWorkspace work;
  return centrifugal_constants(problem, energy, psi, orders, work);
}

double mean_centrifugal(const RadialProblem& problem, double energy, const std::vector<double>& psi) {
  const std::size_t n = psi.size();
  const double h = problem.step_bohr;
  const auto b = [&](std::size_t i) {
    const double r = problem.first_bohr + static_cast<double>(i) * h;
    return 1.0 / (2.0 * problem.mass_me * r * r);
  };
  double bv = 0.0;
  for (std::size_t i = 0; i < n; ++i) bv += psi[i] * psi[i] * b(i) * h;
  const auto tail = [&](std::size_t i, bool outer) {
    const double ratio = continued_end(problem, energy, outer).ratio;
    return ratio >= 1.0 ? 0.0 : psi[i] * psi[i] * ratio * ratio / (1.0 - ratio * ratio) * b(i) * h;
  };
  if (problem.inner == GridEnd::level_continuation) bv += tail(0, false);
  if (problem.outer == GridEnd::level_continuation) bv += tail(n - 1, true);
  return bv;
}

}  // namespace brevon::analysis
