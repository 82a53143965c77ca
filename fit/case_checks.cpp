#include "fit/case_checks.h"

#include <string>

#include "fit/case_data.h"
#include "textio/read_context.h"

namespace brevon {
namespace {

// The distances of the case's points as read, for the checks that compare them.
double g_distances[kMaxPoints];
int g_points_read = 0;
double g_shortest = 0.0;
double g_longest = 0.0;
bool g_same_distance_warned = false;
bool g_decimal_comma_warned = false;

// The first earlier point at the distance of point k, or 0.
int earlier_point_at(int k, double distance) {
  for (int j = 1; j < k; ++j) {
    if (g_distances[j - 1] == distance) return j;
  }
  return 0;
}

}  // namespace

void check_point_count(int npts, int n) {
  g_points_read = 0;
  g_same_distance_warned = false;
  g_decimal_comma_warned = false;
  const int points = npts > 0 ? npts : 0;
  if (points < n) {
    warn("fewer points (" + std::to_string(points) + ") than coefficients (" + std::to_string(n) +
         "): the fit is underdetermined, so its constants mean nothing");
  } else if (points == n) {
    warn("as many points as coefficients (" + std::to_string(n) +
         "): no residual degrees of freedom are left, so the standard deviation means nothing");
  }
}

void check_point(int k, int npts, double distance, const Reader& deck) {
  if (!g_decimal_comma_warned && !deck.digit_leftover().empty()) {
    g_decimal_comma_warned = true;
    // Named only here: every point of every case passes this check.
    const std::string point = "point " + std::to_string(k) + " of " + std::to_string(npts);
    warn(point + " " + deck_place(deck.digit_leftover_line(), deck.console()) + " has " +
         quoted_deck_text(deck.digit_leftover()) +
         " left over after its two values: a decimal comma? ('0,5' reads as the two values 0 and 5)");
  }
  if (!g_same_distance_warned) {
    if (const int j = earlier_point_at(k, distance); j > 0) {
      g_same_distance_warned = true;
      warn("points " + std::to_string(j) + " and " + std::to_string(k) + " are at the same distance (" +
           bohr_text(distance) + " bohr)");
    }
  }
  g_distances[k - 1] = distance;
  if (k == 1 || distance < g_shortest) g_shortest = distance;
  if (k == 1 || distance > g_longest) g_longest = distance;
  g_points_read = k;
}

void check_expansion_point(double shift, bool moved) {
  if (g_points_read == 0 || (shift >= g_shortest && shift <= g_longest)) return;
  warn("the final expansion point (" + bohr_text(shift) + " bohr) is outside the points' range (" +
       bohr_text(g_shortest) + " to " + bohr_text(g_longest) + " bohr): " +
       (moved ? "the minimum is extrapolated" : "the constants are extrapolated"));
}

}  // namespace brevon
