#include "outputs/chart/axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "outputs/chart/markup_text.h"

namespace brevon::outputs {
namespace {

constexpr double kLabelGap = 8.0;     // pixels between two labels at the least
constexpr int kMostTicks = 12;
constexpr std::string_view kMinus = "\u2212";

// 10^n for a whole n; exact up to 10^22.
double power_of_ten(int n) {
  double value = 1.0;
  for (int i = 0; i < std::abs(n) && i < 400; ++i) value *= 10.0;
  return n < 0 ? 1.0 / value : value;
}

// A step of mantissa 1, 2 or 5 times 10^exponent.
struct Step {
  int mantissa = 1;
  int exponent = 0;
  double value() const {
    return exponent >= 0 ? mantissa * power_of_ten(exponent) : mantissa / power_of_ten(-exponent);
  }
};

Step step_of(double nice) {
  int exponent = static_cast<int>(std::floor(std::log10(nice)));
  int mantissa = static_cast<int>(std::lround(nice / power_of_ten(exponent)));
  if (mantissa >= 10) mantissa /= 10, ++exponent;
  return {std::max(mantissa, 1), exponent};
}

// The power of ten moved into the axis title: none for everyday steps,
// otherwise a multiple of three at or below the step's exponent.
int title_power(const Step& step) {
  if (step.exponent >= -4 && step.exponent <= 5) return 0;
  return static_cast<int>(std::floor(step.exponent / 3.0)) * 3;
}

// The label of tick k (value k * step) as exact decimal text: the whole
// number k * mantissa * 10^(exponent - power) with the point set by hand.
std::string tick_label(std::int64_t k, const Step& step, int power) {
  const int shift = step.exponent - power;
  std::int64_t digits_value = k * step.mantissa;
  int decimals = 0;
  if (shift >= 0) {
    for (int i = 0; i < shift; ++i) digits_value *= 10;
  } else {
    decimals = -shift;
  }
  const bool negative = digits_value < 0;
  std::string digits = std::to_string(negative ? -digits_value : digits_value);
  if (decimals > 0) {
    if (static_cast<int>(digits.size()) <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
    digits.insert(digits.size() - decimals, ".");
  }
  return (negative ? std::string(kMinus) : std::string()) + digits;
}

// Tick indices k with k * step inside [low, high]; none when the count would
// be absurd or overflow.
bool tick_range(double low, double high, double step, std::int64_t& first, std::int64_t& last) {
  const double a = low / step, b = high / step;
  if (!std::isfinite(a) || !std::isfinite(b) || std::abs(a) > 1e12 || std::abs(b) > 1e12) return false;
  // A hair of tolerance so that an end sitting on a step (up to rounding)
  // counts as on it.
  const double slack = 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
  first = static_cast<std::int64_t>(std::ceil(a - slack));
  last = static_cast<std::int64_t>(std::floor(b + slack));
  return last >= first && last - first <= 4 * kMostTicks;
}

double label_extent(const AxisTicks& ticks, const TickRequest& request) {
  if (request.run == LabelRun::vertical) return request.font_size * 1.25;
  double widest = 0.0;
  for (const std::string& label : ticks.labels) widest = std::max(widest, estimated_text_width(label, request.font_size));
  return widest;
}

// The ticks of one step over [low, high]; false when the step cannot label it.
bool ticks_for_step(double low, double high, Step step, AxisTicks& ticks) {
  const double step_value = step.value();
  std::int64_t first = 0, last = 0;
  if (!tick_range(low, high, step_value, first, last)) return false;
  ticks = AxisTicks{};
  ticks.step = step_value;
  ticks.power = title_power(step);
  for (std::int64_t k = first; k <= last; ++k) {
    ticks.values.push_back(static_cast<double>(k) * step_value);
    ticks.labels.push_back(tick_label(k, step, ticks.power));
  }
  ticks.low = low;
  ticks.high = high;
  return true;
}

bool labels_fit(const AxisTicks& ticks, const TickRequest& request) {
  if (ticks.values.size() < 2) return true;
  const double spacing = request.pixel_length * ticks.step / (ticks.high - ticks.low);
  return spacing >= label_extent(ticks, request) + kLabelGap;
}

// Heckbert's choice of step for about `count` ticks over the range, kept
// whole on an axis of counts.
Step heckbert_step(double low, double high, int count, bool whole_numbers) {
  const double range = nice_number(high - low, false);
  Step step = step_of(nice_number(range / (count - 1), true));
  if (whole_numbers && step.exponent < 0) step = {1, 0};
  return step;
}

// Two ticks at the very ends, labelled in full: what an axis gets when no
// round step labels it (a range below the resolution of its values).
AxisTicks end_ticks(double low, double high) {
  AxisTicks ticks;
  ticks.low = low, ticks.high = high, ticks.step = high - low;
  for (double value : {low, high}) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    std::string label = buffer;
    if (label.front() == '-') label.replace(0, 1, kMinus);
    ticks.values.push_back(value);
    ticks.labels.push_back(label);
  }
  return ticks;
}

AxisTicks fitted_ticks(double low, double high, const TickRequest& request) {
  const double least_spacing = request.run == LabelRun::horizontal ? 40.0 : 28.0;
  const int most = std::clamp(static_cast<int>(request.pixel_length / least_spacing) + 1, 2, kMostTicks);
  AxisTicks ticks;
  bool found = false;
  for (int count = most; count >= 2; --count) {
    AxisTicks candidate;
    if (!ticks_for_step(low, high, heckbert_step(low, high, count, request.whole_numbers), candidate)) continue;
    if (candidate.values.size() < 2 && found) break;
    ticks = std::move(candidate);
    found = true;
    if (labels_fit(ticks, request)) return ticks;
  }
  if (!found) return end_ticks(low, high);
  // Even the coarsest round step crowds the axis (it is very short): label
  // the first and the last tick only.
  if (!labels_fit(ticks, request) && ticks.values.size() > 2) {
    ticks.values = {ticks.values.front(), ticks.values.back()};
    ticks.labels = {ticks.labels.front(), ticks.labels.back()};
    ticks.step = ticks.values.back() - ticks.values.front();
  }
  return ticks;
}

}  // namespace

double nice_number(double x, bool round) {
  if (!(x > 0.0) || !std::isfinite(x)) return 1.0;
  const int exponent = static_cast<int>(std::floor(std::log10(x)));
  const double fraction = x / power_of_ten(exponent);
  double nice;
  if (round) {
    nice = fraction < 1.5 ? 1.0 : fraction < 3.0 ? 2.0 : fraction < 7.0 ? 5.0 : 10.0;
  } else {
    nice = fraction <= 1.0 ? 1.0 : fraction <= 2.0 ? 2.0 : fraction <= 5.0 ? 5.0 : 10.0;
  }
  return exponent >= 0 ? nice * power_of_ten(exponent) : nice / power_of_ten(-exponent);
}

bool widen_flat_range(double& low, double& high) {
  if (!std::isfinite(low) || !std::isfinite(high)) {
    low = std::isfinite(low) ? low : std::isfinite(high) ? high : 0.0;
    high = low;
  }
  if (low > high) std::swap(low, high);
  const double middle = 0.5 * (low + high);
  // A range below a millionth of its values is flat for a chart: its labels
  // could not tell the ticks apart.
  if (high - low > 1e-6 * std::abs(middle) && high - low > 1e-300) return false;
  const double half = middle == 0.0 ? 1.0 : 0.1 * std::abs(middle);
  low = middle - half;
  high = middle + half;
  return true;
}

AxisTicks ticks_within(double low, double high, const TickRequest& request) {
  widen_flat_range(low, high);
  return fitted_ticks(low, high, request);
}

double estimated_text_width(std::string_view text, double font_size) {
  return 0.6 * font_size * static_cast<double>(displayed_length(text));
}

std::string power_of_ten_text(int power) {
  if (power == 0) return {};
  static constexpr std::string_view kSuperscripts[] = {"\u2070", "\u00B9", "\u00B2", "\u00B3", "\u2074",
                                                       "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
  std::string text = "\u00D710";
  if (power < 0) text += "\u207B";
  for (char digit : std::to_string(std::abs(power))) text += kSuperscripts[digit - '0'];
  return text;
}

}  // namespace brevon::outputs
