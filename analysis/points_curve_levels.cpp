#include "analysis/points_curve_levels.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/continued_curve.h"
#include "analysis/level_solver.h"
#include "analysis/levels.h"
#include "analysis/points_curve.h"
#include "analysis/quasibound_levels.h"
#include "analysis/sentence_text.h"
#include "spectro/physical_constants.h"

namespace brevon::analysis {

namespace {

// True when x is plainly not within a few units in its last place of any
// number of `digits` significant digits: x scaled to that many integer
// digits (one rounding, so within 2^-53 of its size) lies farther from the
// nearest integer than 20 units of 2^-52 of its size, where a number that
// reads back within two units lies within 3.5. Most numbers given in full
// are found so without a conversion; the rest are left to the conversions.
bool plainly_far_from_digits(double x, int digits) {
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (digits < 1 || digits > 13 || x == 0.0 || !std::isfinite(x)) return false;
  const double size = std::abs(x);
  const int shift = digits - 1 - static_cast<int>(std::floor(std::log10(size)));
  if (shift < -22 || shift > 22) return false;
  const double scaled = shift >= 0 ? size * kPowersOfTen[shift] : size / kPowersOfTen[-shift];
  if (!(scaled >= kPowersOfTen[digits - 1] && scaled < kPowersOfTen[digits])) return false;
  return std::abs(scaled - std::nearbyint(scaled)) > 20.0 * 0x1p-52 * kPowersOfTen[digits];
}

}  // namespace

bool holds_in_digits(double x, int digits) {
  if (plainly_far_from_digits(x, digits)) return false;
  const double tolerance = 2.0 * (std::nextafter(std::abs(x), INFINITY) - std::abs(x));
  // Both conversions round correctly, as printf's %.*e and strtod do.
  char text[40];
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, digits - 1);
  double back = 0.0;
  std::from_chars(text, written.ptr, back);
  return std::abs(back - x) <= tolerance;
}

namespace {

constexpr int kStencil = 7;             // the curve's
constexpr int kSecondStencil = 9;       // the second curve's, for the interpolation error
constexpr double kAsymptoteCm = 1.0;    // what the tail may still add for the points to reach the asymptote
constexpr double kTrustedCm = 0.01;     // edge and interpolation error together
constexpr double kToCm = physical::kReportConstantsCmPerHartree;
// The centrifugal series' coefficients solved for each level: the five
// given, and three more for the rotational terms' convergence test.
constexpr int kSeriesOrders = 8;
constexpr double kSeriesHeldCm = 1e-4;      // a term from the series is within this of the direct solve
constexpr double kSeriesLastTermCm = 1e-5;  // the largest last term of a series that holds

// The fewest significant digits x was typed with; 17 for a number in full.
int typed_digits(double x) {
  if (x == 0.0 || !std::isfinite(x)) return 1;
  for (int digits = 1; digits < 17; ++digits) {
    if (holds_in_digits(x, digits)) return digits;
  }
  return 17;
}

// The rounding each energy carries: half a unit in the last digit the file
// gives its energies, in the unit they were typed in. A deck made from a
// scan in cm-1, eV, kcal/mol or kJ/mol holds the hartree values of those
// numbers in full: their digits show in that unit (as brevon-deck converts).
// The unit in which most of the points have at most 12 digits is the one
// they were typed in; where none has, they are exact to a double's rounding.
//
// The last digit is judged for the file, not number by number: a number
// written without its trailing zeros (1750 among 1749.8312 and 2949.0057)
// looks rounded to tens, yet carries the digits its neighbours do. The
// file's way is the one most points follow: a fixed last decimal place (the
// place most points end at) or a fixed count of significant digits (the
// count most points have); each point is taken to that place, or to its own
// last digit where it shows more.
struct EnergyRounding {
  std::vector<double> half_unit_hartree;  // each point's
  double per_hartree = 1.0;               // the unit typed in, per hartree
};

template <class Value>
Value most_common(const std::vector<Value>& values, std::size_t& count) {
  Value best{};
  count = 0;
  for (const Value& candidate : values) {
    const auto n = static_cast<std::size_t>(std::count(values.begin(), values.end(), candidate));
    if (n > count) {
      count = n;
      best = candidate;
    }
  }
  return best;
}

EnergyRounding energy_roundings(const std::vector<double>& energy_hartree) {
  constexpr int kTypedDigits = 12;
  std::optional<double> typed_in;
  std::size_t most = energy_hartree.size() / 2;
  for (const physical::Unit& unit : physical::kEnergyUnits) {
    const double factor = unit.per_atomic_unit;
    std::size_t short_ones = 0;
    for (const double e : energy_hartree) short_ones += e == 0.0 || holds_in_digits(e * factor, kTypedDigits);
    if (short_ones > most) {
      most = short_ones;
      typed_in = factor;
    }
  }
  EnergyRounding out;
  out.per_hartree = typed_in.value_or(1.0);
  const std::size_t n = energy_hartree.size();
  out.half_unit_hartree.assign(n, 0.0);
  if (!typed_in) {
    // Full doubles: each to its 17th digit.
    for (std::size_t i = 0; i < n; ++i) {
      const double e = energy_hartree[i];
      if (e != 0.0) out.half_unit_hartree[i] = 0.5 * std::pow(10.0, std::floor(std::log10(std::abs(e))) - 16.0);
    }
    return out;
  }
  // The magnitude, significant digits and last place of each nonzero point.
  std::vector<int> magnitude(n, 0), digits(n, 0), last(n, 0);
  std::vector<int> nonzero_digits, nonzero_last;
  for (std::size_t i = 0; i < n; ++i) {
    const double typed = energy_hartree[i] * out.per_hartree;
    if (typed == 0.0) continue;
    magnitude[i] = static_cast<int>(std::floor(std::log10(std::abs(typed))));
    digits[i] = typed_digits(typed);
    last[i] = magnitude[i] - (digits[i] - 1);
    nonzero_digits.push_back(digits[i]);
    nonzero_last.push_back(last[i]);
  }
  std::size_t fixed_share = 0, significant_share = 0;
  const int file_last = most_common(nonzero_last, fixed_share);
  const int file_digits = most_common(nonzero_digits, significant_share);
  const bool fixed_place = fixed_share >= significant_share;
  for (std::size_t i = 0; i < n; ++i) {
    const double typed = energy_hartree[i] * out.per_hartree;
    if (typed == 0.0) continue;
    const int files = fixed_place ? file_last : magnitude[i] - (file_digits - 1);
    out.half_unit_hartree[i] = 0.5 * std::pow(10.0, std::min(last[i], files)) / out.per_hartree;
  }
  return out;
}

struct Asymptote {
  double energy_hartree = 0.0;
};

// The asymptote when the points reach it: the outer curve rises to the last
// point or ends flat (a tail typed with fewer digits than its last rise ends
// in equal energies), and a C6 / r^6 tail through the last two points adds
// less than kAsymptoteCm beyond it.
std::optional<Asymptote> reached_asymptote(const PointsCurve& curve) {
  const auto& r = curve.distances_bohr();
  const auto& e = curve.heights_hartree();
  const std::size_t n = r.size();
  const double rise = e[n - 1] - e[n - 2];
  if (!(rise >= 0.0)) return std::nullopt;
  const double c6 = rise / (std::pow(r[n - 2], -6.0) - std::pow(r[n - 1], -6.0));
  const double tail = c6 * std::pow(r[n - 1], -6.0);
  if (!(tail * kToCm < kAsymptoteCm && rise * kToCm < kAsymptoteCm)) return std::nullopt;
  return Asymptote{curve.reference_hartree() + e[n - 1] + tail};
}

// The well's hard-wall grid with the second curve's heights, above the
// first curve's minimum.
RadialProblem on_second_curve(const RadialProblem& wall, const PotentialCurve& second, double minimum_height) {
  RadialProblem other = wall;
  second.grid_heights(wall.first_bohr, wall.step_bohr, other.potential_hartree);
  for (double& v : other.potential_hartree) v -= minimum_height;
  return other;
}

// Level v of another problem near a known level, bracketed half-way to its
// neighbours.
std::optional<double> level_near(const RadialProblem& problem, const std::vector<double>& known, std::size_t v,
                                 SolverWorkspace& work) {
  const double lo = v == 0 ? 0.0 : 0.5 * (known[v - 1] + known[v]);
  const double hi = v + 1 < known.size() ? 0.5 * (known[v] + known[v + 1]) : known[v] + (known[v] - lo) + 1e-6;
  return level_energy(problem, static_cast<int>(v), lo, hi, known[v], work);
}

// |V2 - V1| at each point of a grid between a second curve's heights and
// the first's, for every level's first-order moves.
std::vector<double> unsigned_gaps(const RadialProblem& wall, const RadialProblem& other) {
  std::vector<double> gap(std::min(wall.potential_hartree.size(), other.potential_hartree.size()));
  for (std::size_t i = 0; i < gap.size(); ++i) gap[i] = std::abs(other.potential_hartree[i] - wall.potential_hartree[i]);
  return gap;
}

// The level's first-order move <psi| |V2 - V1| |psi> between the two curves,
// with the difference taken unsigned: where the curves cross between the
// points the signed move cancels, and a level whose eigenvalue hardly moves
// can still be as far from the molecule's as its neighbours are.
double unsigned_move_hartree(const std::vector<double>& gap, const std::vector<double>& psi) {
  double moved = 0.0, norm = 0.0;
  for (std::size_t i = 0; i < psi.size() && i < gap.size(); ++i) {
    const double density = psi[i] * psi[i];
    moved += density * gap[i];
    norm += density;
  }
  return norm > 0.0 ? moved / norm : 0.0;
}

// Bv's first-order move sum |dBv/dV_i| |V2 - V1|_i.
double unsigned_bv_move_hartree(const std::vector<double>& gap, const std::vector<double>& bv_per_hartree) {
  double moved = 0.0;
  for (std::size_t i = 0; i < bv_per_hartree.size(); ++i) moved += std::abs(bv_per_hartree[i]) * gap[i];
  return moved;
}

// A grid's points against the points' intervals: for each grid point the
// interval holding it (the last point at or below it, at most the last but
// one) and its place s there, clamped to [0, 1]; found once a grid, for
// every rounding error weighed on it. The grid's distances rise with i, so
// each interval is found by walking on from the one before.
class GridIntervals {
 public:
  GridIntervals(const RadialProblem& grid, const PointsCurve& curve) : grid_(&grid), r_(&curve.distances_bohr()) {}

