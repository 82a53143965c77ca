#include "outputs/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace brevon::outputs {

std::string full_text(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return "n/a";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, *value);
  return std::string(buffer, result.ptr);
}

std::string fixed_text(double value, int decimals) {
  if (!std::isfinite(value)) return "n/a";
  const double magnitude = std::abs(value);
  char buffer[64];
  if (magnitude != 0.0 && (magnitude < 0.5 * std::pow(10.0, -decimals) || magnitude >= 1e12)) {
    std::snprintf(buffer, sizeof buffer, "%.*e", decimals, value);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  }
  std::string text = buffer;
  if (text.rfind("-0", 0) == 0 && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::string significant_text(std::optional<double> value, int digits) {
  if (!value || !std::isfinite(*value)) return "n/a";
  char buffer[64];
  const double magnitude = std::abs(*value);
  if (magnitude != 0.0 && (magnitude < 1e-4 || magnitude >= 1e9)) {
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, *value);
  } else if (magnitude >= std::pow(10.0, digits)) {
    // "2200", not "2.2e+03": round to the digits, write it whole.
    const double unit = std::pow(10.0, std::floor(std::log10(magnitude)) + 1 - digits);
    std::snprintf(buffer, sizeof buffer, "%.0f", std::round(*value / unit) * unit);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, *value);
  }
  return buffer;
}

}  // namespace brevon::outputs
