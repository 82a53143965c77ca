/*
 * Turns a scan of polynomial fits into one value and uncertainty per constant. Each degree is
 * scored once from its residuals; then, for each constant, the degrees with a value, an error and
 * a close enough fit become candidates, the lowest score picks the value, and the distances to
 * other candidates widen its uncertainty. A second pass can only widen it further, so it runs
 * after the first. The outcome for omega_e alone decides which warning is written, if any.
 */
#include "analysis/recommended_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/degree_convergence.h"
#include "analysis/perturbation.h"
#include "analysis/polynomial.h"
#include "analysis/residual_waves.h"

namespace brevon::analysis {
namespace {

// What the rule reads of one degree's fit.
struct DegreeQuality {
  int norder = 0;
  double aicc = 0.0;
  double largest_miss_cm = 0.0;
  bool waves = false;
};

// Gives nothing when the degree has no fit or too few points to keep the divisor n - p - 1
// positive. The degree indexes the fits unchecked, so the caller compares it with their number
// first.
std::optional<DegreeQuality> quality_of(const RecommendedInput& in, int degree) {
  const auto& fit = in.fits[std::size_t(degree)];
  // For 45 points and degree 8, p is 9 and the penalty on the coefficients is 18 + 180 / 35 =
  // 23.1.
  const double n = double(in.x.size()), p = double(degree + 1);
  if (!fit || n - p - 1.0 <= 0.0) return std::nullopt;
  std::vector<double> residual(in.x.size());
  DegreeQuality quality;
  quality.norder = degree;
  for (std::size_t i = 0; i < in.x.size(); ++i) {
    residual[i] = in.energy_hartree[i] - evaluate(fit->coefficients, in.x[i]);
    quality.largest_miss_cm = std::max(quality.largest_miss_cm, std::fabs(residual[i]) * physical::kReportCmPerHartree);
  }
  // A fit through every point: its AICc is -infinity, the lowest there is.
  quality.aicc = fit->sum_of_squares > 0.0
                     ? n * std::log(fit->sum_of_squares / n) + 2.0 * p + 2.0 * p * (p + 1.0) / (n - p - 1.0)
                     : -std::numeric_limits<double>::infinity();
  // No verdict, as when too few residuals differ from 0, counts as no waves.
  const auto waves = residual_waves(in.distance_bohr, residual, degree + 1);
  quality.waves = waves && waves->waves;
  if (!std::isfinite(quality.largest_miss_cm) || std::isnan(quality.aicc)) return std::nullopt;
  return quality;
}

const DegreeScanRow* row_of(const std::vector<DegreeScanRow>& rows, int degree) {
  for (const DegreeScanRow& row : rows) {
    if (row.norder == degree) return &row;
  }
  return nullptr;
}

// The pointer reaches into the caller's vector of qualities, which must not grow while candidates
// exist.
struct Candidate {
  const DegreeQuality* quality;
  double value, standard_error;
};

struct Recommended {
  RecommendedValue value;
  int best_degree = 0;
  bool widened = false;  // step 3 took degrees in
};

// Steps 2 to 4 of the rule on one constant's candidates.
Recommended recommend(const std::vector<Candidate>& candidates, int norder) {
  Recommended result;
  RecommendedValue& out = result.value;
  if (candidates.empty()) return result;
  // On equal scores the earlier candidate wins, which is the lower degree when the scan's rows
  // ascend.
  const Candidate& best = *std::min_element(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    return a.quality->aicc < b.quality->aicc;
  });
  result.best_degree = best.quality->norder;
  const int from = std::min(norder, best.quality->norder), to = std::max(norder, best.quality->norder);
  // Candidates keep the order of the scan's rows, so the last is the highest degree only if those
  // rows ascend.
  const bool at_the_top = best.quality->norder == candidates.back().quality->norder;
  const int below_the_top = candidates.size() > 1 ? candidates[candidates.size() - 2].quality->norder : -1;
  double spread = 0.0;
  for (const Candidate& c : candidates) {
    const double a = c.quality->aicc, lowest = best.quality->aicc;
    // When the lowest score is -infinity, the difference of two such scores is NaN and would drop
    // even the chosen degree, so equality is tested instead.
    const bool supported = std::isinf(lowest) ? a == lowest : a - lowest <= kAkaikeSupport;
    // The deck's degree bounds the range even when it is no candidate itself: with deck degree 8,
    // chosen degree 13 and candidates from 10 up, 10 to 13 are taken.
    const bool between = best.quality->waves && c.quality->norder >= from && c.quality->norder <= to;
    const bool last_step = at_the_top && c.quality->norder == below_the_top;
    if (!supported && !between && !last_step) continue;
    if (!supported && between) result.widened = true;
    out.degrees.push_back(c.quality->norder);
    spread = std::max(spread, std::fabs(c.value - best.value));
  }
  const double uncertainty = std::hypot(best.standard_error, spread);
  // An empty result has no value, which also makes the step 5 pass leave it alone.
  if (!std::isfinite(uncertainty)) return {};
  out.value = best.value;
  out.uncertainty = uncertainty;
  return result;
}

// Step 5: a constant the degree convergence check finds unconverged (its
// value moves over the deck's degree and the higher ones by more than their
// errors and 0.1 %): the uncertainty covers the values of the degrees its
// warning names that are candidates at or above the chosen one (a degree
// below it fits worse by the criterion), so that the recommended value never
// claims more than the scan shows.
void cover_unconverged_degrees(const RecommendedInput& in, Constant id,
                               const std::vector<Candidate>& candidates, Recommended& recommended) {
  RecommendedValue& out = recommended.value;
  if (!out.value || !out.uncertainty) return;
  const std::vector<int> named = unconverged_degrees(in.rows, in.norder, id);
  double spread = 0.0;
  for (const int degree : named) {
    const bool candidate = std::any_of(candidates.begin(), candidates.end(),
                                       [&](const Candidate& c) { return c.quality->norder == degree; });
    if (!candidate || degree < recommended.best_degree) continue;
    const DegreeScanRow* row = row_of(in.rows, degree);
    if (!row || !row->values[id]) continue;
    spread = std::max(spread, std::fabs(*row->values[id] - *out.value));
    if (std::find(out.degrees.begin(), out.degrees.end(), degree) == out.degrees.end()) out.degrees.push_back(degree);
  }
  // Step 5 appends its degrees at the end; the warning on waves reads the first and last entries
  // as the lowest and highest degree.
  std::sort(out.degrees.begin(), out.degrees.end());
  const DegreeScanRow* best = row_of(in.rows, recommended.best_degree);
  const double se = best ? best->standard_error[id].value_or(0.0) : 0.0;
  // The larger of the two is kept, not their sum. With a standard error of 0.5 and an uncertainty
  // of 0.6 so far, a named degree 1.2 away raises it to 1.3, while one 0.1 away gives 0.51 and
  // leaves 0.6.
  const double covering = std::max(*out.uncertainty, std::hypot(se, spread));
  if (std::isfinite(covering)) out.uncertainty = covering;
}

}  // namespace