  // The first n grid points' intervals, found where not yet.
  void cover(std::size_t n) {
    const std::vector<double>& r = *r_;
    for (std::size_t i = below_.size(); i < n; ++i) {
      const double x = grid_->first_bohr + static_cast<double>(i) * grid_->step_bohr;
      while (walked_ + 2 < r.size() && r[walked_ + 1] <= x) ++walked_;
      const double s = std::clamp((x - r[walked_]) / (r[walked_ + 1] - r[walked_]), 0.0, 1.0);
      if (runs_.empty() || runs_.back().interval != walked_) runs_.push_back({walked_, i});
      below_.push_back(1.0 - s);
      above_.push_back(s);
    }
  }
  // The grid points in one interval: from `first` to the next run's first.
  struct Run {
    std::size_t interval, first;
  };
  std::size_t points() const { return r_->size(); }
  const std::vector<Run>& runs() const { return runs_; }
  const double* below() const { return below_.data(); }  // 1 - s: the lower point's share
  const double* above() const { return above_.data(); }  // s

 private:
  const RadialProblem* grid_;
  const std::vector<double>* r_;
  std::size_t walked_ = 0;
  std::vector<Run> runs_;
  std::vector<double> below_, above_;
};

// Twice the root-mean-square move of a quantity when each point's energy is
// uncertain by its half last digit, from the quantity's move per hartree at
// each grid point (a level's: psi_i^2 h): its weight on point m is the sum
// of those times hat_m, the linear interpolant's cardinal function.
double rounding_error_hartree(GridIntervals& grid, const std::vector<double>& per_hartree,
                              const std::vector<double>& half_digits) {
  const std::size_t n = per_hartree.size();
  grid.cover(n);
  std::vector<double> weight(grid.points(), 0.0);
  // Interval by interval, its two ends' weights summed in registers: each
  // takes its shares in the grid's order, as one sum over the grid would.
  const std::vector<GridIntervals::Run>& runs = grid.runs();
  const double *below = grid.below(), *above = grid.above();
  for (std::size_t k = 0; k < runs.size() && runs[k].first < n; ++k) {
    const std::size_t j = runs[k].interval, end = k + 1 < runs.size() ? std::min(runs[k + 1].first, n) : n;
    double lower = weight[j], upper = weight[j + 1];
    for (std::size_t i = runs[k].first; i < end; ++i) {
      const double density = per_hartree[i];
      lower += density * below[i];
      upper += density * above[i];
    }
    weight[j] = lower;
    weight[j + 1] = upper;
  }
  double variance = 0.0;
  for (std::size_t m = 0; m < weight.size(); ++m) variance += weight[m] * weight[m] * half_digits[m] * half_digits[m] / 3.0;
  return 2.0 * std::sqrt(variance);
}

// The grid of a rotating level up to cap: the part of the hard-wall grid
// where such levels live, with the centrifugal term jj / (2 m r^2) (cut first
// on the J = 0 curve, which that term only raises, then on the rotating
// one), and, when both its ends are cut there (so that no end of the points
// decides where they are), every k-th point of it, k = 1, 2, 4 or 8 the
// largest whose step still resolves the kinetic energies up to cap
// (numerov_step): a low level's terms need a fraction of the whole scan's
// grid, as its own J = 0 level would.
RadialProblem rotating_grid(const RadialProblem& wall, double jj, double cap) {
  const std::optional<TrimmedProblem> still = trimmed_to(wall, cap, 20.0);
  RadialProblem rotating = still ? still->problem : wall;
  for (std::size_t i = 0; i < rotating.potential_hartree.size(); ++i) {
    const double r = rotating.first_bohr + static_cast<double>(i) * rotating.step_bohr;
    rotating.potential_hartree[i] += jj / (2.0 * rotating.mass_me * r * r);
  }
  std::optional<TrimmedProblem> part = trimmed_to(rotating, cap, 20.0);
  RadialProblem grid = part ? std::move(part->problem) : std::move(rotating);
  grid.trim_to_level = false;
  const std::size_t n = grid.potential_hartree.size();
  const std::size_t first = (still ? still->offset : 0) + (part ? part->offset : 0);
  const bool both_cut = first > 0 && first + n < wall.potential_hartree.size();
  std::size_t stride = 1;
  while (both_cut && stride < 8 && 2.0 * stride * wall.step_bohr <= numerov_step(wall.mass_me, cap) &&
         n / (2 * stride) >= 64) {
    stride *= 2;
  }
  if (stride > 1) {
    std::vector<double> every;
    for (std::size_t i = 0; i < n; i += stride) every.push_back(grid.potential_hartree[i]);
    grid.potential_hartree = std::move(every);
    grid.step_bohr *= static_cast<double>(stride);
  }
  return grid;
}

// A level's J = 0 energy on each coarser grid its terms use: the
// difference from the hard-wall grid's is that grid's own error, taken out
// of its terms.
struct CoarseGroundLevels {
  std::vector<std::pair<double, double>> by_step;  // step, J = 0 level on grids of that step
};

// Level v with the centrifugal term jj / (2 m r^2), searched between low and
// cap on the grid where such levels of the rotating curve live.
std::optional<double> rotating_level(const RadialProblem& wall, int v, double jj, double low, double cap, double guess,
                                     double e0, CoarseGroundLevels& coarse) {
  const RadialProblem rotating = rotating_grid(wall, jj, cap);
  if (!numerov_step_is_valid(rotating, low)) return std::nullopt;
  const auto energy = level_energy(rotating, v, low, cap, guess);
  if (!energy || rotating.step_bohr == wall.step_bohr) return energy;
  auto known = std::find_if(coarse.by_step.begin(), coarse.by_step.end(),
                            [&](const auto& entry) { return entry.first == rotating.step_bohr; });
  if (known == coarse.by_step.end()) {
    // The J = 0 curve on a grid of the same step (cut for the same cap);
    // the coarser grid moves the level by about its Numerov error, far
    // inside this bracket.
    const RadialProblem still = rotating_grid(wall, 0.0, cap);
    if (still.step_bohr != rotating.step_bohr) return std::nullopt;
    const double margin = 1e-7 + 1e-5 * e0;
    const auto own = level_energy(still, v, std::max(0.0, e0 - margin), e0 + margin, e0);
    if (!own) return std::nullopt;
    coarse.by_step.emplace_back(rotating.step_bohr, *own);
    known = coarse.by_step.end() - 1;
  }
  return *energy - known->second + e0;
}

// E(v, J) from the terms below it: E(0) + 2 Bv for J = 1, then the line and
// the parabola in x = J (J + 1) through the last two and three terms (the
// parabola is exact for E = E0 + Bv x - Dv x^2).
double term_guess(const std::vector<double>& terms, double bv, int j) {
  const auto x = [](int k) { return static_cast<double>(k) * (k + 1); };
  const std::size_t n = terms.size();
  if (j == 1) return terms[0] + 2.0 * bv;
  const double slope = (terms[n - 1] - terms[n - 2]) / (x(j - 1) - x(j - 2));
  if (j == 2) return terms[n - 1] + slope * (x(j) - x(j - 1));
  const double before = (terms[n - 2] - terms[n - 3]) / (x(j - 2) - x(j - 3));
  const double bend = (slope - before) / (x(j - 1) - x(j - 3));
  return terms[n - 1] + (x(j) - x(j - 1)) * (slope + bend * (x(j) - x(j - 2)));
}

// The level's centrifugal series at x: its value, and whether it holds to
// kSeriesHeldCm: the larger of its last two terms below kSeriesLastTermCm
// and at most a quarter of the larger of the two before them (terms whose
// envelope shrinks by half a step or faster leave a remainder below the
// last; a coefficient that passes through zero, as Hv does half-way up a
// well, cannot end the series on its own).
struct SeriesValue {
  double energy = 0.0;
  bool holds = false;
};
SeriesValue centrifugal_series(const std::vector<double>& coefficients, double e0, double x) {
  SeriesValue out{e0, false};
  std::vector<double> terms;
  double power = 1.0;
  for (double c : coefficients) {
    power *= x;
    terms.push_back(c * power);
  }
  for (std::size_t k = terms.size(); k-- > 0;) out.energy += terms[k];  // smallest first
  const std::size_t n = terms.size();
  if (n < 4) return out;
  const double last = std::max(std::abs(terms[n - 1]), std::abs(terms[n - 2]));
  const double before = std::max(std::abs(terms[n - 3]), std::abs(terms[n - 4]));
  out.holds = last * kToCm <= kSeriesLastTermCm && last <= 0.25 * before && std::isfinite(out.energy);
  return out;
}

// The terms of a level and how far the series gave them.
struct LevelTerms {
  std::vector<double> hartree;  // J = 0, 1, ...
  int series_to_j = 0;
};

// E(v, J) for J = 1 .. jmax on the hard-wall grid, while below the top:
// from the series while it holds (checked at its last J by a direct solve),
// then each from a guess carried on from the levels below it in J, first on
// the part of the grid where levels up to half a rotational spacing above
// the guess live, then, should the level not be there, below the top.
// With `last_above` the terms stop at the first J above it as well.
LevelTerms rotational_terms_hartree(const RadialProblem& wall, int v, double e0, double bv,
                                    const std::vector<double>& series, int jmax, double top, double last_above,
                                    bool from_series) {
  LevelTerms out;
  std::vector<double>& terms = out.hartree;
  terms.push_back(e0);
  CoarseGroundLevels coarse;
  const auto direct = [&](int j, double guess) {
    const double jj = static_cast<double>(j) * (j + 1);
    const double previous = terms.back();
    auto energy = rotating_level(wall, v, jj, previous, std::min(top, guess + 0.5 * (guess - previous)), guess, e0,
                                 coarse);
    if (!energy) energy = rotating_level(wall, v, jj, previous, top, guess, e0, coarse);
    return energy;
  };
  int j = 1;
  if (from_series) {
    for (; j <= jmax && !(terms.back() > last_above); ++j) {
      const SeriesValue value = centrifugal_series(series, e0, static_cast<double>(j) * (j + 1));
      if (!value.holds || !(value.energy < top)) break;
      terms.push_back(value.energy);
    }
    if (j > 1) {
      // The check at the last J from the series, from that value.
      const double value = terms.back();
      terms.pop_back();
      const auto solved = direct(j - 1, value);
      if (solved && std::abs(*solved - value) * kToCm <= kSeriesHeldCm) {
        terms.push_back(*solved);
        out.series_to_j = j - 1;
      } else {
        terms.resize(1);
        coarse = {};
        j = 1;
      }
    }
  }
  for (; j <= jmax && !(terms.back() > last_above); ++j) {
    const double guess = term_guess(terms, bv, j);
    if (!(guess < top)) break;
    const auto energy = direct(j, guess);
    if (!energy) break;
    terms.push_back(*energy);
  }
  return out;
}

std::string level_list_text(const std::vector<int>& v) {
  std::string text;
  for (std::size_t k = 0; k < v.size(); ++k) {
    text += (k == 0 ? "" : k + 1 == v.size() ? " and " : ", ") + std::to_string(v[k]);
  }
  return text;
}

std::optional<std::string> input_problem(const PointsCurveLevelsInput& input) {
  if (!(input.reduced_mass_u > 0.0 && std::isfinite(input.reduced_mass_u))) return "the reduced mass is not known";
  if (input.jmax && *input.jmax < 0) return "the highest J is negative";
  if (!(input.temperature_k > 0.0 && std::isfinite(input.temperature_k))) return "the temperature is not positive";
  if (!(input.grid_refinement >= 1.0)) return "the grid refinement is below 1";
  return std::nullopt;
}

// The forms beyond the ends as samples of the continued curve, up to a
// little above the top of the well on the inner wall and to the end of the
// continued grid outward.
std::vector<CurveSample> form_samples(const EndForm& form, double from, double to, double zero, double cap) {
  std::vector<CurveSample> samples;
  if (form.kind == EndFormKind::none || !(to > from)) return samples;
  constexpr int kSamples = 48;
  for (int k = 0; k <= kSamples; ++k) {
    const double x = from + (to - from) * k / kSamples;
    const double e = (form.height(x) - zero) * kToCm;
    if (!std::isfinite(e)) continue;
    samples.push_back({x, std::min(e, cap)});
  }
  return samples;
}

ContinuationText form_text(const EndForm& form) { return {form.text(), form.parameters()}; }

const char* source_text(AsymptoteSource source) {
  switch (source) {
    case AsymptoteSource::points: return "points";
    case AsymptoteSource::given: return "given";
    case AsymptoteSource::fitted_tail: return "fitted tail";
  }
  return "";
}

// The minimum, the top, the curve and its continuations, and the asymptote.
void describe_well(const PointsCurve& curve, const ContinuedCurve& continued, const Continuation& forms,
                   const WellLevels& solved, double asymptote_uncertainty, PointsCurveLevels& out) {
  out.minimum_bohr = solved.result.minimum_bohr;
  out.minimum_hartree = solved.result.minimum_hartree;
  if (!out.minimum_hartree) return;
  const auto& r = curve.distances_bohr();
  const double zero = *out.minimum_hartree - curve.reference_hartree();
  std::size_t interval = 0;
  for (std::size_t i = 0; i + 1 < r.size(); ++i) {
    for (int k = 0; k < kCurveSamplesPerInterval; ++k) {
      const double x = r[i] + (r[i + 1] - r[i]) * k / kCurveSamplesPerInterval;
      out.curve.push_back({x, (curve.height_walking(x, interval) - zero) * kToCm});
    }
  }
  out.curve.push_back({r.back(), (curve.heights_hartree().back() - zero) * kToCm});
  // The top: the asymptote where the tail reaches it with no barrier
  // before (the levels are solved to within a thousandth of the tail's
  // last rise below it), else the lower end point's energy, as the points
  // alone have it.
  const bool to_asymptote = forms.asymptote_height && forms.outer.kind != EndFormKind::level &&
                            !solved.well->outer_barrier && !solved.well->inner_barrier;
  const double lower_end = std::min(curve.heights_hartree().front(), curve.heights_hartree().back());
  out.top_cm = (to_asymptote           ? *forms.asymptote_height - solved.well->minimum_height
                : forms.asymptote_height ? solved.top_hartree  // a barrier before the asymptote
                                         : lower_end - solved.well->minimum_height) *
               kToCm;
  out.inner_form = form_text(continued.inner());
  out.outer_form = form_text(continued.outer());
  const double cap = 1.5 * std::max(*out.top_cm, (curve.heights_hartree().front() - zero) * kToCm);
  out.inner_continuation = form_samples(continued.inner(), continued.holds_from_bohr(), r.front(), zero, cap);
  out.outer_continuation = form_samples(continued.outer(), r.back(), continued.holds_to_bohr(), zero, cap);
  if (forms.asymptote_height) {
    out.asymptote_hartree = curve.reference_hartree() + *forms.asymptote_height;
    out.asymptote_source = source_text(forms.source);
    out.de_cm = (*out.asymptote_hartree - *out.minimum_hartree) * kToCm;
    out.de_uncertainty_cm = asymptote_uncertainty * kToCm;
    out.well_depth_cm = out.de_cm;  // to the dissociation limit
  }
}

// "the points at 1.1, 1.2 and 1.3 bohr", or for more than six "the 40
// points from 1.1 to 5 bohr".
std::string points_text(const std::vector<double>& r) {
  constexpr std::size_t kNamed = 6;
  if (r.size() > kNamed) return "the " + std::to_string(r.size()) + " points from " + window_text(r.front(), r.back());
  std::string text = r.size() == 1 ? "the point at " : "the points at ";
  for (std::size_t k = 0; k < r.size(); ++k) text += (k == 0 ? "" : k + 1 == r.size() ? " and " : ", ") + bohr_text(r[k]);
  return text + " bohr";
}

// The levels the rounding of the energies keeps from trust, and the points
// that decide it: those where the levels live.
std::string rounding_limit_sentence(const std::vector<SolvedLevel>& levels, const std::vector<double>& r,
                                    const EnergyRounding& rounding) {
  double inner = levels.front().inner_turning_point_bohr, outer = levels.front().outer_turning_point_bohr;
  std::vector<int> v;
  for (const SolvedLevel& level : levels) {
    inner = std::min(inner, level.inner_turning_point_bohr);
    outer = std::max(outer, level.outer_turning_point_bohr);
    v.push_back(level.v);
  }
  std::vector<double> where;
  double largest_cm = 0.0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (r[i] < inner || r[i] > outer) continue;
    where.push_back(r[i]);
    largest_cm = std::max(largest_cm, rounding.half_unit_hartree[i] * kToCm);
  }
  const bool contiguous = v.back() - v.front() + 1 == static_cast<int>(v.size());
  const std::string sentence = "On the curve through the points, " +
                         (contiguous ? level_range_text(v.front(), v.back()) : "v = " + level_list_text(v)) +
                         (v.size() == 1 ? " is" : " are") +
                         " trusted but for the rounding of the energies: half a unit of the last digit given (up to " +
                         cm_text(largest_cm) + " cm-1 where " + (v.size() == 1 ? "it lives" : "they live") + ", " +
                         (where.empty() ? window_text(inner, outer) : points_text(where)) +
                         ") moves " + (v.size() == 1 ? "it" : "them") + " too far: more digits there would tell.";
  return sentence;
}

