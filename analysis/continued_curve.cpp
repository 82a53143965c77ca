/*
 * Extends a curve through points past both ends with closed forms, and reads height, slope and
 * curvature from the piece that covers r. continuation_of samples the curve at its first and last
 * point, solves for the parameters of several candidate forms and picks a main form and
 * alternatives for each end. A solver returns nothing when the end values do not admit its form,
 * and the choice then falls to another. The chosen forms go into a ContinuedCurve, which uses them
 * only outside the points. refitted needs an earlier Continuation: it keeps the kinds and solves
 * them again on another curve.
 */
#include "analysis/continued_curve.h"

#include <cmath>

namespace brevon::analysis {
namespace {

// A tail leaves less than this fraction of the depth to rise beyond the last
// point when the points approach the asymptote.
constexpr double kApproachFraction = 0.1;
// The fitted asymptote is uncertain by at least this fraction of the rise
// left beyond the last point.
constexpr double kRiseUncertainty = 0.5;

// What the solvers below see of the points' curve: a form depends on the shape at one end only,
// besides the minimum or asymptote passed in.
struct EndValues {
  double r = 0.0, height = 0.0, slope = 0.0, curvature = 0.0;
};

EndValues end_values(const PointsCurve& points, bool last) {
  const double r = last ? points.holds_to_bohr() : points.holds_from_bohr();
  return {r, points.height(r), points.slope(r), points.curvature(r)};
}

// The arguments run scale, rate, second, while EndForm declares second before rate, so the fields
// are set by name. centre_bohr stays 0 here; morse_through sets it afterwards.
EndForm form(EndFormKind kind, double end, double base, double scale, double rate, double second = 0.0) {
  EndForm f;
  f.kind = kind;
  f.end_bohr = end;
  f.base = base;
  f.scale = scale;
  f.rate = rate;
  f.second = second;
  return f;
}

// Zero, infinity and NaN all fail, so a value that passes can be used as a divisor. The callers
// negate whole conditions for the same reason: a NaN in a comparison then ends in rejection.
bool positive(double x) { return std::isfinite(x) && x > 0.0; }

// The inner wall through the first point's value and slope, above the minimum.
std::optional<EndForm> wall_form(EndFormKind kind, const EndValues& e, double minimum) {
  const double y = e.height - minimum;
  if (!(positive(y) && e.slope < 0.0)) return std::nullopt;
  // Both rates come from slope / y at the first point: -b - 1/r for the exponential wall, -n / r
  // for the power. With y = 0.1, slope = -0.2 and r = 2, b = 2 - 0.5 = 1.5 and n = 4.
  const double rate = kind == EndFormKind::exponential_wall ? -e.slope / y - 1.0 / e.r : -e.slope * e.r / y;
  if (!positive(rate)) return std::nullopt;
  return form(kind, e.r, minimum, y, rate);
}

// The tail through the last point's value and slope toward a known asymptote.
std::optional<EndForm> tail_to(EndFormKind kind, const EndValues& e, double asymptote) {
  const double d = asymptote - e.height;
  if (!(positive(d) && positive(e.slope))) return std::nullopt;
  switch (kind) {
    case EndFormKind::long_range: {
      // With a + c = d from the value and 6a + 8c = slope r from the slope, c = (slope r - 6d) /
      // 2. For d = 0.01 and slope r = 0.07 both c and a are 0.005. The form therefore needs slope
      // r / d from 6 up to, but not including, 8.
      const double c = 0.5 * (e.slope * e.r - 6.0 * d);
      if (!(c >= 0.0 && d - c > 0.0)) return std::nullopt;
      return form(kind, e.r, asymptote, d - c, 0.0, c);
    }
    // One power fits any positive d and slope, with n = slope r / d, so it can stand in where the
    // two-term form is refused.
    case EndFormKind::inverse_power: return form(kind, e.r, asymptote, d, e.slope * e.r / d);
    case EndFormKind::exponential_approach: return form(kind, e.r, asymptote, d, e.slope / d);
    default: return std::nullopt;
  }
}

// The tail through the last point's value, slope and curvature, its asymptote fitted.
std::optional<EndForm> fitted_tail(EndFormKind kind, const EndValues& e) {
  const double s = e.slope, k = e.curvature, r = e.r;
  if (!(positive(s) && k < 0.0 && std::isfinite(k))) return std::nullopt;
  switch (kind) {
    case EndFormKind::long_range: {
      // Slope and curvature give s r = 6a + 8c and -k r^2 = 42a + 72c; subtracting seven times the
      // first from the second leaves 16c. For s r = 14 and -k r^2 = 114, c = 1 and a = 1. Unlike
      // in tail_to, c may be negative here, as long as a and the remaining rise a + c are
      // positive.
      const double c = (-k * r * r - 7.0 * s * r) / 16.0;
      const double a = (s * r - 8.0 * c) / 6.0;
      if (!(positive(a) && positive(a + c))) return std::nullopt;
      return form(kind, r, e.height + a + c, a, 0.0, c);
    }
    case EndFormKind::inverse_power: {
      // For a single power -k r / s = n + 1, and the remaining rise follows from s r = n d. With s
      // = 0.02, r = 5 and k = -0.028, n = 6 and d = 0.1 / 6, about 0.0167.
      const double n = -k * r / s - 1.0;
      if (!positive(n)) return std::nullopt;
      const double d = s * r / n;
      return form(kind, r, e.height + d, d, n);
    }
    case EndFormKind::exponential_approach: {
      // The slope is d beta and the curvature -d beta^2, so their ratio gives beta. The check
      // above keeps s positive and k negative, hence beta and d positive.
      const double beta = -k / s;
      const double d = s / beta;
      return form(kind, r, e.height + d, d, beta);
    }
    default: return std::nullopt;
  }
}

// A Morse curve through the minimum and an end point's value and slope.
// Outward, with L = rN - re, 2 y beta / (exp(beta L) - 1) = s, which falls
// from 2 y / L at beta = 0, so has a root when the slope is below the
// harmonic one; inward, with L = re - r1, 2 beta / (1 - exp(-beta L)) = -s / y,
// which rises from 2 / L, so has one when the wall is steeper than harmonic.
std::optional<EndForm> morse_through(const EndValues& e, double minimum_bohr, double minimum) {
  const double y = e.height - minimum;
  const bool outward = e.r > minimum_bohr;
  const double length = std::abs(e.r - minimum_bohr);
  if (!(positive(y) && positive(length))) return std::nullopt;
  // Without this test no positive beta would solve the equation and the search below would have
  // nothing to bracket. For y = 0.1 and L = 2 the outward slope must lie between 0 and 0.1, and
  // the inward slope below -0.1.
  if (outward ? !(positive(e.slope) && e.slope < 2.0 * y / length) : !(-e.slope / y > 2.0 / length)) {
    return std::nullopt;
  }
  // In both directions the excess starts positive near beta = 0 and falls as beta grows, so its
  // sign alone tells on which side of the root beta lies. expm1 keeps the digits that exp(x) - 1
  // would lose for small x.
  const auto excess = [&](double beta) {
    return outward ? 2.0 * y * beta / std::expm1(beta * length) - e.slope
                   : -e.slope / y + 2.0 * beta / std::expm1(-beta * length);
  };
  // The excess is 0 / 0 at beta = 0, so low is taken as lying below the root and never evaluated.
  // high doubles from 1 / L until the sign changes or it reaches 1e6.
  double low = 0.0, high = 1.0 / length;
  while (excess(high) > 0.0 && high < 1e6) high *= 2.0;
  // Halving keeps the root between low and high; it stops at a relative width of 1e-15, near the
  // limit of a double, or after 200 steps.
  for (int step = 0; step < 200 && high - low > 1e-15 * high; ++step) {
    const double mid = 0.5 * (low + high);
    (excess(mid) > 0.0 ? low : high) = mid;
  }
  const double beta = 0.5 * (low + high);
  // The signed distance makes q less than 1 outward and greater than 1 inward; the square in the
  // depth, D = y / (1 - q)^2, serves both sides.
  const double q = std::exp(-beta * (e.r - minimum_bohr));
  EndForm f = form(EndFormKind::morse, e.r, minimum, y / ((1.0 - q) * (1.0 - q)), beta);
  f.centre_bohr = minimum_bohr;
  return f;
}

// Only the value joins the points' curve; the slope jumps to 0 at the end point.
EndForm level_at(const EndValues& e) { return form(EndFormKind::level, e.r, e.height, 0.0, 0.0); }

// The inner wall, its second and third.
void choose_inner(const PointsCurve& points, const ContinuationInput& input, Continuation& out) {
  const EndValues first = end_values(points, false);
  const auto exponential = wall_form(EndFormKind::exponential_wall, first, input.minimum_height);
  const auto power = wall_form(EndFormKind::power_wall, first, input.minimum_height);
  const auto morse = morse_through(first, input.minimum_bohr, input.minimum_height);
  if (exponential) {
    out.inner = *exponential;
    // Where b is positive the power exists as well, since n = b r1 + 1: b = 1.5 at r1 = 2 gives n
    // = 4.
    out.inner_second = power ? *power : level_at(first);
  } else if (power) {
    out.inner = *power;
    out.inner_second = level_at(first);
  }
  // Without a Morse wall the third repeats the second, so it adds no new alternative. If no wall
  // was found, all three stay none and the curve stops at its first point.
  if (out.inner.kind != EndFormKind::none) out.inner_third = morse ? *morse : out.inner_second;
}

// A form of the same kind on another curve's end values, or the form itself.
EndForm same_kind(const EndForm& chosen, const EndValues& e, const ContinuationInput& input, bool fitted) {
  std::optional<EndForm> f;
  switch (chosen.kind) {
    case EndFormKind::none: return chosen;
    case EndFormKind::level: return level_at(e);
    case EndFormKind::exponential_wall:
    case EndFormKind::power_wall: f = wall_form(chosen.kind, e, input.minimum_height); break;
    case EndFormKind::morse: f = morse_through(e, input.minimum_bohr, input.minimum_height); break;
    // These are the three tail kinds. With a known asymptote chosen.base is that asymptote and is
    // held fixed; otherwise the new curve's curvature determines a new one.
    default: f = fitted ? fitted_tail(chosen.kind, e) : tail_to(chosen.kind, e, chosen.base); break;
  }
  // If the kind cannot be solved on the new end values, the earlier form is returned with its old
  // parameters rather than no form.
  return f ? *f : chosen;
}

}  // namespace

double EndForm::height(double r) const {
  switch (kind) {
    case EndFormKind::none:
    case EndFormKind::level: return base;
    // The walls and tails are scaled by their value at end_bohr, where the ratio and the
    // exponential are both 1, so scale is directly the height above base there.
    case EndFormKind::exponential_wall: return base + scale * (end_bohr / r) * std::exp(-rate * (r - end_bohr));
    case EndFormKind::power_wall: return base + scale * std::pow(end_bohr / r, rate);
    case EndFormKind::long_range: {
      const double t2 = (end_bohr / r) * (end_bohr / r), t6 = t2 * t2 * t2;
      return base - scale * t6 - second * t6 * t2;
    }
    case EndFormKind::inverse_power: return base - scale * std::pow(end_bohr / r, rate);
    case EndFormKind::exponential_approach: return base - scale * std::exp(-rate * (r - end_bohr));
    case EndFormKind::morse: {
      const double q = std::exp(-rate * (r - centre_bohr));
      return base + scale * (1.0 - q) * (1.0 - q);
    }
  }
  return base;
}

double EndForm::slope(double r) const {
  switch (kind) {
    case EndFormKind::none:
    case EndFormKind::level: return 0.0;
    // The derivative is the form's own height above base times its logarithmic slope, so height()
    // and slope() must be changed together.
    case EndFormKind::exponential_wall: return (height(r) - base) * (-rate - 1.0 / r);
    case EndFormKind::power_wall: return -rate * (height(r) - base) / r;
    case EndFormKind::long_range: {
      const double t2 = (end_bohr / r) * (end_bohr / r), t6 = t2 * t2 * t2;
      return (6.0 * scale * t6 + 8.0 * second * t6 * t2) / r;
    }
    case EndFormKind::inverse_power: return rate * (base - height(r)) / r;
    case EndFormKind::exponential_approach: return rate * (base - height(r));
    case EndFormKind::morse: {
      const double q = std::exp(-rate * (r - centre_bohr));
      return 2.0 * scale * rate * q * (1.0 - q);
    }
  }
  return 0.0;
}

double EndForm::curvature(double r) const {
  switch (kind) {
    case EndFormKind::none:
    case EndFormKind::level: return 0.0;
    case EndFormKind::exponential_wall: {
      const double f = height(r) - base, g = rate + 1.0 / r;
      // Differentiating f' = -f g once more gives f g^2 from f and f / r^2 from the 1 / r inside
      // g.
      return f * (g * g + 1.0 / (r * r));
    }
    case EndFormKind::power_wall: return rate * (rate + 1.0) * (height(r) - base) / (r * r);
    case EndFormKind::long_range: {
      const double t2 = (end_bohr / r) * (end_bohr / r), t6 = t2 * t2 * t2;
      return -(42.0 * scale * t6 + 72.0 * second * t6 * t2) / (r * r);
    }
    case EndFormKind::inverse_power: return -rate * (rate + 1.0) * (base - height(r)) / (r * r);
    case EndFormKind::exponential_approach: return -rate * rate * (base - height(r));
    case EndFormKind::morse: {
      const double q = std::exp(-rate * (r - centre_bohr));
      return 2.0 * scale * rate * rate * q * (2.0 * q - 1.0);
    }
  }
  return 0.0;
}

std::string EndForm::text() const {
  switch (kind) {
    case EndFormKind::none: return "none";
    case EndFormKind::level: return "held level at the end point's energy";
    case EndFormKind::exponential_wall: return "E_min + A exp(-b r) / r";
    case EndFormKind::power_wall: return "E_min + A / r^n";
    case EndFormKind::long_range: return "E_inf - C6 / r^6 - C8 / r^8";
    case EndFormKind::inverse_power: return "E_inf - Cn / r^n";
    case EndFormKind::exponential_approach: return "E_inf - C exp(-beta r)";
    case EndFormKind::morse: return "E_min + D (1 - exp(-beta (r - re)))^2";
  }
  return "none";
}

// Turns the amplitudes held relative to the end point into the constants of the formulas in
// text(): a = 0.001 at rN = 2 gives C6 = 0.001 * 2^6 = 0.064. The base, m or E, is not listed, so
// these values alone do not fix the heights.
std::vector<std::pair<std::string, double>> EndForm::parameters() const {
  const double r = end_bohr;
  switch (kind) {
    case EndFormKind::none: return {};
    case EndFormKind::level: return {{"end_bohr", r}};
    case EndFormKind::exponential_wall:
      return {{"end_bohr", r}, {"a_hartree_bohr", scale * r * std::exp(rate * r)}, {"b_per_bohr", rate}};
    case EndFormKind::power_wall: return {{"end_bohr", r}, {"a_hartree_bohr_n", scale * std::pow(r, rate)}, {"n", rate}};
    case EndFormKind::long_range:
      return {{"end_bohr", r}, {"c6_hartree_bohr6", scale * std::pow(r, 6.0)}, {"c8_hartree_bohr8", second * std::pow(r, 8.0)}};
    case EndFormKind::inverse_power: return {{"end_bohr", r}, {"cn_hartree_bohr_n", scale * std::pow(r, rate)}, {"n", rate}};
    case EndFormKind::exponential_approach:
      return {{"end_bohr", r}, {"c_hartree", scale * std::exp(rate * r)}, {"beta_per_bohr", rate}};
    case EndFormKind::morse: return {{"end_bohr", r}, {"d_hartree", scale}, {"beta_per_bohr", rate}, {"re_bohr", centre_bohr}};
  }
  return {};
}

std::optional<double> EndForm::asymptote() const {
  switch (kind) {
    case EndFormKind::long_range:
    case EndFormKind::inverse_power:
    case EndFormKind::exponential_approach: return base;
    // For a Morse curve base is the bottom of the well, so the limit lies one depth above it; for
    // the tails base is the limit itself.
    case EndFormKind::morse: return base + scale;
    default: return std::nullopt;
  }
}

// Keeps a pointer to points, which must outlive this curve; the two forms are copied.
ContinuedCurve::ContinuedCurve(const PointsCurve& points, EndForm inner, EndForm outer, double from_bohr,
                               double to_bohr)
    : points_(&points), inner_(inner), outer_(outer) {
  // The requested range can widen the points' range but never cut into it, and only where a form
  // exists. With points from 1.5, a request for 1.0 gives 1.0, while 2.0, or no inner form, gives
  // 1.5.
  from_ = inner_.kind == EndFormKind::none ? points.holds_from_bohr() : std::min(from_bohr, points.holds_from_bohr());
  to_ = outer_.kind == EndFormKind::none ? points.holds_to_bohr() : std::max(to_bohr, points.holds_to_bohr());
}

double ContinuedCurve::height(double r) const {
  // The end points themselves belong to the points' curve. With a form of kind none the range ends
  // there, so callers must keep r between holds_from_bohr() and holds_to_bohr().
  if (r < points_->holds_from_bohr()) return inner_.height(r);
  if (r > points_->holds_to_bohr()) return outer_.height(r);
  return points_->height(r);
}

void ContinuedCurve::grid_heights(double first_bohr, double step_bohr, std::span<double> out) const {
  std::size_t interval = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Computed from the index rather than by adding steps, so that rounding does not build up
    // along a long grid. interval lives outside the loop so that height_walking can carry it from
    // one grid point to the next.
    const double r = first_bohr + static_cast<double>(i) * step_bohr;
    out[i] = r < points_->holds_from_bohr()  ? inner_.height(r)
             : r > points_->holds_to_bohr() ? outer_.height(r)
                                            : points_->height_walking(r, interval);
  }
}

