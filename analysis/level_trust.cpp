/*
 * Withdraws trust from vibrational levels where the fitted polynomial strays too far from its
 * points, and drops the results that rest on them. Each level first gets its weighted miss; the
 * higher degrees of the scan are then solved if some level could still pass, and judge adds up the
 * error budgets while gathering the losses in one Findings. The warnings and the resets of the
 * zero-point energy, fundamental and B0 follow from those findings, so they must come last. Trust
 * is never granted here, only kept or taken away. The levels are expected in rising v, starting at
 * 0.
 */
#include "analysis/level_trust.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/polynomial.h"
#include "analysis/sentence_text.h"

namespace brevon::analysis {
namespace {

// The points' misses, in cm-1, each weighted by the WKB fall-off of the
// level's density beyond its turning points, exp(-2 integral of
// sqrt(2 mu (V - E)) dr), and 1 between them; empty when no point lies where
// the density is above kNegligibleDensity.
class WeightedMiss {
 public:
  WeightedMiss(const LevelTrustInput& in) : in_(in) {
    // If the two spans differ in length, the surplus entries of the longer one are ignored.
    const std::size_t points = std::min(in.distance_bohr.size(), in.energy_hartree.size());
    for (std::size_t i = 0; i < points; ++i) {
      const double r = in.distance_bohr[i];
      const double miss = in.energy_hartree[i] - evaluate(in.levels.coefficients, r - in.levels.expansion_point_bohr);
      points_.push_back({r, std::fabs(miss) * physical::kReportConstantsCmPerHartree});
    }
    // Rising r lets walk go outward from a turning point in either direction by iterating forwards
    // or backwards; its early return is right only in that order.
    std::sort(points_.begin(), points_.end(), [](const Point& a, const Point& b) { return a.r < b.r; });
  }

  // Requires minimum_hartree to be set, since it is dereferenced to put the level's energy on the
  // polynomial's absolute scale in hartree. The points between the turning points and both walks
  // feed one running maximum, which stays empty if none of them contributes a point.
  std::optional<double> of(const VibrationalLevels& levels, const VibrationalLevel& level) const {
    const double energy = *levels.minimum_hartree + level.energy_cm / physical::kReportConstantsCmPerHartree;
    const double inner = level.inner_turning_point_bohr, outer = level.outer_turning_point_bohr;
    std::optional<double> largest;
    for (const Point& p : points_) {
      if (p.r >= inner && p.r <= outer) largest = std::max(largest.value_or(0.0), p.miss);
    }
    // A 64th of the level's width, and never below 1e-4 of the window: a walk
    // takes at most 10^4 steps.
    const double window = in_.levels.window_max_bohr - in_.levels.window_min_bohr;
    // In a window of 0.8 bohr, a level 0.32 bohr wide gets steps of 0.005 bohr. The floor takes
    // over for levels narrower than 0.0064 of the window, here 0.00512 bohr, and keeps the step
    // above zero when the turning points coincide.
    const double step = std::max((outer - inner) / 64.0, 1e-4 * window);
    // The comparison is strict because a point exactly on a turning point was already counted with
    // weight 1 above.
    walk(points_.begin(), points_.end(), outer, energy, step, largest, [](const Point& p, double from) { return p.r > from; });
    walk(points_.rbegin(), points_.rend(), inner, energy, step, largest, [](const Point& p, double from) { return p.r < from; });
    return largest;
  }

 private:
  struct Point {
    double r, miss;
  };