// Where other continuations differ from the first beyond the points' ends,
// on a grid: at each grid point before the first point (when the curve has
// an inner wall) |V2 - V1| and |V3 - V1| of the inner wall's second and
// third forms, after the last (when it has a tail) the outer second's;
// found once a grid for every quantity weighed on it.
class ContinuationGaps {
 public:
  ContinuationGaps(const RadialProblem& grid, const Continuation& forms, const PointsCurve& curve)
      : grid_(&grid), forms_(&forms), first_(curve.holds_from_bohr()), last_(curve.holds_to_bohr()) {}

  // The first n grid points' gaps, found where not yet.
  void cover(std::size_t n) {
    const Continuation& forms = *forms_;
    for (; covered_ < n; ++covered_) {
      const double x = grid_->first_bohr + static_cast<double>(covered_) * grid_->step_bohr;
      if (x < first_ && forms.inner.kind != EndFormKind::none) {
        const double own = forms.inner.height(x);
        inner_.push_back({covered_, std::abs(forms.inner_second.height(x) - own),
                          std::abs(forms.inner_third.height(x) - own)});
      } else if (x > last_ && forms.outer.kind != EndFormKind::none) {
        outer_.push_back({covered_, std::abs(forms.outer_second.height(x) - forms.outer.height(x)), 0.0});
      }
    }
  }

