#include "outputs/number_text.h"

#include <charconv>
#include <cmath>

namespace brevon::outputs {
namespace {

// 10^n for a whole n from 0 up (exact to 10^22).
double power_of_ten(int n) {
  double value = 1.0;
  for (int i = 0; i < n; ++i) value *= 10.0;
  return value;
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