double ContinuedCurve::slope(double r) const {
  if (r < points_->holds_from_bohr()) return inner_.slope(r);
  if (r > points_->holds_to_bohr()) return outer_.slope(r);
  return points_->slope(r);
}

double ContinuedCurve::curvature(double r) const {
  // Curvature can jump at an end point: the walls, the Morse curves and the tails toward a known
  // asymptote match value and slope only.
  if (r < points_->holds_from_bohr()) return inner_.curvature(r);
  if (r > points_->holds_to_bohr()) return outer_.curvature(r);
  return points_->curvature(r);
}

Continuation continuation_of(const PointsCurve& points, const ContinuationInput& input) {
  Continuation out;
  choose_inner(points, input, out);
  const EndValues last = end_values(points, true);
  // A given asymptote takes precedence over one the points reach.
  const std::optional<double> known =
      input.given_asymptote_height ? input.given_asymptote_height : input.reached_asymptote_height;
  if (known) {
    out.source = input.given_asymptote_height ? AsymptoteSource::given : AsymptoteSource::points;
    auto tail = tail_to(EndFormKind::long_range, last, *known);
    if (!tail) tail = tail_to(EndFormKind::inverse_power, last, *known);
    const auto second = tail_to(EndFormKind::exponential_approach, last, *known);
    // Both fail together when the last point is not below the asymptote or the curve no longer
    // rises there; the curve is then held level, though the known asymptote is still reported.
    if (tail && second) {
      out.outer = *tail;
      out.outer_second = *second;
    } else {
      out.outer_second = out.outer = level_at(last);
    }
    out.asymptote_height = *known;
    // For an asymptote the points reach, the error is taken as the gap to the last point: 0.1700
    // against 0.1699 gives 0.0001.
    out.asymptote_uncertainty_hartree = input.given_asymptote_height ? 0.0 : std::abs(*known - last.height);
    return out;
  }
  out.source = AsymptoteSource::fitted_tail;
  auto long_range = fitted_tail(EndFormKind::long_range, last);
  // Reached with a falling slope when -k r / s is 9 or more, which makes a zero or negative; the
  // single power then has n of at least 8.
  if (!long_range) long_range = fitted_tail(EndFormKind::inverse_power, last);
  const auto exponential = fitted_tail(EndFormKind::exponential_approach, last);
  const auto morse = morse_through(last, input.minimum_bohr, input.minimum_height);
  if (exponential && long_range) {
    const double rise = long_range->base - last.height, depth = long_range->base - input.minimum_height;
    // The single-power fallback never counts as approaching. With the minimum at 0 and the
    // asymptote at 0.175, a last point at 0.165 leaves 0.010, under the limit of 0.0175, and takes
    // the long-range form; one at 0.150 leaves 0.025 and takes the exponential.
    const bool approaching = long_range->kind == EndFormKind::long_range && rise < kApproachFraction * depth;
    out.outer = approaching ? *long_range : *exponential;
    out.outer_second = approaching ? *exponential : *long_range;
  } else if (morse) {
    out.outer = *morse;
    out.outer_second = level_at(last);
  } else {
    return out;  // the curve does not rise toward an asymptote at its last point
  }
  // A Morse curve through a last point short of the inflection says little
  // of where the curve ends: it carries the levels' tails, with no asymptote.
  if (out.outer.kind == EndFormKind::morse) return out;
  out.asymptote_height = out.outer.asymptote();
  double spread = 0.0;
  // The Morse curve serves here only as a further estimate of the limit; a form that could not be
  // solved is passed over.
  for (const auto& other : {std::optional<EndForm>(out.outer_second), morse}) {
    if (other && other->asymptote()) spread = std::max(spread, std::abs(*other->asymptote() - *out.asymptote_height));
  }
  // The local shape of the last points extrapolates the rest of the rise no
  // better than to about a third of it (exact Morse, extended-Morse and
  // Lennard-Jones curves scanned to 0.5 - 0.95 De): half of it at least.
  out.asymptote_uncertainty_hartree = std::max(spread, kRiseUncertainty * (*out.asymptote_height - last.height));
  return out;
}

// Starts from a copy, so the source and the uncertainty remain those of the first curve.
Continuation refitted(const Continuation& chosen, const PointsCurve& points, const ContinuationInput& input) {
  Continuation out = chosen;
  const EndValues first = end_values(points, false), last = end_values(points, true);
  const bool fitted = chosen.source == AsymptoteSource::fitted_tail;
  out.inner = same_kind(chosen.inner, first, input, fitted);
  out.inner_second = same_kind(chosen.inner_second, first, input, fitted);
  out.inner_third = same_kind(chosen.inner_third, first, input, fitted);
  out.outer = same_kind(chosen.outer, last, input, fitted);
  out.outer_second = same_kind(chosen.outer_second, last, input, fitted);
  if (fitted) out.asymptote_height = out.outer.asymptote();
  return out;
}

}  // namespace brevon::analysis