  // The first-order move sum w_i |V2 - V1|_i of a quantity with weights w_i
  // (a level's density, or Bv's dBv/dV_i, taken unsigned): on the inner
  // wall the larger of the second's and the third's, and the outer second's.
  double move_hartree(const std::vector<double>& weights) {
    cover(weights.size());
    double second = 0.0, third = 0.0, outer = 0.0;
    for (const Gap& gap : inner_) {
      if (gap.i >= weights.size()) break;
      const double w = std::abs(weights[gap.i]);
      second += w * gap.second;
      third += w * gap.third;
    }
    for (const Gap& gap : outer_) {
      if (gap.i >= weights.size()) break;
      outer += std::abs(weights[gap.i]) * gap.second;
    }
    return std::max(second, third) + outer;
  }

 private:
  struct Gap {
    std::size_t i;
    double second, third;
  };
  const RadialProblem* grid_;
  const Continuation* forms_;
  double first_, last_;
  std::size_t covered_ = 0;
  std::vector<Gap> inner_, outer_;
};

// Each level of the continued curve with its interpolation and
// extrapolation errors, trust and terms; the points' own edge bound where
// their well holds the level.
void fill_levels(const WellLevels& solved, const WellLevels& points_solved, const PointsCurve& curve,
                 const Continuation& forms, const std::optional<PointsCurve>& second_points,
                 const std::optional<ContinuedCurve>& second, const PointsCurveLevelsInput& input,
                 PointsCurveLevels& out) {
  const RadialProblem& wall = solved.wall;
  const std::vector<double>& walls = solved.wall_levels_hartree;
  std::optional<RadialProblem> other, points_other;
  if (second) other = on_second_curve(wall, *second, solved.well->minimum_height);
  const bool points_grid = second_points && !points_solved.wall.potential_hartree.empty();
  if (points_grid) points_other = on_second_curve(points_solved.wall, *second_points, points_solved.well->minimum_height);
  const std::vector<double> wall_gap = other ? unsigned_gaps(wall, *other) : std::vector<double>{};
  const std::vector<double> points_gap = points_other ? unsigned_gaps(points_solved.wall, *points_other) : std::vector<double>{};
  SolverWorkspace solver;  // the second curves' solves' storage, from level to level
  GridIntervals wall_intervals(wall, curve), points_intervals(points_solved.wall, curve);
  ContinuationGaps gaps(wall, forms, curve);
  const EnergyRounding rounding_of_points = energy_roundings(curve.energies_hartree());
  const std::vector<double>& half_digits = rounding_of_points.half_unit_hartree;
  std::vector<SolvedLevel> rounding_limited;  // trusted but for the rounding of the energies
  const double top = solved.top_hartree;
  // The energy above v = 0 at which its population falls below the auto
  // rule's fraction; the other levels go as far in J as v = 0 goes.
  const double kt_hartree = kBoltzmannWavenumberPerKelvin * input.temperature_k / kToCm;
  const double unpopulated = kt_hartree * std::log(1.0 / kAutoJmaxPopulation);
  int jmax = input.jmax.value_or(kHighestAutoJ);
  out.reach.jmax_given = input.jmax.has_value();
  out.reach.temperature_k = input.temperature_k;
  for (std::size_t v = 0; v < solved.result.levels.size(); ++v) {
    const VibrationalLevel& row = solved.result.levels[v];
    PointsCurveLevel level;
    static_cast<SolvedLevel&>(level) = row;
    if (v < points_solved.result.levels.size()) level.points_edge_error_cm = points_solved.result.levels[v].edge_error_cm;
    const std::vector<double>& psi = solved.wall_wavefunctions[v];
    std::vector<double> density(psi.size());
    for (std::size_t i = 0; i < psi.size(); ++i) density[i] = psi[i] * psi[i] * wall.step_bohr;
    const std::vector<double>& bv_per_hartree = solved.bv_sensitivities[v];
    // A level the points hold has its energy's interpolation error from
    // their own grid (below); the continued grid's is not needed then.
    const bool on_own_grid = points_other && v < points_solved.result.levels.size();
    double rounding = on_own_grid ? 0.0 : rounding_error_hartree(wall_intervals, density, half_digits);
    double bv_rounding_cm = 0.0;
    if (other && v >= points_solved.result.levels.size()) {
      // Above the points' own top: the first-order moves alone.
      level.interpolation_error_cm = (unsigned_move_hartree(wall_gap, psi) + rounding) * kToCm;
      const double bv_unsigned = unsigned_bv_move_hartree(wall_gap, bv_per_hartree);
      level.bv_error_cm = row.bv_edge_error_cm +
                          (bv_unsigned + rounding_error_hartree(wall_intervals, bv_per_hartree, half_digits)) * kToCm;
    } else if (other) {
      if (const auto moved = level_near(*other, walls, v, solver); moved && std::isfinite(*moved)) {
        if (!on_own_grid) {
          const double move = std::max(std::abs(*moved - walls[v]), unsigned_move_hartree(wall_gap, psi));
          level.interpolation_error_cm = (move + rounding) * kToCm;
        }
        // Bv's the same way: its move on the second curve or, when larger,
        // sum |dBv/dV_i| |V9 - V7|, plus its rounding move.
        const double bv_other = level_mean_centrifugal(*other, *moved, solver);
        const double bv_unsigned = unsigned_bv_move_hartree(wall_gap, bv_per_hartree);
        bv_rounding_cm = rounding_error_hartree(wall_intervals, bv_per_hartree, half_digits) * kToCm;
        const double bv_move = std::max(std::abs(bv_other - row.centrifugal_hartree[0]), bv_unsigned);
        level.bv_error_cm = row.bv_edge_error_cm + bv_move * kToCm + bv_rounding_cm;
      }
    }
    // The energy's interpolation error of a level the points hold: on their
    // own hard-wall grid, as the points alone give it (the continuation's
    // part is the extrapolation error).
    if (on_own_grid) {
      const RadialProblem& own = points_solved.wall;
      const std::vector<double>& own_psi = points_solved.wall_wavefunctions[v];
      std::vector<double> own_density(own_psi.size());
      for (std::size_t i = 0; i < own_psi.size(); ++i) own_density[i] = own_psi[i] * own_psi[i] * own.step_bohr;
      rounding = rounding_error_hartree(points_intervals, own_density, half_digits);
      level.interpolation_error_cm.reset();
      const auto& own_levels = points_solved.wall_levels_hartree;
      if (const auto moved = level_near(*points_other, own_levels, v, solver); moved && std::isfinite(*moved)) {
        const double move =
            std::max(std::abs(*moved - own_levels[v]), unsigned_move_hartree(points_gap, own_psi));
        level.interpolation_error_cm = (move + rounding) * kToCm;
      }
    }
    level.extrapolation_error_cm =
        gaps.move_hartree(density) * kToCm + row.edge_error_cm;
    if (level.bv_error_cm) {
      *level.bv_error_cm += gaps.move_hartree(bv_per_hartree) * kToCm;
      // Bv feels the curve beyond the points at first order: where the
      // points hold the level, their own bound on that (hard walls against
      // the curve held flat there) stays in its error.
      if (v < points_solved.result.levels.size()) *level.bv_error_cm += points_solved.result.levels[v].bv_edge_error_cm;
    }
    level.trusted = level.interpolation_error_cm &&
                    *level.extrapolation_error_cm + *level.interpolation_error_cm < kTrustedCm;
    // Trusted but for the rounding: both criteria met without its share.
    if (!level.trusted && level.interpolation_error_cm &&
        *level.extrapolation_error_cm + *level.interpolation_error_cm - rounding * kToCm < kTrustedCm) {
      rounding_limited.push_back(level);
    }
    const double offset = walls[v] - row.energy_cm / kToCm;
    const double last_above = v == 0 && !input.jmax ? walls[0] + unpopulated : INFINITY;
    // Levels above the points' own top (held by the continuation alone) get
    // their J = 0 term only.
    const int level_jmax = v < points_solved.result.levels.size() ? jmax : 0;
    const LevelTerms terms = rotational_terms_hartree(wall, row.v, walls[v], row.bv_cm / kToCm, row.centrifugal_hartree,
                                                      level_jmax, top + offset, last_above, input.terms_from_series);
    for (double e : terms.hartree) level.rotational_terms_cm.push_back((e - offset) * kToCm);
    level.rotational_terms_cm.front() = row.energy_cm;
    level.series_terms_to_j = terms.series_to_j;
    // Each term's error: the level's, and Bv's carried to x.
    for (std::size_t j = 0; j < level.rotational_terms_cm.size(); ++j) {
      const double x = static_cast<double>(j) * static_cast<double>(j + 1);
      level.rotational_terms_trusted.push_back(
          level.trusted &&
          *level.extrapolation_error_cm + *level.interpolation_error_cm + x * *level.bv_error_cm < kTrustedCm);
    }
    if (v == 0) {
      const auto& terms = level.rotational_terms_cm;
      out.reach.jmax = static_cast<int>(terms.size()) - 1;
      if (!input.jmax) jmax = out.reach.jmax;
      out.reach.band_cut_at_jmax = input.jmax && out.reach.jmax == *input.jmax &&
                                   (terms.back() - terms.front()) / kToCm < unpopulated;
    }
    out.levels.push_back(std::move(level));
  }
  if (!rounding_limited.empty()) {
    out.warnings.push_back(rounding_limit_sentence(rounding_limited, curve.distances_bohr(), rounding_of_points));
  }
}

