#include "textio/fields.h"

#include <algorithm>
#include <array>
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

void put_overflow_field(char* out, int width) { std::memset(out, '*', static_cast<std::size_t>(width)); }

void put_right_justified(char* out, std::string_view text, int width) {
  if (text.size() > static_cast<std::size_t>(width)) return put_overflow_field(out, width);
  const std::size_t blanks = static_cast<std::size_t>(width) - text.size();
  std::memset(out, ' ', blanks);
  std::memcpy(out + blanks, text.data(), text.size());
}

constexpr std::array<std::uint64_t, 18> kPowersOfTen = [] {
  std::array<std::uint64_t, 18> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

std::uint64_t power_of_ten(int exponent) { return kPowersOfTen[static_cast<std::size_t>(exponent)]; }

// The kept digits rounded half up to `keep` significant digits (0 to 17) on
// the integer: below 10^keep, or 10^keep itself after a carry through all
// nines. Zero stays zero.
std::uint64_t rounded_digits(const KeptDigits& kept, int keep) {
  return divide_by_power_of_ten(kept.digits + power_of_ten(17 - keep) / 2, 17 - keep);
}

// Significant digits in place, with room to read past them: a field copies
// them in whole blocks of 16 from any digit in use.
struct DigitRun {
  const char* digits;
  int count;
};

DigitRun run_of(const DecimalDigits& number) { return {number.digits.data(), number.count}; }

// The 17 decimal places of an integer below 10^17, leading zeros included,
// with room to read on past them: a field copies them in whole blocks of 16.
// Formed in place, in the caller's frame (the tail past them is blanks).
struct Places {
  static constexpr int kCount = 17;
  static constexpr int kReadAhead = 16;

  Places() = default;
  [[gnu::always_inline]] explicit Places(std::uint64_t value) {
    constexpr std::uint32_t kTenTo8 = 100'000'000;
    if (value < kTenTo8) {
      // Most fields show at most eight digits: the first nine places are zeros.
      std::memset(text.data(), '0', 16);
    } else {
      const auto leading_nine = static_cast<std::uint32_t>(value / kTenTo8);
      text[0] = static_cast<char>('0' + leading_nine / kTenTo8);
      const std::uint64_t middle = eight_digit_characters(leading_nine % kTenTo8);
      std::memcpy(text.data() + 1, &middle, 8);
    }
    const std::uint64_t last = eight_digit_characters(static_cast<std::uint32_t>(value % kTenTo8));
    std::memcpy(text.data() + 9, &last, 8);
    std::memset(text.data() + kCount, ' ', kReadAhead);
  }
  const char* last(int count) const { return text.data() + kCount - count; }

  std::array<char, kCount + kReadAhead> text;
};

// What a numeric field shows of a value: its 17 kept digits rounded half up
// once more, on the integer, to `keep` significant digits (0 to
// kMaxShownDigits). A carry through all nines gives "1" and `keep` zeros a
// decade up; rounding to nothing gives no digits or that "1". Zero shows
// zeros only.
struct ShownDigits {
  Places places;  // the digits are its last `count`
  int count = 0;
  int exponent = 0;
  bool shows_minus = false;  // negative, and some shown digit is not 0

  DigitRun run() const { return {places.last(count), count}; }
};

ShownDigits shown_digits(const KeptDigits& kept, int keep) {
  assert(keep >= 0 && keep <= kMaxShownDigits);
  ShownDigits shown;
  shown.exponent = kept.exponent;
  shown.count = keep;
  std::uint64_t value = 0;
  if (kept.digits != 0) {
    value = rounded_digits(kept, keep);
    if (value == power_of_ten(keep)) {
      ++shown.exponent;
      ++shown.count;
    }
  }
  shown.places = Places(value);
  shown.shows_minus = kept.negative && value != 0;
  return shown;
}

// The text of a numeric field, written piece by piece into its columns.
// Every piece is written in whole blocks of kBlock characters, each one
// fixed-size copy, into the field's scratch room past its end: a block that
// reaches past its piece is overwritten by the next piece or lies past the
// field.
class FieldText {
 public:
  static constexpr int kBlock = 16;
  static_assert(kBlock <= kFieldScratch);

  // Blanks the `width` columns at `out`; the text, `total` characters, ends
  // at the last of them (total <= width).
  FieldText(char* out, int width, int total) {
    std::memset(out, ' ', kBlock);
    for (int done = kBlock; done < width; done += kBlock) std::memset(out + done, ' ', kBlock);
    next_ = out + width - total;
  }

  void put(char c) { *next_++ = c; }
  // A character kept only when `keep`: otherwise the next piece, which
  // starts at the same column, writes over it.
  void put_if(char c, bool keep) {
    *next_ = c;
    next_ += keep ? 1 : 0;
  }
  // `count` characters from `from`, which has room to read on past them.
  // The first block is copied whatever the count (one copy for every count
  // up to kBlock, as no loop is turned into a call of memmove).
  void put_places(const char* from, int count) {
    std::memcpy(next_, from, kBlock);
    for (int done = kBlock; done < count; done += kBlock) std::memcpy(next_ + done, from + done, kBlock);
    next_ += count;
  }
  void repeat(char c, int count) {
    for (int done = 0; done < count; done += kBlock) std::memset(next_ + done, c, kBlock);
    next_ += count;
  }
  // `count` significant digits of the number from position `from` (0 is the
  // first); positions past the end of its string are zeros.
  void put_digits(DigitRun number, int from, int count) {
    const int available = std::clamp(number.count - from, 0, count);
    // from + done stays below the run's count: every block lies within the
    // digits and their read-ahead room.
    for (int done = 0; done < available; done += kBlock) {
      std::memcpy(next_ + done, number.digits + from + done, kBlock);
    }
    next_ += available;
    repeat('0', count - available);
  }
  // The digits in point form: `before` significant digits, the point,
  // `zeros` zeros, then `after` more significant digits.
  void put_point_form(DigitRun number, int before, int zeros, int after) {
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
  char* next_ = nullptr;
};

bool is_zero(const DecimalDigits& number) { return number.text() == "0"; }

bool is_finite(double value) {
  constexpr std::uint64_t kExponentMask = std::uint64_t{0x7ff} << 52;
  return (std::bit_cast<std::uint64_t>(value) & kExponentMask) != kExponentMask;
}

// "1#INF", "1#QNAN", "1#SNAN" or "1#IND" (the NaN of invalid operations:
// negative, quiet, no payload), left-aligned and filled with '.' or cut.
void put_nonfinite_field(char* out, double value, int width) {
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
  std::memcpy(out, text.data(), shown);
  std::memset(out + shown, '.', static_cast<std::size_t>(width) - shown);
}

// A field appended to a record: written in place into room made for it and
// its scratch, the scratch then cut off again.
template <class... Arguments>
void append_field(std::string& record, void (*put)(char*, Arguments...), int width, Arguments... arguments) {
  const std::size_t at = record.size();
  record.resize(at + static_cast<std::size_t>(width) + kFieldScratch);
  put(record.data() + at, arguments...);
  record.resize(at + static_cast<std::size_t>(width));
}


// A fixed field's text: the sign, `integer_len` digits, the point and
// `decimals` digits, the digits and point put by `put_number`. F3.0 of 0.2
// is " 0.": a field is never a lone point.
template <class PutNumber>
void put_point_field(char* out, int width, int decimals, bool minus, int integer_len, const PutNumber& put_number) {
  const int sign_len = minus ? 1 : 0;
  const int lone_zero_len = (integer_len == 0 && decimals == 0) ? 1 : 0;
  const int total = sign_len + lone_zero_len + integer_len + 1 + decimals;
  if (total > width) return put_overflow_field(out, width);
  FieldText text(out, width, total);
  text.repeat('-', sign_len);
  text.repeat('0', lone_zero_len);
  put_number(text);
}

}  // namespace

void put_integer_field(char* out, std::int32_t value, int width) {
  constexpr int kBlock = 16;
  char digits[kBlock] = {};  // "-2147483648" and room to copy a whole block
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto length = static_cast<int>(end - digits);
  if (width > kBlock || length > width) {
    return put_right_justified(out, std::string_view(digits, static_cast<std::size_t>(length)), width);
  }
  // Blanks, then the digits in one block ending at the field's end (the
  // block's rest lies in the scratch room).
  std::memset(out, ' ', kBlock);
  std::memcpy(out + width - length, digits, kBlock);
}


void put_fixed_field(char* out, double value, int width, int decimals, int scale) {
  assert(width >= 0 && decimals >= 0);
  if (!is_finite(value)) return put_nonfinite_field(out, value, width);
  KeptDigits kept = kept_digits(value);
  if (kept.digits != 0) kept.exponent += scale;  // zero keeps no digit before the point

  // F10.6 of 1e-9 is "   .000000": below the last place, no digit and no sign.
  // With no decimals that leaves nothing at all, which is written "0.".
  if (kept.exponent < -decimals) {
    const int lone_zero_len = decimals == 0 ? 1 : 0;
    const int total = lone_zero_len + 1 + decimals;
    if (total > width) return put_overflow_field(out, width);
    FieldText text(out, width, total);
    text.repeat('0', lone_zero_len);
    text.put('.');
    text.repeat('0', decimals);
    return;
  }

  // F5.2 of -0.004 is "  .00": a value that shows only zeros has no minus sign.
  const int keep = kept.exponent + decimals;
  if (keep <= kMaxShownDigits && decimals <= kMaxShownDigits) {
    // Every shown place holds one of the rounded digits: they are the value
    // times 10^decimals, their integer part before the point.
    const std::uint64_t shown = rounded_digits(kept, keep);
    const int carry = shown == power_of_ten(keep) ? 1 : 0;
    const int integer_len = std::max(kept.exponent + carry, 0);
    const bool minus = kept.negative && shown != 0;
    const bool lone_zero = integer_len == 0 && decimals == 0;
    const int total = (minus ? 1 : 0) + (lone_zero ? 1 : 0) + integer_len + 1 + decimals;
    if (total > width) return put_overflow_field(out, width);
    // The shown places are the integer's last integer_len + decimals.
    const Places places(shown);
    FieldText text(out, width, total);
    text.put_if('-', minus);
    text.put_if('0', lone_zero);
    text.put_places(places.last(decimals + integer_len), integer_len);
    text.put('.');
    text.put_places(places.last(decimals), decimals);
    return;
  }
  const ShownDigits number = shown_digits(kept, std::min(keep, kMaxShownDigits));
  const int digits_before_point = std::max(number.exponent, 0);
  const int zeros_after_point = std::max(-number.exponent, 0);
  put_point_field(out, width, decimals, number.shows_minus, digits_before_point, [&](FieldText& text) {
    text.put_point_form(number.run(), digits_before_point, zeros_after_point, decimals - zeros_after_point);
  });
}

void put_exponent_field(char* out, double value, int width, int decimals, int scale) {
  assert(width >= 0 && decimals >= 0);
  if (!is_finite(value)) return put_nonfinite_field(out, value, width);
  // A scale factor outside -d < k < d + 2 leaves no significant digit for
  // the mantissa (or a negative count of them); such a field cannot be shown.
  if (scale <= -decimals || scale >= decimals + 2) return put_overflow_field(out, width);
  const KeptDigits kept = kept_digits(value);
  const int needed_digits = scale > 0 ? decimals + 1 : decimals + scale;
  const int digits_before_point = std::max(scale, 0);
  const int zeros_after_point = std::max(-scale, 0);
  const int digits_after_point = needed_digits - digits_before_point;
  const int exponent_len = 4;
  const int total = digits_before_point + 1 + zeros_after_point + digits_after_point + exponent_len;
  if (needed_digits <= kMaxShownDigits) {
    // Every significant place holds one of the rounded digits; a carry
    // through all nines leaves "1" and zeros a decade up.
    std::uint64_t shown = rounded_digits(kept, needed_digits);
    int exponent = kept.exponent;
    if (kept.digits != 0 && shown == power_of_ten(needed_digits)) {
      shown = power_of_ten(needed_digits - 1);
      ++exponent;
    }
    const int printed_exponent = kept.digits == 0 ? 0 : exponent - scale;
    if (std::abs(printed_exponent) > 999) return put_overflow_field(out, width);
    const int sign_len = (kept.negative && shown != 0) ? 1 : 0;
    if (sign_len + total > width) return put_overflow_field(out, width);
    // The significant places are the integer's last needed_digits.
    const Places places(shown);
    const char* const digits = places.last(needed_digits);
    FieldText text(out, width, sign_len + total);
    text.put_if('-', sign_len != 0);
    text.put_places(digits, digits_before_point);
    text.put('.');
    text.repeat('0', zeros_after_point);
    text.put_places(digits + digits_before_point, digits_after_point);
    const bool two_digits = std::abs(printed_exponent) <= 99;
    text.put_exponent(printed_exponent, two_digits, two_digits ? 2 : 3);
    return;
  }
  const ShownDigits number = shown_digits(kept, kMaxShownDigits);

  const int printed_exponent = kept.digits == 0 ? 0 : number.exponent - scale;
  if (std::abs(printed_exponent) > 999) return put_overflow_field(out, width);
  const int sign_len = number.shows_minus ? 1 : 0;
  if (sign_len + total > width) return put_overflow_field(out, width);

  // The exponent part is always four characters: "E+05", "E-99", and
  // without the letter past 99: "-100".
  FieldText text(out, width, sign_len + total);
  text.repeat('-', sign_len);
  text.put_point_form(number.run(), digits_before_point, zeros_after_point, digits_after_point);
  const bool two_digits = std::abs(printed_exponent) <= 99;
  text.put_exponent(printed_exponent, two_digits, two_digits ? 2 : 3);
}

void put_character_field(char* out, std::string_view text, int width) {
  assert(width >= 0);
  if (text.size() >= static_cast<std::size_t>(width)) {
    std::memcpy(out, text.data(), static_cast<std::size_t>(width));
  } else {
    put_right_justified(out, text, width);
  }
}

void append_integer_field(std::string& record, std::int32_t value, int width) {
  append_field(record, put_integer_field, width, value, width);
}

void append_fixed_field(std::string& record, double value, int width, int decimals, int scale) {
  append_field(record, put_fixed_field, width, value, width, decimals, scale);
}

void append_exponent_field(std::string& record, double value, int width, int decimals, int scale) {
  append_field(record, put_exponent_field, width, value, width, decimals, scale);
}

void append_character_field(std::string& record, std::string_view text, int width) {
  append_field(record, put_character_field, width, text, width);
}

std::string integer_field(std::int32_t value, int width) {
  std::string field;
  append_integer_field(field, value, width);
  return field;
}

std::string fixed_field(double value, int width, int decimals, int scale) {
  std::string field;
  append_fixed_field(field, value, width, decimals, scale);
  return field;
}

std::string exponent_field(double value, int width, int decimals, int scale) {
  std::string field;
  append_exponent_field(field, value, width, decimals, scale);
  return field;
}

std::string character_field(std::string_view text, int width) {
  std::string field;
  append_character_field(field, text, width);
  return field;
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
  std::string text(static_cast<std::size_t>(total + kFieldScratch), ' ');
  FieldText field(text.data(), total, total);
  field.repeat('-', sign_len);
  field.put_point_form(run_of(number), digits_before_point, 0, kDigitsAfterPoint);
  if (!fixed_form) field.put_exponent(is_zero(number) ? 0 : number.exponent - 1, true, 3);
  text.resize(static_cast<std::size_t>(total));
  return text;
}

}  // namespace brevon
