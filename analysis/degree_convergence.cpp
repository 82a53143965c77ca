/*
 * Compares the constants at the deck's degree with those at the higher degrees of a scan, and
 * words a warning where they move too far. differs_over holds the test and is shared by both
 * public functions, so the sentences and the list of degrees cannot disagree on what has
 * converged. The rows should come in ascending Norder, since the last one read closes the range a
 * sentence names.
 */
#include "analysis/degree_convergence.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/sentence_text.h"

namespace brevon::analysis {
namespace {

struct Checked {
  const char* name;  // as the sentences spell it
  Constant id;
};

// Both public functions loop over this table, so a constant added here gets both its sentence and
// its degree list.
constexpr Checked kChecked[] = {{"omega_e", Constant::omega_e}, {"omega_e x_e", Constant::omega_e_x_e}};

// Whether a higher degree differs from the deck's, and the degrees looked at.
bool differs_over(const Checked& check, const std::vector<DegreeScanRow>& rows, const DegreeScanRow& here,
                  std::vector<int>* degrees) {
  // Without a value at the deck's degree there is nothing to compare: the constant counts as not
  // differing and degrees is left untouched.
  const auto& at_degree = here.values[check.id];
  if (!at_degree) return false;
  const double own_error = here.standard_error[check.id].value_or(0.0);
  bool differs = false;
  // degrees is filled whether or not anything differs, so it means something only when the result
  // is true.
  if (degrees) degrees->push_back(here.norder);
  for (const DegreeScanRow& row : rows) {
    const auto& value = row.values[check.id];
    if (row.norder <= here.norder || !value) continue;
    const double error = std::max(own_error, row.standard_error[check.id].value_or(0.0));
    // A missing standard error counts as 0, which leaves the 0.1 % limit. From 2178.11 with error
    // 1.0 to 2172.78 with error 0.2 the move is 5.33 and the limit max(1.0, 2.178), so it differs.
    const double allowed = std::max(error, kConvergedFraction * std::fabs(*at_degree));
    if (std::fabs(*value - *at_degree) > allowed) differs = true;
    if (degrees) degrees->push_back(row.norder);
  }
  return differs;
}

std::optional<std::string> convergence_of(const Checked& check, const std::vector<DegreeScanRow>& rows,
                                          const DegreeScanRow& here) {
  if (!differs_over(check, rows, here, nullptr)) return std::nullopt;
  // Safe to dereference, as differs_over returns true only when this value exists.
  const double at_degree = *(here.values[check.id]);
  double lowest = at_degree, highest = at_degree;
  int last_degree = here.norder;
  for (const DegreeScanRow& row : rows) {
    const auto& value = row.values[check.id];
    if (row.norder <= here.norder || !value) continue;
    // Degrees within the limit widen the range too: 2178.11, 2178.12, 2178.10 and 2171 give 2171
    // to 2178.12.
    lowest = std::min(lowest, *value);
    highest = std::max(highest, *value);
    last_degree = row.norder;
  }
  const double spread = highest - lowest;
  return std::string(check.name) + " is " + text(at_degree, 6) + " cm-1 at Norder " + std::to_string(here.norder) +
         " and covers " + text(lowest, 6) + " to " + text(highest, 6) + " cm-1 over Norder " +
         std::to_string(here.norder) + " to " + std::to_string(last_degree) + " (a spread of " + text(spread, 3) +
         " cm-1, " + text(100.0 * spread / std::fabs(at_degree), 2) +
         " %), more than the standard errors and 0.1 %: the constants have not converged with the degree.";
}

}  // namespace

std::vector<std::string> degree_convergence_warnings(const std::vector<DegreeScanRow>& rows, int norder) {
  const auto here = std::find_if(rows.begin(), rows.end(), [&](const DegreeScanRow& row) { return row.norder == norder; });
  const bool any_above = std::any_of(rows.begin(), rows.end(), [&](const DegreeScanRow& row) { return row.norder > norder; });
  // This sentence keeps an unchecked scan apart from a converged one, which returns an empty list.
  if (here == rows.end() || !any_above) {
    return {"The degree scan has no degree above the deck's Norder " + std::to_string(norder) +
            ", so the convergence of the constants and the levels with the degree is not checked."};
  }
  std::vector<std::string> sentences;
  for (const Checked& check : kChecked) {
    if (auto sentence = convergence_of(check, rows, *here)) sentences.push_back(std::move(*sentence));
  }
  return sentences;
}

std::vector<int> unconverged_degrees(const std::vector<DegreeScanRow>& rows, int norder, Constant id) {
  const auto here = std::find_if(rows.begin(), rows.end(), [&](const DegreeScanRow& row) { return row.norder == norder; });
  // Unlike the warnings, this gives an empty list for a missing deck row as well, so empty alone
  // does not prove convergence.
  if (here == rows.end()) return {};
  for (const Checked& check : kChecked) {
    if (check.id != id) continue;
    std::vector<int> degrees;
    if (differs_over(check, rows, *here, &degrees)) return degrees;
  }
  return {};
}

}  // namespace brevon::analysis