// The band's lines and strengths from the terms of v = 0 and 1.
BandLines fundamental_band(const PointsCurveLevel& lower, const PointsCurveLevel& upper, double temperature_k) {
  const auto& e0 = lower.rotational_terms_cm;
  const auto& e1 = upper.rotational_terms_cm;
  const double kt = kBoltzmannWavenumberPerKelvin * temperature_k;
  const auto population = [&](std::size_t j) { return std::exp(-(e0[j] - e0[0]) / kt); };
  BandLines band;
  for (std::size_t j = 0; j < e0.size() && j + 1 < e1.size(); ++j) {
    band.r_branch_cm.push_back(e1[j + 1] - e0[j]);
    band.r_branch_strengths.push_back(static_cast<double>(j + 1) * population(j));
  }
  for (std::size_t j = 1; j < e0.size() && j - 1 < e1.size(); ++j) {
    band.p_branch_cm.push_back(e1[j - 1] - e0[j]);
    band.p_branch_strengths.push_back(static_cast<double>(j) * population(j));
  }
  double strongest = 0.0;
  for (double s : band.r_branch_strengths) strongest = std::max(strongest, s);
  for (double s : band.p_branch_strengths) strongest = std::max(strongest, s);
  for (double& s : band.r_branch_strengths) s /= strongest;
  for (double& s : band.p_branch_strengths) s /= strongest;
  return band;
}

