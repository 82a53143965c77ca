/*
 * Flags decks that would run to the end yet give doubtful constants. The functions share
 * state.checks and depend on their order: the point count clears the previous case's flags, each
 * point in ascending k then extends the stored distances and their range, and the final shift is
 * judged against that range.
 */
#include "fit/case_checks.h"

#include <string>

#include "fit/case_data.h"
#include "textio/read_context.h"

namespace brevon {
namespace {

// The first earlier point at the distance of point k, or 0.
int earlier_point_at(const CaseChecks& checks, int k, double distance) {
  // Equality is exact, so distances differing in the last bit count as different; among several
  // matches the lowest number is returned.
  for (int j = 1; j < k; ++j) {
    if (checks.distances[j - 1] == distance) return j;
  }
  return 0;
}

}  // namespace

void check_point_count(CaseState& state, int npts, int n) {
  // The range is not reset here: point 1 overwrites it, and points_read = 0 keeps
  // check_expansion_point from using it before then.
  state.checks.points_read = 0;
  state.checks.same_distance_warned = false;
  state.checks.decimal_comma_warned = false;
  const int points = npts > 0 ? npts : 0;
  if (points < n) {
    warn(state, "fewer points (" + std::to_string(points) + ") than coefficients (" + std::to_string(n) +
                    "): the fit is underdetermined, so its constants mean nothing");
  } else if (points == n) {
    warn(state, "as many points as coefficients (" + std::to_string(n) +
                    "): no residual degrees of freedom are left, so the standard deviation means nothing");
  }
}

void check_point(CaseState& state, int k, int npts, double distance, const Reader& deck) {
  CaseChecks& checks = state.checks;
  if (!checks.decimal_comma_warned && !deck.digit_leftover().empty()) {
    checks.decimal_comma_warned = true;
    // Named only here: every point of every case passes this check.
    const std::string point = "point " + std::to_string(k) + " of " + std::to_string(npts);
    warn(state, point + " " + deck_place(deck.digit_leftover_line(), deck.console()) + " has " +
                    quoted_deck_text(deck.digit_leftover()) +
                    " left over after its two values: a decimal comma? ('0,5' reads as the two values 0 and 5)");
  }
  // Beyond every earlier distance (the usual ascending deck), no earlier
  // point can be at this one.
  const bool beyond_earlier = k > 1 && (distance > checks.longest || distance < checks.shortest);
  // The comparisons above are strict so that a repeated end value is still looked up: after 1.2
  // and 1.4, a third point at 1.6 skips the search, while one at 1.4 is searched and matches point
  // 2.
  if (!checks.same_distance_warned && !beyond_earlier) {
    if (const int j = earlier_point_at(checks, k, distance); j > 0) {
      checks.same_distance_warned = true;
      warn(state, "points " + std::to_string(j) + " and " + std::to_string(k) + " are at the same distance (" +
                      bohr_text(distance) + " bohr)");
    }
  }
  // k must lie within 1 to kMaxPoints, the size of the array.
  checks.distances[k - 1] = distance;
  if (k == 1 || distance < checks.shortest) checks.shortest = distance;
  if (k == 1 || distance > checks.longest) checks.longest = distance;
  checks.points_read = k;
}

void check_expansion_point(CaseState& state, double shift, bool moved) {
  const CaseChecks& checks = state.checks;
  // Both ends count as inside. The range holds distances as read, so shift must be on that scale,
  // not a displacement like those in state.R.
  if (checks.points_read == 0 || (shift >= checks.shortest && shift <= checks.longest)) return;
  warn(state, "the final expansion point (" + bohr_text(shift) + " bohr) is outside the points' range (" +
                  bohr_text(checks.shortest) + " to " + bohr_text(checks.longest) + " bohr): " +
                  (moved ? "the minimum is extrapolated" : "the constants are extrapolated"));
}

}  // namespace brevon