  // From the turning point outward over the points beyond it, in order.
  template <class Iterator, class Beyond>
  void walk(Iterator first, Iterator last, double turning_point, double energy, double step,
            std::optional<double>& largest, Beyond beyond) const {
    // In electron masses, with energies in hartree and lengths in bohr, hbar is 1 and the exponent
    // needs no further factor.
    const double mass_me = in_.levels.reduced_mass_u * physical::kReportConstantsElectronMassesPerU;
    double integral = 0.0, r = turning_point;
    for (Iterator p = first; p != last; ++p) {
      if (!beyond(*p, turning_point)) continue;
      // The integral from r to this point, in steps of at most `step`.
      const double length = std::fabs(p->r - r);
      // At least one step, because two points at the same r give a length of 0 and h would
      // otherwise be 0 / 0. With one step h is 0, the integral stays as it was and both points get
      // the same weight.
      const int steps = std::max(1, int(std::ceil(length / step)));
      // h keeps its sign, negative on the walk towards smaller r, so that the midpoints advance
      // the right way; the sum takes its absolute value.
      const double h = (p->r - r) / steps;
      for (int k = 0; k < steps; ++k) {
        // Midpoint rule: from r = 2.0 to a point at 2.1 with step 0.04, the length is 2.5 steps,
        // rounded up to 3, and the curve is evaluated near 2.017, 2.05 and 2.083.
        const double mid = r + (k + 0.5) * h;
        const double height = evaluate(in_.levels.coefficients, mid - in_.levels.expansion_point_bohr) - energy;
        // Where the polynomial dips below the level's energy the stretch adds nothing: the square
        // root stays real and the density neither falls nor recovers.
        if (height > 0.0) integral += std::sqrt(2.0 * mass_me * height) * std::fabs(h);
      }
      // The integral carries on from this point to the next, so no stretch is integrated twice.
      r = p->r;
      const double density = std::exp(-2.0 * integral);
      // The integral never shrinks, so points farther out could only weigh less. The limit of 1e-6
      // is reached at an integral of about 6.9.
      if (density < kNegligibleDensity) return;
      largest = std::max(largest.value_or(0.0), density * p->miss);
    }
  }