// Zero-point energy, fundamental, B0, D0, the band and the rotational lines
// from the trusted levels, and in one or two sentences why any is missing.
// Which levels' terms the series did not give up to their last J, in one
// sentence (the top of a well, a light molecule's high J).
void explain_direct_terms(PointsCurveLevels& out) {
  std::vector<const PointsCurveLevel*> short_of_last;
  for (const PointsCurveLevel& level : out.levels) {
    if (level.series_terms_to_j + 1 < static_cast<int>(level.rotational_terms_cm.size())) {
      short_of_last.push_back(&level);
    }
  }
  if (short_of_last.empty()) return;
  const std::string held = "does not hold to " + text(kSeriesHeldCm, 1) + " cm-1";
  const PointsCurveLevel& a = *short_of_last.front();
  const PointsCurveLevel& b = *short_of_last.back();
  if (short_of_last.size() == 1) {
    out.warnings.push_back("The centrifugal series of v = " + std::to_string(a.v) + " " + held + " beyond J = " +
                           std::to_string(a.series_terms_to_j) + ": its terms above that are solved directly.");
    return;
  }
  out.warnings.push_back("The centrifugal series " + held + " up to the last J of " +
                         std::to_string(short_of_last.size()) + " levels from v = " + std::to_string(a.v) + " to " +
                         std::to_string(b.v) + " (beyond J = " + std::to_string(a.series_terms_to_j) + " for v = " +
                         std::to_string(a.v) + ", J = " + std::to_string(b.series_terms_to_j) + " for v = " +
                         std::to_string(b.v) + "): their terms above those are solved directly.");
}

