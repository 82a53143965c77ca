#include "outputs/page/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace brevon::outputs {
namespace {

// 10^n for a whole n from 0 up (exact to 10^22).
double power_of_ten(int n) {
  double value = 1.0;
  for (int i = 0; i < n; ++i) value *= 10.0;
  return value;
}

// |value| * 10^decimals rounded to a whole number, from the product, which
// is within half an ulp of the exact one: its rounding is the exact rounding
// unless it lies within a few ulps of a half. Then (and for large values or
// many decimals) this declines and the caller converts exactly, several
// times slower; the page's numbers nearly always take this way.
std::optional<std::uint64_t> scaled_whole(double value, int decimals) {
  if (decimals < 0 || decimals > 9) return std::nullopt;
  const double scaled = std::abs(value) * power_of_ten(decimals);
  if (!(scaled < 1e15)) return std::nullopt;
  const double whole = std::floor(scaled);
  const double above = scaled - whole;  // exact
  const double margin = 4.0 * std::numeric_limits<double>::epsilon() * std::max(scaled, 1.0);
  if (std::abs(above - 0.5) <= margin) return std::nullopt;
  return static_cast<std::uint64_t>(whole) + (above > 0.5 ? 1 : 0);
}

// Writes `rounded` / 10^decimals with `decimals` decimals (a minus sign
// unless it is zero) at `p`; returns the end.
char* write_scaled(char* p, bool negative, std::uint64_t rounded, int decimals) {
  const auto unit = static_cast<std::uint64_t>(power_of_ten(decimals));
  // A value that rounds to zero shows no minus sign.
  if (negative && rounded != 0) *p++ = '-';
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
  return p;
}

// The general form with `digits` significant digits where it is fixed (an
// exponent from -4 up to digits - 1 after rounding), trailing zeros dropped,
// as std::to_chars writes it; nullopt where the quick rounding declines.
std::optional<std::string> general_quickly(double value, int digits) {
  const double magnitude = std::abs(value);
  if (magnitude == 0.0 || digits < 1 || digits > 6) return std::nullopt;
  int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
  // The exponent of the value once rounded to `digits` digits, settled by
  // the count of digits of the rounded whole number.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (exponent < -4 || exponent >= digits) return std::nullopt;
    const int decimals = digits - 1 - exponent;
    const std::optional<std::uint64_t> rounded = scaled_whole(value, decimals);
    if (!rounded) return std::nullopt;
    const auto low = static_cast<std::uint64_t>(power_of_ten(digits - 1));
    if (*rounded >= 10 * low) {
      ++exponent;
      continue;
    }
    if (*rounded < low) {
      --exponent;
      continue;
    }
    char buffer[48];
    char* end = write_scaled(buffer, value < 0.0, *rounded, decimals);
    if (decimals > 0) {
      while (end[-1] == '0') --end;
      if (end[-1] == '.') --end;
    }
    return std::string(buffer, end);
  }
  return std::nullopt;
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
  if (!exponent) {
    if (const std::optional<std::uint64_t> rounded = scaled_whole(value, decimals)) {
      char buffer[48];
      out.append(buffer, static_cast<std::size_t>(write_scaled(buffer, value < 0.0, *rounded, decimals) - buffer));
      return;
    }
  }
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
    std::optional<std::string> text = general_quickly(*value, digits);
    if (!text) {
      result = std::to_chars(buffer, buffer + sizeof buffer, *value, std::chars_format::general, digits);
      text = std::string(buffer, result.ptr);
    }
    // A rounding that carries into one more digit (99.5 to two digits) comes
    // back as "1e+02": write the rounded value whole, as above.
    if (text->find('e') == std::string::npos) return std::move(*text);
    double rounded = 0.0;
    std::from_chars(text->data(), text->data() + text->size(), rounded);
    result = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 0);
  }
  return std::string(buffer, result.ptr);
}

}  // namespace brevon::outputs