  const LevelTrustInput& in_;
  std::vector<Point> points_;
};

// The levels of each higher degree of the scan, on the same window.
struct HigherDegree {
  int norder = 0;
  std::vector<VibrationalLevel> levels;
};

// Results come in rising degree, which the warning relies on when it takes the last entry as the
// highest degree. A degree without a fit is skipped and does not count against a level, whereas a
// fit whose solve yields no levels is kept and makes every level count as missing.
std::vector<HigherDegree> higher_degrees(const LevelTrustInput& in) {
  std::vector<HigherDegree> out;
  for (int degree = in.norder + 1; degree < int(in.fits.size()); ++degree) {
    const auto& fit = in.fits[std::size_t(degree)];
    if (!fit) continue;
    LevelsInput levels = in.levels;
    levels.coefficients = fit->coefficients;
    levels.centrifugal_orders = 1;  // their energies and Bv are compared
    out.push_back({degree, vibrational_levels(levels).levels});
  }
  return out;
}

// What the pass found for the sentences.
struct Findings {
  // A value of -1 means none so far. Each first and last pair is filled as the levels pass in
  // rising v and becomes the range named in a warning.
  int first_lost = -1, last_lost = -1;  // trusted on the edge error, not on the budget
  double largest_miss = 0.0, largest_move = 0.0;
  bool without_points = false;
  int first_missing = -1, missing_degree = 0;  // the lowest v some higher degree lacks, and that degree
  int first_bv_lost = -1, last_bv_lost = -1;    // within the budget, but Bv's error above kTrustedBvOfBv of Bv
  double largest_bv_error = 0.0, largest_bv_part = 0.0;
};

// Settles one level's budget, Bv error and trust, and records in found why trust was lost. The fit
// miss must already be set. With no higher degrees the move counts as zero.
void judge(VibrationalLevel& level, const std::vector<HigherDegree>& higher, Findings& found) {
  bool missing = false;
  std::optional<double> bv_move;
  for (const HigherDegree& degree : higher) {
    const auto same = std::find_if(degree.levels.begin(), degree.levels.end(),
                                   [&](const VibrationalLevel& other) { return other.v == level.v; });
    if (same == degree.levels.end()) {
      // Of several degrees that lack this level the first, and so the lowest, is recorded; a later
      // level replaces the record only if its v is smaller.
      if (!missing && (found.first_missing < 0 || level.v < found.first_missing)) {
        found.first_missing = level.v;
        found.missing_degree = degree.norder;
      }
      missing = true;
      continue;
    }
    level.degree_move_cm = std::max(level.degree_move_cm.value_or(0.0), std::fabs(same->energy_cm - level.energy_cm));
    bv_move = std::max(bv_move.value_or(0.0), std::fabs(same->bv_cm - level.bv_cm));
  }
  // One higher degree without this level is enough to leave the budget and the Bv error empty,
  // which fails the tests below.
  if (level.fit_miss_cm && !missing) {
    level.error_budget_cm = level.edge_error_cm + *level.fit_miss_cm + level.degree_move_cm.value_or(0.0);
    // Bv's: a miss dV where the level lives moves Bv by at most
    // max |dV| sum |dBv/dV_i|.
    level.bv_error_cm = level.bv_edge_error_cm + *level.fit_miss_cm * level.bv_per_hartree + bv_move.value_or(0.0);
  }
  const bool was_trusted = level.trusted;
  // An energy of 500 cm-1 allows 0.01 cm-1, so parts of 0.002, 0.003 and 0.001 pass with 0.006. A
  // budget equal to the limit fails.
  level.trusted =
      was_trusted && level.error_budget_cm && *level.error_budget_cm < trusted_error_budget_cm(level.energy_cm);
  if (level.trusted && !(level.bv_error_cm && *level.bv_error_cm <= kTrustedBvOfBv * level.bv_cm)) {
    level.trusted = false;
    if (found.first_bv_lost < 0) found.first_bv_lost = level.v;
    found.last_bv_lost = level.v;
    found.largest_bv_error = std::max(found.largest_bv_error, level.bv_error_cm.value_or(0.0));
    found.largest_bv_part = std::max(found.largest_bv_part, level.bv_error_cm.value_or(0.0) / level.bv_cm);
    // Leaving here keeps the level out of the budget losses below, so each lost level is recorded
    // under one reason.
    return;
  }
  // A level that arrived untrusted does not widen the lost range, so the new warnings describe
  // trust withdrawn in this pass.
  if (!was_trusted || level.trusted) return;
  if (found.first_lost < 0) found.first_lost = level.v;
  found.last_lost = level.v;
  found.largest_miss = std::max(found.largest_miss, level.fit_miss_cm.value_or(0.0));
  found.largest_move = std::max(found.largest_move, level.degree_move_cm.value_or(0.0));
  if (!level.fit_miss_cm) found.without_points = true;
}

// Call only when first_lost is set. The clause on the degrees is left out when no higher degree
// was solved.
std::string lost_trust_sentence(const Findings& found, const LevelTrustInput& in, const std::vector<HigherDegree>& higher) {
  const bool one = found.first_lost == found.last_lost;
  const std::string levels = level_range_text(found.first_lost, found.last_lost);
  std::string sentence = found.without_points
                             ? "No point lies where some of " + levels + " live, so the fit is not checked there"
                             : "The fitted polynomial misses the points where " + levels + (one ? " lives" : " live") +
                                   " by up to " + cm_text(found.largest_miss) + " cm-1";
  if (!higher.empty()) {
    sentence += std::string(", and ") + (one ? "it moves" : "they move") + " by up to " + cm_text(found.largest_move) +
                " cm-1 from Norder " + std::to_string(in.norder) + " to the degrees up to " +
                std::to_string(higher.back().norder);
  }
  // The level named always falls inside the reported range: with v = 3 to 6 lost, a first missing
  // level of 5 is named as 5, one of 2 as 3, and one of 8 drops the remark.
  if (found.first_missing >= 0 && found.first_missing <= found.last_lost) {
    sentence += " (Norder " + std::to_string(found.missing_degree) + " has no level v = " +
                std::to_string(std::max(found.first_missing, found.first_lost)) + ")";
  }
  return sentence + ": with the edge error, " + (one ? "an error budget" : "error budgets") + " above " +
         cm_text(kTrustedErrorBudgetCm) + " cm-1 and 1e-5 of " + (one ? "its energy" : "their energies") + ", so " +
         (one ? "it is" : "they are") + " not trusted, although the window holds " + (one ? "it." : "them.");
}

}  // namespace

double trusted_error_budget_cm(double energy_cm) {
  // The two limits meet at 1000 cm-1; a level at 3000 cm-1 is allowed 0.03 cm-1.
  return std::max(kTrustedErrorBudgetCm, kTrustedErrorBudgetOfEnergy * energy_cm);
}

VibrationalLevels judge_level_trust(VibrationalLevels out, const LevelTrustInput& in) {
  // Without a minimum there is no absolute energy to compare with the polynomial, so the levels go
  // back untouched.
  if (out.levels.empty() || !out.minimum_hartree) return out;
  const WeightedMiss misses(in);
  for (VibrationalLevel& level : out.levels) level.fit_miss_cm = misses.of(out, level);
  // The higher degrees' levels cost a solve each: only when they can decide.
  const bool undecided = std::any_of(out.levels.begin(), out.levels.end(), [](const VibrationalLevel& level) {
    // A degree move can only add to the budget, so a level already at its limit cannot be rescued
    // by solving more degrees. At 500 cm-1, an edge error of 0.004 and a miss of 0.009 already
    // exceed 0.01. One level still below its limit brings in the higher degrees for all of them.
    return level.trusted && level.fit_miss_cm &&
           level.edge_error_cm + *level.fit_miss_cm < trusted_error_budget_cm(level.energy_cm);
  });
  const std::vector<HigherDegree> higher = undecided ? higher_degrees(in) : std::vector<HigherDegree>{};
  Findings found;
  for (VibrationalLevel& level : out.levels) judge(level, higher, found);
  if (found.first_lost < 0 && found.first_bv_lost < 0) return out;

  if (found.first_lost >= 0) out.warnings.push_back(lost_trust_sentence(found, in, higher));
  if (found.first_bv_lost >= 0) {
    const bool one = found.first_bv_lost == found.last_bv_lost;
    out.warnings.push_back("The Bv of " + level_range_text(found.first_bv_lost, found.last_bv_lost) + " " +
                           (one ? "is" : "are") + " uncertain by up to " + cm_text(found.largest_bv_error) +
                           " cm-1 (" + text(found.largest_bv_part, 2) +
                           " of Bv) from the window's ends and the fit, more than 1e-5 of Bv, so " +
                           (one ? "that level is" : "those levels are") + " not trusted.");
  }
  // A range may span a level that kept its trust, so the callers also check the level's own flag.
  const auto lost = [&](int v) {
    return (found.first_lost >= 0 && found.first_lost <= v && v <= found.last_lost) ||
           (found.first_bv_lost >= 0 && found.first_bv_lost <= v && v <= found.last_bv_lost);
  };
  const VibrationalLevel* ground = &out.levels[0];
  // Null when v = 0 is the only level; first_lost below tests it before use.
  const VibrationalLevel* first = out.levels.size() > 1 ? &out.levels[1] : nullptr;
  const bool ground_lost = lost(0) && !ground->trusted;
  const bool first_lost = first && lost(1) && !first->trusted;
  if (ground_lost) {
    out.zero_point_energy_cm.reset();
    out.b0_cm.reset();
    // Read before the reset, so that the warning mentions the fundamental only if there was one to
    // withdraw.
    const bool had_fundamental = out.fundamental_cm.has_value();
    out.fundamental_cm.reset();
    out.warnings.push_back(std::string("The zero-point energy") + (had_fundamental ? ", the fundamental" : "") +
                           " and B0 are not given: v = 0 is not trusted.");
  } else if (ground->trusted && first_lost && out.fundamental_cm) {
    // The fundamental needs both v = 0 and v = 1, while the zero-point energy and B0 rest on v = 0
    // alone and stay.
    out.fundamental_cm.reset();
    out.warnings.push_back("The fundamental is not given: v = 1 is not trusted.");
  }
  return out;
}

}  // namespace brevon::analysis
