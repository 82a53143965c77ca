#include "textio/fields.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "textio/digits.h"

namespace brevon {
namespace {

// No field shows more significant digits than this; places past them are 0.
constexpr int kMaxShownDigits = 16;

void append_overflow_field(std::string& record, int width) { record.append(static_cast<std::size_t>(width), '*'); }

void append_right_justified(std::string& record, std::string_view text, int width) {
  if (text.size() > static_cast<std::size_t>(width)) return append_overflow_field(record, width);
  record.append(static_cast<std::size_t>(width) - text.size(), ' ');
  record.append(text);
}

// The text of a numeric field, written piece by piece into its columns at
// the end of the record. Every piece is written in whole blocks of kBlock
// characters, each one fixed-size copy, and the field is opened with kBlock
// columns of room past its end: a block that reaches past its piece is
// overwritten by the next piece or cut off by close().
class FieldText {
 public:
  static constexpr int kBlock = 16;

  // Opens `width` blank columns; the text, `total` characters, ends at the
  // last of them (total <= width).
  FieldText(std::string& record, int width, int total)
      : record_(record), end_(record.size() + static_cast<std::size_t>(width)) {
    record.resize(end_ + kBlock, ' ');
    next_ = record.data() + end_ - total;
  }
  void close() { record_.resize(end_); }

  void put(char c) { *next_++ = c; }
  void repeat(char c, int count) {
    for (int done = 0; done < count; done += kBlock) std::memset(next_ + done, c, kBlock);
    next_ += count;
  }
  // `count` significant digits of the number from position `from` (0 is the
  // first); positions past the end of its string are zeros.
  void put_digits(const DecimalDigits& number, int from, int count) {
    const int available = std::clamp(number.count - from, 0, count);
    // from + done stays below kSignificantDigits: every block lies within
    // the digits and their read-ahead room.
    for (int done = 0; done < available; done += kBlock) {
      std::memcpy(next_ + done, &number.digits[static_cast<std::size_t>(from + done)], kBlock);
    }
    next_ += available;
    repeat('0', count - available);
  }
  // The digits in point form: `before` significant digits, the point,
  // `zeros` zeros, then `after` more significant digits.
  void put_point_form(const DecimalDigits& number, int before, int zeros, int after) {
    put_digits(number, 0, before);
    put('.');
    repeat('0', zeros);
    put_digits(number, before, after);
  }
  // An exponent: the letter E when `letter`, the sign (always written), then
  // `digits` digits of the magnitude (2 or 3; |exponent| < 1000).
  void put_exponent(int exponent, bool letter, int digits) {
    const int magnitude = std::abs(exponent);
    if (letter) put('E');
    put(exponent < 0 ? '-' : '+');
    if (digits == 3) put(static_cast<char>('0' + magnitude / 100));
    put(static_cast<char>('0' + magnitude / 10 % 10));
    put(static_cast<char>('0' + magnitude % 10));
  }

