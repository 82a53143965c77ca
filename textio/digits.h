// Significant decimal digits of a double, in the two roundings every printed
// real goes through: the exact expansion cut to 17 digits (half up on the
// 18th), then half up to what a field shows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brevon {

// The digit rule: the exact expansion is cut after kCutDigits significant
// digits, and the first kSignificantDigits are rounded half up on the last.
inline constexpr int kSignificantDigits = 17;
inline constexpr int kCutDigits = kSignificantDigits + 1;

// value = 0.d1 d2 d3 ... x 10^exponent, with d1 != 0; zero (either sign) is
// digits "0", exponent 0, negative false. The digits are held in place: a
// printed real costs no allocation.
struct DecimalDigits {
  DecimalDigits() = default;
  // `text`: at most kSignificantDigits digit characters.
  DecimalDigits(bool is_negative, std::string_view text, int decimal_exponent);

  std::string_view text() const { return {digits.data(), static_cast<std::size_t>(count)}; }

  // Room for the digits and kDigitsReadAhead more characters, so that a
  // field may copy them in whole blocks of 16 from any digit in use.
  static constexpr std::size_t kDigitsReadAhead = 15;

  bool negative = false;
  int count = 0;  // digits in use; no trailing zeros (except the "0" of zero)
  std::array<char, kSignificantDigits + kDigitsReadAhead> digits{};
  int exponent = 0;
};

// The exact decimal expansion of a finite double, cut after its 18th
// significant digit (kCutDigits); the first 17 (kSignificantDigits) rounded
// half up on the 18th, trailing zeros dropped. Integer arithmetic only:
// raises no floating-point flag.
DecimalDigits decimal_digits(double value);

// How many times decimal_digits has taken the big-number expansion since the
// process started: the magnitudes the one exact product does not reach. For
// the tests that hold ordinary values to the fast path.
std::uint64_t digits_by_expansion_count();

// The same digits from the big-number expansion alone, for every double:
// the slow, plain path that checks the fast one.
DecimalDigits decimal_digits_by_expansion(double value);

// Rounds half up to `keep` significant digits (keep >= 0): the digit after
// the kept ones decides; a carry through all nines gives "1" and raises the
// exponent. A string no longer than `keep` is left as it is. Rounding to
// nothing (keep 0 and a first digit below 5) leaves the digits empty.
void round_half_up(DecimalDigits& number, int keep);

}  // namespace brevon