void summarise(PointsCurveLevels& out) {
  const PointsCurveLevel* ground = out.levels.empty() ? nullptr : &out.levels[0];
  const PointsCurveLevel* first = out.levels.size() > 1 ? &out.levels[1] : nullptr;
  const auto warn = [&](const std::string& sentence) { out.warnings.push_back(sentence); };
  std::vector<int> untrusted;
  for (const PointsCurveLevel& level : out.levels) {
    if (!level.trusted) untrusted.push_back(level.v);
  }
  const std::string limit = out.asymptote_hartree ? "" : "; the points stop before the curve bends over toward its "
                                                         "dissociation limit, so De and D0 are not given";
  if (!ground || !ground->trusted) {
    warn("The curve through the points has no trusted v = 0 (its interpolation and extrapolation errors together reach " +
         cm_text(kTrustedCm) + " cm-1), so its zero-point energy, fundamental, B0, band and rotational lines are "
         "not given" + limit + ".");
    return;
  }
  if (!untrusted.empty()) {
    warn("On the curve through the points, v = " + level_list_text(untrusted) + (untrusted.size() == 1 ? " is" : " are") +
         " not trusted: " + (untrusted.size() == 1 ? "its" : "their") +
         " interpolation and extrapolation errors together reach " + cm_text(kTrustedCm) + " cm-1 or more" + limit + ".");
  } else if (!limit.empty()) {
    warn("The curve through the points" + limit.substr(1) + ".");
  }
  out.zero_point_energy_cm = ground->energy_cm;
  out.b0_cm = ground->bv_cm;
  if (out.de_cm) {
    out.d0_cm = *out.de_cm - ground->energy_cm;
    out.d0_uncertainty_cm = *out.de_uncertainty_cm + *ground->interpolation_error_cm + *ground->extrapolation_error_cm;
  }
  std::vector<double> lines;
  for (std::size_t j = 0; j + 1 < ground->rotational_terms_cm.size(); ++j) {
    lines.push_back(ground->rotational_terms_cm[j + 1] - ground->rotational_terms_cm[j]);
  }
  out.rotational_lines_cm = lines;
  if (first && first->trusted) {
    out.fundamental_cm = first->energy_cm - ground->energy_cm;
    out.fundamental_band = fundamental_band(*ground, *first, out.reach.temperature_k);
    if (out.reach.band_cut_at_jmax) {
      const auto& terms = ground->rotational_terms_cm;
      const double kt = kBoltzmannWavenumberPerKelvin * out.reach.temperature_k;
      warn("The band is cut at J = " + std::to_string(out.reach.jmax) + ", the --jmax given: v = 0 there still has " +
           text(std::exp(-(terms.back() - terms.front()) / kt), 2) + " of the population of J = 0 at " +
           text(out.reach.temperature_k, 6) + " K; --jmax auto (the default) goes on to where it falls below " +
           text(kAutoJmaxPopulation, 1) + ".");
    }
  } else {
    warn(std::string("The curve through the points gives no fundamental and no band: v = 1 ") +
         (first ? "is not trusted." : "does not lie below the top of its well."));
  }
}


// How far inward the inner wall is carried: until a level at the top of the
// well has decayed by e^-30 (WKB) past the first point, at most to 0.3 of
// its distance.
double inner_extent(const EndForm& wall, double first, double top_height, double mass_me) {
  if (wall.kind == EndFormKind::none) return first;
  double decay = 0.0, r = first;
  const double step = 0.002 * first;
  while (decay < 30.0 && r > 0.3 * first) {
    r -= step;
    decay += std::sqrt(2.0 * mass_me * std::max(0.0, wall.height(r) - top_height)) * step;
  }
  return r;
}

constexpr double kTailRiseLeft = 3e-3;

// How far outward the tail is carried: until it has risen to within 3e-3
// of what it still has to rise at the last point, at most 4 times the last
// point's distance, and no farther than `most`; a
// tail with no asymptote until a level at the last point's energy has
// decayed by e^-30 (WKB).
double outer_extent(const EndForm& tail, double last, double most, double mass_me) {
  const std::optional<double> limit = tail.asymptote();
  if (!limit || tail.kind == EndFormKind::level) return last;
  if (tail.kind == EndFormKind::morse) {  // no asymptote: far enough for the levels below the last point
    const double top = tail.height(last);
    double decay = 0.0, r = last;
    const double step = 0.002 * last;
    while (decay < 30.0 && r < std::min(2.0 * last, most)) {
      r += step;
      decay += std::sqrt(2.0 * mass_me * std::max(0.0, tail.height(r) - top)) * step;
    }
    return r;
  }
  const double remaining = *limit - tail.height(last);
  double r = last;
  const double far = std::min(4.0 * last, most);
  while (r < far && *limit - tail.height(r) > kTailRiseLeft * remaining) r += 0.01 * last;
  return std::min(r, far);
}

// hbar in cm-1 s: a width Gamma (cm-1) lives hbar / Gamma seconds.
constexpr double kHbarCmSecond = 5.308837e-12;

// The quasibound levels on the continued curve, their energies' errors from
// the same level on the second continuation and on the second interpolant
// (the whole height above the asymptote where either has no such level).
std::vector<QuasiboundLevel> quasibound_of(const PointsCurve& curve, const Continuation& forms,
                                           const std::optional<PointsCurve>& second,
                                           const std::optional<Continuation>& second_forms,
                                           const WellLevels& solved, int jmax) {
  std::vector<QuasiboundLevel> out;
  if (!forms.asymptote_height || forms.outer.kind == EndFormKind::none || forms.outer.kind == EndFormKind::level ||
      forms.outer.kind == EndFormKind::morse || jmax < 1) {
    return out;
  }
  QuasiboundSearch search;
  search.minimum_height = solved.well->minimum_height;
  search.asymptote_height = *forms.asymptote_height;
  search.mass_me = solved.wall.mass_me;
  search.jmax = jmax;
  search.from_bohr = solved.wall.first_bohr;
  search.step_bohr = solved.wall.step_bohr;
  const double from = solved.wall.first_bohr, to = 30.0 * curve.holds_to_bohr();
  const auto on = [&](const PointsCurve& points, const EndForm& inner, const EndForm& outer) {
    return quasibound_levels(ContinuedCurve(points, inner, outer, from, to), search);
  };
  const std::vector<Quasibound> levels = on(curve, forms.inner, forms.outer);
  if (levels.empty()) return out;
  for (const Quasibound& level : levels) search.only.insert({level.v, level.j});  // the others move only these
  const std::vector<Quasibound> other = on(curve, forms.inner_second, forms.outer_second);
  std::vector<Quasibound> refit;
  if (second && second_forms) refit = on(*second, second_forms->inner, second_forms->outer);
  const auto moved = [&](const std::vector<Quasibound>& there, const Quasibound& level) {
    for (const Quasibound& q : there) {
      if (q.v == level.v && q.j == level.j) return std::abs(q.energy_hartree - level.energy_hartree);
    }
    return level.energy_hartree - (search.asymptote_height - search.minimum_height);
  };
  for (const Quasibound& level : levels) {
    QuasiboundLevel row;
    row.v = level.v;
    row.j = level.j;
    row.energy_cm = level.energy_hartree * kToCm;
    row.energy_error_cm = (moved(other, level) + (second ? moved(refit, level) : 0.0)) * kToCm;
    row.width_cm = level.width_hartree * kToCm;
    row.lifetime_s = kHbarCmSecond / row.width_cm;
    row.barrier_cm = level.barrier_hartree * kToCm;
    out.push_back(row);
  }
  return out;
}