 private:
  std::string& record_;
  std::size_t end_;
  char* next_ = nullptr;
};

// F5.2 of -0.004 is "  .00": a value that shows only zeros has no minus sign.
bool shows_minus(const DecimalDigits& number) {
  const std::string_view digits = number.text();
  return number.negative && digits.find_first_not_of('0') != std::string_view::npos;
}

bool is_zero(const DecimalDigits& number) { return number.text() == "0"; }

bool is_finite(double value) {
  constexpr std::uint64_t kExponentMask = std::uint64_t{0x7ff} << 52;
  return (std::bit_cast<std::uint64_t>(value) & kExponentMask) != kExponentMask;
}

// "1#INF", "1#QNAN", "1#SNAN" or "1#IND" (the NaN of invalid operations:
// negative, quiet, no payload), left-aligned and filled with '.' or cut.
void append_nonfinite_field(std::string& record, double value, int width) {
  constexpr std::uint64_t kMantissaMask = (std::uint64_t{1} << 52) - 1;
  constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 51;
  constexpr std::uint64_t kDefaultNan = 0xfff8'0000'0000'0000;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  std::string_view text;
  if ((bits & kMantissaMask) == 0) {
    text = "1#INF";
  } else if (bits == kDefaultNan) {
    text = "1#IND";
  } else if ((bits & kQuietBit) != 0) {
    text = "1#QNAN";
  } else {
    text = "1#SNAN";
  }
  const std::size_t shown = std::min(text.size(), static_cast<std::size_t>(width));
  record.append(text.substr(0, shown));
  record.append(static_cast<std::size_t>(width) - shown, '.');
}

template <class... Arguments>
std::string field_of(void (*append)(std::string&, Arguments...), Arguments... arguments) {
  std::string field;
  append(field, arguments...);
  return field;
}

}  // namespace

void append_integer_field(std::string& record, std::int32_t value, int width) {
  char digits[11];  // "-2147483648"
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  append_right_justified(record, std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
}

void append_fixed_field(std::string& record, double value, int width, int decimals, int scale) {
  assert(width >= 0 && decimals >= 0);
  if (!is_finite(value)) return append_nonfinite_field(record, value, width);
  DecimalDigits number = decimal_digits(value);
  if (!is_zero(number)) number.exponent += scale;  // zero keeps no digit before the point

  // F10.6 of 1e-9 is "   .000000": below the last place, no digit and no sign.
  // With no decimals that leaves nothing at all, which is written "0.".
  if (number.exponent < -decimals) {
    const int lone_zero_len = decimals == 0 ? 1 : 0;
    const int total = lone_zero_len + 1 + decimals;
    if (total > width) return append_overflow_field(record, width);
    FieldText text(record, width, total);
    text.repeat('0', lone_zero_len);
    text.put('.');
    text.repeat('0', decimals);
    text.close();
    return;
  }

  round_half_up(number, std::min(number.exponent + decimals, kMaxShownDigits));
  const int sign_len = shows_minus(number) ? 1 : 0;
  const int digits_before_point = std::max(number.exponent, 0);
  const int zeros_after_point = std::max(-number.exponent, 0);
  const int digits_after_point = decimals - zeros_after_point;
  // F3.0 of 0.2 is " 0.": a field is never a lone point.
  const int lone_zero_len = (digits_before_point == 0 && decimals == 0) ? 1 : 0;
  const int total = sign_len + lone_zero_len + digits_before_point + 1 + decimals;
  if (total > width) return append_overflow_field(record, width);

  FieldText text(record, width, total);
  text.repeat('-', sign_len);
  text.repeat('0', lone_zero_len);
  text.put_point_form(number, digits_before_point, zeros_after_point, digits_after_point);
  text.close();
}

void append_exponent_field(std::string& record, double value, int width, int decimals, int scale) {
  assert(width >= 0 && decimals >= 0);
  if (!is_finite(value)) return append_nonfinite_field(record, value, width);
  // A scale factor outside -d < k < d + 2 leaves no significant digit for
  // the mantissa (or a negative count of them); such a field cannot be shown.
  if (scale <= -decimals || scale >= decimals + 2) return append_overflow_field(record, width);
  DecimalDigits number = decimal_digits(value);
  const int needed_digits = scale > 0 ? decimals + 1 : decimals + scale;
  round_half_up(number, std::min(needed_digits, kMaxShownDigits));

  const int printed_exponent = is_zero(number) ? 0 : number.exponent - scale;
  if (std::abs(printed_exponent) > 999) return append_overflow_field(record, width);
  const int sign_len = shows_minus(number) ? 1 : 0;
  const int digits_before_point = std::max(scale, 0);
  const int zeros_after_point = std::max(-scale, 0);
  const int digits_after_point = needed_digits - digits_before_point;
  const int exponent_len = 4;
  const int total =
      sign_len + digits_before_point + 1 + zeros_after_point + digits_after_point + exponent_len;
  if (total > width) return append_overflow_field(record, width);

  // The exponent part is always four characters: "E+05", "E-99", and
  // without the letter past 99: "-100".
  FieldText text(record, width, total);
  text.repeat('-', sign_len);
  text.put_point_form(number, digits_before_point, zeros_after_point, digits_after_point);
  const bool two_digits = std::abs(printed_exponent) <= 99;
  text.put_exponent(printed_exponent, two_digits, two_digits ? 2 : 3);
  text.close();
}

void append_character_field(std::string& record, std::string_view text, int width) {
  assert(width >= 0);
  if (text.size() >= static_cast<std::size_t>(width)) {
    record.append(text.substr(0, static_cast<std::size_t>(width)));
  } else {
    append_right_justified(record, text, width);
  }
}

std::string integer_field(std::int32_t value, int width) { return field_of(append_integer_field, value, width); }

std::string fixed_field(double value, int width, int decimals, int scale) {
  return field_of(append_fixed_field, value, width, decimals, scale);
}

std::string exponent_field(double value, int width, int decimals, int scale) {
  return field_of(append_exponent_field, value, width, decimals, scale);
}

std::string character_field(std::string_view text, int width) {
  return field_of(append_character_field, text, width);
}

std::string freeform_double_text(double value) {
  constexpr int kDigitsAfterPoint = 15;
  DecimalDigits number = decimal_digits(value);
  // The form follows the 17-digit string, before the rounding to 16 digits.
  const bool fixed_form = number.exponent >= 1 && number.exponent <= 7;
  round_half_up(number, kMaxShownDigits);

  // "1.000000000000000", or "5.000000000000000E-001".
  const int sign_len = number.negative ? 1 : 0;
  const int digits_before_point = fixed_form ? number.exponent : 1;
  const int exponent_len = fixed_form ? 0 : 5;
  const int total = sign_len + digits_before_point + 1 + kDigitsAfterPoint + exponent_len;
  std::string text;
  FieldText field(text, total, total);
  field.repeat('-', sign_len);
  field.put_point_form(number, digits_before_point, 0, kDigitsAfterPoint);
  if (!fixed_form) field.put_exponent(is_zero(number) ? 0 : number.exponent - 1, true, 3);
  field.close();
  return text;
}

}  // namespace brevon
