#include "textio/fields.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdlib>
#include <string>

#include "textio/digits.h"

namespace brevon {
namespace {

// No field shows more significant digits than this; places past them are 0.
constexpr int kMaxShownDigits = 16;

std::string overflow_field(int width) { return std::string(width, '*'); }

std::string right_justified(std::string_view text, int width) {
  if (static_cast<int>(text.size()) > width) return overflow_field(width);
  std::string field(width - text.size(), ' ');
  field += text;
  return field;
}

// The significant digit at `position` (0 is the first); positions past the
// end of the string are zeros.
char digit_at(const DecimalDigits& number, int position) {
  const auto index = static_cast<std::size_t>(position);
  return index < number.digits.size() ? number.digits[index] : '0';
}

// Appends the digits of a number in point form: `before` significant digits,
// the point, `zeros` zeros, then `after` more significant digits (zeros past
// the end of the digit string).
void append_point_form(std::string& text, const DecimalDigits& number, int before, int zeros, int after) {
  int position = 0;
  for (int i = 0; i < before; ++i) text += digit_at(number, position++);
  text += '.';
  text.append(static_cast<std::size_t>(zeros), '0');
  for (int i = 0; i < after; ++i) text += digit_at(number, position++);
}

// F5.2 of -0.004 is "  .00": a value that shows only zeros has no minus sign.
bool shows_minus(const DecimalDigits& number) {
  const bool all_zero =
      std::all_of(number.digits.begin(), number.digits.end(), [](char c) { return c == '0'; });
  return number.negative && !all_zero;
}

bool is_zero(const DecimalDigits& number) { return number.digits == "0"; }

// `magnitude` in decimal, with leading zeros up to `min_digits` digits.
std::string zero_padded(int magnitude, int min_digits) {
  std::string text = std::to_string(magnitude);
  if (static_cast<int>(text.size()) < min_digits) text.insert(0, min_digits - text.size(), '0');
  return text;
}

bool is_finite(double value) {
  constexpr std::uint64_t kExponentMask = std::uint64_t{0x7ff} << 52;
  return (std::bit_cast<std::uint64_t>(value) & kExponentMask) != kExponentMask;
}

// "1#INF", "1#QNAN", "1#SNAN" or "1#IND" (the NaN of invalid operations:
// negative, quiet, no payload), left-aligned and filled with '.' or cut.
std::string nonfinite_field(double value, int width) {
  constexpr std::uint64_t kMantissaMask = (std::uint64_t{1} << 52) - 1;
  constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 51;
  constexpr std::uint64_t kDefaultNan = 0xfff8'0000'0000'0000;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  std::string text;
  if ((bits & kMantissaMask) == 0) {
    text = "1#INF";
  } else if (bits == kDefaultNan) {
    text = "1#IND";
  } else if ((bits & kQuietBit) != 0) {
    text = "1#QNAN";
  } else {
    text = "1#SNAN";
  }
  text.resize(width, '.');
  return text;
}

// The exponent part of an E field, always four characters: "E+05", "E-99",
// and without the letter past 99: "-100".
std::string exponent_part(int exponent) {
  const char sign = exponent < 0 ? '-' : '+';
  const int magnitude = std::abs(exponent);
  if (magnitude <= 99) return std::string{'E', sign} + zero_padded(magnitude, 2);
  return sign + zero_padded(magnitude, 3);
}

}  // namespace

std::string integer_field(std::int32_t value, int width) {
  return right_justified(std::to_string(value), width);
}

std::string fixed_field(double value, int width, int decimals, int scale) {
  assert(width >= 0 && decimals >= 0);
  if (!is_finite(value)) return nonfinite_field(value, width);
  DecimalDigits number = decimal_digits(value);
  if (!is_zero(number)) number.exponent += scale;  // zero keeps no digit before the point

  // F10.6 of 1e-9 is "   .000000": below the last place, no digit and no sign.
  // With no decimals that leaves nothing at all, which is written "0.".
  if (number.exponent < -decimals) {
    return right_justified(decimals == 0 ? "0." : "." + std::string(decimals, '0'), width);
  }

  round_half_up(number, std::min(number.exponent + decimals, kMaxShownDigits));
  const int sign_len = shows_minus(number) ? 1 : 0;
  const int digits_before_point = std::max(number.exponent, 0);
  const int zeros_after_point = std::max(-number.exponent, 0);
  const int digits_after_point = decimals - zeros_after_point;
  // F3.0 of 0.2 is " 0.": a field is never a lone point.
  const int lone_zero_len = (digits_before_point == 0 && decimals == 0) ? 1 : 0;
  const int total = sign_len + lone_zero_len + digits_before_point + 1 + decimals;
  if (total > width) return overflow_field(width);

  std::string field(width - total, ' ');
  field.append(sign_len, '-');
  field.append(lone_zero_len, '0');
  append_point_form(field, number, digits_before_point, zeros_after_point, digits_after_point);
  return field;
}

std::string exponent_field(double value, int width, int decimals, int scale) {
  assert(width >= 0 && decimals >= 0);
  if (!is_finite(value)) return nonfinite_field(value, width);
  // A scale factor outside -d < k < d + 2 leaves no significant digit for
  // the mantissa (or a negative count of them); such a field cannot be shown.
  if (scale <= -decimals || scale >= decimals + 2) return overflow_field(width);
  DecimalDigits number = decimal_digits(value);
  const int needed_digits = scale > 0 ? decimals + 1 : decimals + scale;
  round_half_up(number, std::min(needed_digits, kMaxShownDigits));

  const int printed_exponent = is_zero(number) ? 0 : number.exponent - scale;
  if (std::abs(printed_exponent) > 999) return overflow_field(width);
  const int sign_len = shows_minus(number) ? 1 : 0;
  const int digits_before_point = std::max(scale, 0);
  const int zeros_after_point = std::max(-scale, 0);
  const int digits_after_point = needed_digits - digits_before_point;
  const int exponent_len = 4;
  const int total =
      sign_len + digits_before_point + 1 + zeros_after_point + digits_after_point + exponent_len;
  if (total > width) return overflow_field(width);

  std::string field(width - total, ' ');
  field.append(sign_len, '-');
  append_point_form(field, number, digits_before_point, zeros_after_point, digits_after_point);
  field += exponent_part(printed_exponent);
  return field;
}

std::string character_field(std::string_view text, int width) {
  assert(width >= 0);
  if (static_cast<int>(text.size()) >= width) return std::string(text.substr(0, width));
  return right_justified(text, width);
}

std::string freeform_double_text(double value) {
  constexpr int kDigitsAfterPoint = 15;
  DecimalDigits number = decimal_digits(value);
  // The form follows the 17-digit string, before the rounding to 16 digits.
  const bool fixed_form = number.exponent >= 1 && number.exponent <= 7;
  round_half_up(number, kMaxShownDigits);

  std::string text = number.negative ? "-" : "";
  const int digits_before_point = fixed_form ? number.exponent : 1;
  append_point_form(text, number, digits_before_point, 0, kDigitsAfterPoint);
  if (fixed_form) return text;

  const int exponent = is_zero(number) ? 0 : number.exponent - 1;
  text += 'E';
  text += exponent < 0 ? '-' : '+';
  text += zero_padded(std::abs(exponent), 3);
  return text;
}

}  // namespace brevon
