// The curve through the points carried on beyond them: an inner wall before
// the first point and a tail after the last, each a closed form whose value
// and slope (the tail's curvature too, where its asymptote is fitted) are
// the curve's at that end point, so that the levels near the top of the
// well, and those above the last point, can be solved on one curve.
//
// The forms (r in bohr, heights in hartree above the lowest point):
// - inner wall, through the first point's value and slope, above the
//   curve's minimum m: m + A exp(-b r) / r, or m + A / r^n where b would be
//   negative; the other of the two is the second continuation, and a Morse
//   wall m + D (1 - exp(-beta (r - re)))^2 through the minimum the third.
// - tail with the asymptote E given (or reached by the points): the
//   long-range form E - C6 / r^6 - C8 / r^8 through the last point's value
//   and slope (E - Cn / r^n, one power, when C6 or C8 would be negative);
//   the second, an exponential approach E - D exp(-beta (r - rN)).
// - tail with the asymptote fitted, the last point past the curve's
//   inflection (curvature below 0): through its value, slope and curvature,
//   the exponential approach E - D exp(-beta (r - rN)) and the long-range
//   form E - C6 / r^6 - C8 / r^8 (E - Cn / r^n where C6 comes out negative).
//   The points approach the asymptote when the long-range form has C6 > 0
//   and leaves less than a tenth of the depth to rise beyond the last
//   point: the long-range form is then the continuation, else the
//   exponential one, and the other is the second. The asymptote is an
//   estimate: its uncertainty is the largest distance to the second form's,
//   the same form's on the second interpolant (another order), and a Morse
//   curve's m + D (1 - exp(-beta (r - re)))^2 through the minimum and the
//   last point's value and slope, and at least half the rise left beyond
//   the last point (on exact curves scanned to 0.5 - 0.95 De the estimates
//   miss by up to a third of it).
// - a tail that still curves upward at the last point (before the
//   inflection): the Morse curve above as the continuation, the curve held
//   level beyond the last point as the second, and no asymptote (the
//   points say too little of it).
// - no form where the curve does not rise away from the well at that end:
//   the continued curve stops at the point, as the points do.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/points_curve.h"
#include "analysis/potential_curve.h"

namespace brevon::analysis {

enum class EndFormKind {
  none,                  // the curve stops at the point
  level,                 // held at the end point's height
  exponential_wall,      // m + y1 (r1 / r) exp(-b (r - r1))
  power_wall,            // m + y1 (r1 / r)^n
  long_range,            // E - a (rN / r)^6 - c (rN / r)^8
  inverse_power,         // E - D (rN / r)^n
  exponential_approach,  // E - D exp(-beta (r - rN))
  morse,                 // m + D (1 - exp(-beta (r - re)))^2
};

// One closed form at one end, its parameters in atomic units.
struct EndForm {
  EndFormKind kind = EndFormKind::none;
  double end_bohr = 0.0;     // r1 or rN: the form holds beyond it
  double base = 0.0;         // E (the asymptote) or m (the minimum), height above the reference
  double scale = 0.0;        // y1, D, or a
  double second = 0.0;       // c (long_range)
  double rate = 0.0;         // b, n or beta
  double centre_bohr = 0.0;  // re (morse)

  double height(double r) const;
  double slope(double r) const;
  double curvature(double r) const;
  // The form in words and its parameters by name (hartree, bohr), for the JSON.
  std::string text() const;
  std::vector<std::pair<std::string, double>> parameters() const;
  // Its asymptote above the reference, when it has one.
  std::optional<double> asymptote() const;
};

// The points' curve with a form before its first point and one after its
// last, from from_bohr to to_bohr (heights above the points' reference).
class ContinuedCurve final : public PotentialCurve {
 public:
  ContinuedCurve(const PointsCurve& points, EndForm inner, EndForm outer, double from_bohr, double to_bohr);

  double holds_from_bohr() const override { return from_; }
  double holds_to_bohr() const override { return to_; }
  double reference_hartree() const override { return points_->reference_hartree(); }
  double height(double r) const override;
  double slope(double r) const override;
  double curvature(double r) const override;
  void grid_heights(double first_bohr, double step_bohr, std::span<double> out) const override;

  const EndForm& inner() const { return inner_; }
  const EndForm& outer() const { return outer_; }

 private:
  const PointsCurve* points_;
  EndForm inner_, outer_;
  double from_ = 0.0, to_ = 0.0;
};

// Where the asymptote comes from.
enum class AsymptoteSource { points, given, fitted_tail };

// The forms chosen at both ends of a curve, their second continuations and
// the asymptote.
struct Continuation {
  EndForm inner, inner_second, inner_third;
  EndForm outer, outer_second;
  std::optional<double> asymptote_height;      // above the reference
  double asymptote_uncertainty_hartree = 0.0;  // 0 when given
  AsymptoteSource source = AsymptoteSource::fitted_tail;
};

struct ContinuationInput {
  std::optional<double> given_asymptote_height;    // above the reference
  std::optional<double> reached_asymptote_height;  // the points reach it (flat to 1 cm-1)
  double minimum_bohr = 0.0, minimum_height = 0.0;
};

// The forms fitted to the ends of a curve.
Continuation continuation_of(const PointsCurve& points, const ContinuationInput& input);

// The same kinds of form refitted to another curve through the same points
// (its uncertainty not computed), with the same given or reached asymptote.
Continuation refitted(const Continuation& chosen, const PointsCurve& points, const ContinuationInput& input);

}  // namespace brevon::analysis