// The given asymptote above the reference, when it lies above the last point.
std::optional<double> usable_asymptote(const PointsCurveLevelsInput& input, const PointsCurve& curve,
                                       std::vector<std::string>& warnings) {
  if (!input.asymptote_hartree) return std::nullopt;
  const double height = *input.asymptote_hartree - curve.reference_hartree();
  if (std::isfinite(height) && height > curve.heights_hartree().back()) return height;
  warnings.push_back("The asymptote given (" + std::to_string(*input.asymptote_hartree) +
                     " hartree) does not lie above the last point's energy, so it is not used: the tail is "
                     "fitted to the last points.");
  return std::nullopt;
}

}  // namespace

PointsCurveLevels points_curve_levels(const PointsCurveLevelsInput& input) {
  PointsCurveLevels out;
  out.method = "quintic Hermite interpolant of r (E - E_min) through every point, its slopes and curvatures from "
               "the polynomial through the 7 nearest points at least 0.03 bohr apart, carried beyond the first "
               "and last points by closed forms";
  const auto warn = [&](const std::string& sentence) { out.warnings.push_back(sentence); };
  if (const auto problem = input_problem(input)) {
    warn("The levels of the curve through the points were not computed: " + *problem + ".");
    return out;
  }
  PointsCurve::Made made = PointsCurve::through(input.distance_bohr, input.energy_hartree, kStencil);
  if (!made.curve) {
    warn("The curve through the points was not made: " + made.problem + ".");
    return out;
  }
  const PointsCurve& curve = *made.curve;
  std::optional<PointsCurve> second =
      PointsCurve::through(input.distance_bohr, input.energy_hartree, kSecondStencil).curve;
  if (!second) {
    warn("The curve through the points has no interpolation error with fewer than " + std::to_string(kSecondStencil) +
         " points, so none of its levels is trusted.");
  }
  const auto reached = reached_asymptote(curve);
  const auto& heights = curve.heights_hartree();
  WellSearch search;
  search.start_bohr = curve.distances_bohr()[static_cast<std::size_t>(
      std::min_element(heights.begin(), heights.end()) - heights.begin())];
  search.top_limit_hartree = curve.reference_hartree() +
                             std::min(heights.front(), reached ? reached->energy_hartree - curve.reference_hartree()
                                                               : heights.back());
  search.reduced_mass_u = input.reduced_mass_u;
  search.grid_refinement = input.grid_refinement;
  search.curve_name = "curve through the points";
  search.trim_to_levels = true;
  // The points alone: their well, minimum and edge bounds (of the levels'
  // energies, wavefunctions and Bv alone, so Bv is the one coefficient solved).
  search.centrifugal_orders = 1;
  const WellLevels points_solved = well_levels(curve, search);
  if (!points_solved.well) {
    for (const std::string& sentence : points_solved.result.warnings) warn(sentence);
    out.minimum_bohr = points_solved.result.minimum_bohr;
    out.minimum_hartree = points_solved.result.minimum_hartree;
    return out;
  }
  // The continued curve.
  ContinuationInput ends;
  ends.given_asymptote_height = usable_asymptote(input, curve, out.warnings);
  if (reached) ends.reached_asymptote_height = reached->energy_hartree - curve.reference_hartree();
  ends.minimum_bohr = points_solved.well->minimum_bohr;
  ends.minimum_height = points_solved.well->minimum_height;
  const Continuation forms = continuation_of(curve, ends);
  const double mass_me = input.reduced_mass_u * physical::kReportConstantsElectronMassesPerU;
  const double top_height = forms.asymptote_height.value_or(std::max(heights.front(), heights.back()));
  const double from = inner_extent(forms.inner, curve.holds_from_bohr(), top_height, mass_me);
  const double grid_reach = 0.5 * 100000.0 * numerov_step(mass_me, top_height - ends.minimum_height) /
                            input.grid_refinement;
  // At most the points' own width beyond the last point: the grid, and the
  // levels' cost, stay within a few times the points' own.
  const double width = curve.holds_to_bohr() - curve.holds_from_bohr();
  const double to = outer_extent(forms.outer, curve.holds_to_bohr(),
                                 std::min(from + grid_reach, curve.holds_to_bohr() + width), mass_me);
  const ContinuedCurve continued(curve, forms.inner, forms.outer, from, to);
  std::optional<Continuation> second_forms;
  std::optional<ContinuedCurve> second_continued;
  double asymptote_uncertainty = forms.asymptote_uncertainty_hartree;
  if (second) {
    second_forms = refitted(forms, *second, ends);
    second_continued.emplace(*second, forms.inner, forms.outer, from, to);
    if (forms.asymptote_height && second_forms->asymptote_height) {
      asymptote_uncertainty =
          std::max(asymptote_uncertainty, std::abs(*second_forms->asymptote_height - *forms.asymptote_height));
    }
  }
  search.top_limit_hartree = curve.reference_hartree() +
                             (forms.asymptote_height ? *forms.asymptote_height : std::min(heights.front(), heights.back()));
  search.curve_name = "continued curve through the points";
  search.centrifugal_orders = kSeriesOrders;
  const WellLevels solved = well_levels(continued, search);
  for (const std::string& sentence : solved.result.warnings) warn(sentence);
  describe_well(curve, continued, forms, solved, asymptote_uncertainty, out);
  if (solved.wall.potential_hartree.empty()) return out;
  fill_levels(solved, points_solved, curve, forms, second, second_continued, input, out);
  explain_direct_terms(out);
  summarise(out);
  out.quasibound = quasibound_of(curve, forms, second, second_forms, solved, out.reach.jmax);
  if (forms.source == AsymptoteSource::fitted_tail && out.de_cm) {
    warn("The points do not reach the dissociation limit: the asymptote, De and D0 come from the tail fitted "
         "beyond the last point (" + continued.outer().text() + "), De " + cm_text(*out.de_cm) + " cm-1 uncertain by " +
         cm_text(*out.de_uncertainty_cm) + " cm-1.");
  }
  return out;
}

}  // namespace brevon::analysis