Recommendation recommended_values(const RecommendedInput& in) {
  // Filled completely before any candidate takes the address of an element.
  std::vector<DegreeQuality> qualities;
  for (const DegreeScanRow& row : in.rows) {
    if (row.norder >= int(in.fits.size())) continue;
    if (auto quality = quality_of(in, row.norder)) qualities.push_back(*quality);
  }
  Recommendation out;
  Recommended of_omega_e;
  for (const ConstantInfo& info : kConstants) {
    std::vector<Candidate> candidates;
    for (const DegreeQuality& quality : qualities) {
      // Not null: each quality was made from a row of this same scan.
      const DegreeScanRow* row = row_of(in.rows, quality.norder);
      const auto& value = row->values[info.id];
      const auto& error = row->standard_error[info.id];
      const auto& omega_e = row->values.omega_e_cm;
      if (!value || !error || !omega_e) continue;
      // The limit scales with this degree's own omega_e, whichever constant is treated: at 2170
      // cm-1 a miss of 17 cm-1 passes and one of 246 does not.
      if (quality.largest_miss_cm > kLargestMissOfOmegaE * *omega_e) continue;
      candidates.push_back({&quality, *value, *error});
    }
    Recommended recommended = recommend(candidates, in.norder);
    cover_unconverged_degrees(in, info.id, candidates, recommended);
    out.constants[info.id] = recommended.value;
    if (info.id == Constant::omega_e) of_omega_e = recommended;
  }
  const RecommendedValue& omega = out.constants.omega_e_cm;
  if (!omega.value) {
    out.warnings.push_back(
        "No degree of the scan follows the points to within 1 % of its omega_e with the standard errors it needs, "
        "so no constant has a recommended value.");
  } else if (of_omega_e.widened) {
    out.warnings.push_back(
        "The residuals of Norder " + std::to_string(of_omega_e.best_degree) +
        ", the degree the Akaike criterion prefers, run in waves: no degree of the scan fits the points to their "
        "noise, so the recommended values' uncertainties cover every degree from Norder " +
        std::to_string(omega.degrees.front()) + " to " + std::to_string(omega.degrees.back()) + ".");
  }
  return out;
}

}  // namespace brevon::analysis
