#include "outputs/number_text.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace brevon::outputs {
namespace {

// 10^n for a whole n from 0 up (exact to 10^22).
double power_of_ten(int n) {
  double value = 1.0;
  for (int i = 0; i < n; ++i) value *= 10.0;
  return value;
}

// Fixed with `decimals` decimals from the product value * 10^decimals,
// which is all the tooltips need and several times cheaper than the exact
// decimal expansion. The product is within half an ulp of the exact one, so
// its rounding to a whole number is the exact rounding unless it lies within
// a few ulps of a half: then (and for large values) this declines and the
// caller formats exactly. Returns whether it wrote.
bool append_fixed_quickly(std::string& out, double value, int decimals) {
  if (decimals < 0 || decimals > 9) return false;
  const double scaled = std::abs(value) * power_of_ten(decimals);
  if (!(scaled < 1e15)) return false;
  const double whole = std::floor(scaled);
  const double above = scaled - whole;  // exact: both lie in the same binade or below
  const double margin = 4.0 * std::numeric_limits<double>::epsilon() * std::max(scaled, 1.0);
  if (std::abs(above - 0.5) <= margin) return false;
  const auto rounded = static_cast<std::uint64_t>(whole) + (above > 0.5 ? 1 : 0);
  const auto unit = static_cast<std::uint64_t>(power_of_ten(decimals));
  char buffer[48];
  char* p = buffer;
  // A value that rounds to zero shows no minus sign.
  if (value < 0.0 && rounded != 0) *p++ = '-';
  p = std::to_chars(p, p + 24, rounded / unit).ptr;
  if (decimals > 0) {
    *p++ = '.';
    std::uint64_t fraction = rounded % unit;
    for (int i = decimals - 1; i >= 0; --i) {
      p[i] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    p += decimals;
  }
  out.append(buffer, static_cast<std::size_t>(p - buffer));
  return true;
}

}  // namespace

std::string full_text(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return "n/a";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, *value);
  return std::string(buffer, result.ptr);
}

void append_fixed(std::string& out, double value, int decimals) {
  if (!std::isfinite(value)) {
    out += "n/a";
    return;
  }
  const double magnitude = std::abs(value);
  const bool exponent = magnitude != 0.0 && (magnitude < 0.5 / power_of_ten(decimals) || magnitude >= 1e12);
  if (!exponent && append_fixed_quickly(out, value, decimals)) return;
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    exponent ? std::chars_format::scientific : std::chars_format::fixed, decimals);
  std::string_view text(buffer, result.ptr - buffer);
  // A value that rounds to zero shows no minus sign.
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string_view::npos) text.remove_prefix(1);
  out += text;
}

std::string fixed_text(double value, int decimals) {
  std::string text;
  append_fixed(text, value, decimals);
  return text;
}

std::string significant_text(std::optional<double> value, int digits) {
  if (!value || !std::isfinite(*value)) return "n/a";
  char buffer[400];
  const double magnitude = std::abs(*value);
  std::to_chars_result result;
  if (magnitude != 0.0 && (magnitude < 1e-4 || magnitude >= 1e9)) {
    result = std::to_chars(buffer, buffer + sizeof buffer, *value, std::chars_format::scientific, digits - 1);
  } else if (magnitude >= power_of_ten(digits)) {
    // "2200", not "2.2e+03": round to the digits, write it whole.
    const double unit = power_of_ten(static_cast<int>(std::floor(std::log10(magnitude))) + 1 - digits);
    result = std::to_chars(buffer, buffer + sizeof buffer, std::round(*value / unit) * unit, std::chars_format::fixed, 0);
  } else {
    result = std::to_chars(buffer, buffer + sizeof buffer, *value, std::chars_format::general, digits);
  }
  return std::string(buffer, result.ptr);
}

}  // namespace brevon::outputs
