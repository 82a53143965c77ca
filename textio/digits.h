// Significant decimal digits of a double, in the two roundings every printed
// real goes through: the exact expansion cut to 17 digits (half up on the
// 18th), then half up to what a field shows.
#pragma once

#include <array>
#include <bit>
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

// The same digits as one integer, for the fields that round them again:
// value = +-digits x 10^(exponent - 17), digits in [10^16, 10^17) with
// whatever trailing zeros the 17 places have; zero (either sign) is digits
// 0, exponent 0.
struct KeptDigits {
  bool negative = false;
  std::uint64_t digits = 0;
  int exponent = 0;
};
KeptDigits kept_digits(double value);

// `value` (below 10^8) as exactly eight digit characters, leading zeros
// included, all eight at once in the bytes of one 64-bit word, the first
// digit in the lowest byte (the order of memory on this little-endian
// machine): the two halves of four digits in 32-bit lanes, split into pairs
// in 16-bit lanes, then into single digits in bytes. Each division by a
// multiplication that is exact for the lane's range: v / 100 =
// (v * 10486) >> 20 for v below 10^4, w / 10 = (w * 103) >> 10 for w below
// 100; no product crosses into the next lane.
inline std::uint64_t eight_digit_characters(std::uint32_t value) {
  static_assert(std::endian::native == std::endian::little);
  const std::uint64_t halves = (value / 10000) | (std::uint64_t{value % 10000} << 32);
  const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000'007f'0000'007f;
  const std::uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000f'000f'000f'000f;
  return (tens | ((pairs - tens * 10) << 8)) + 0x3030'3030'3030'3030;  // + '0'
}

// floor(value / 10^power) for a value below 2^58 and a power from 0 to 17, by
// one multiplication: with 2^L >= 2^58 x 10^power, M = ceil(2^L / 10^power)
// fits 64 bits and floor(value x M / 2^L) is the quotient for every such
// value (the error of M adds less than one to value x M / 2^L's fraction).
inline std::uint64_t divide_by_power_of_ten(std::uint64_t value, int power) {
  using Wide = unsigned __int128;
  struct Reciprocal {
    std::uint64_t multiplier;
    int shift;
  };
  static constexpr std::array<Reciprocal, 18> kReciprocals = [] {
    std::array<Reciprocal, 18> reciprocals{};
    Wide divisor = 1;
    for (Reciprocal& r : reciprocals) {
      int ceiling_log2 = 0;
      while ((Wide{1} << ceiling_log2) < divisor) ++ceiling_log2;
      r.shift = 58 + ceiling_log2;
      r.multiplier = static_cast<std::uint64_t>(((Wide{1} << r.shift) + divisor - 1) / divisor);
      divisor *= 10;
    }
    return reciprocals;
  }();
  const Reciprocal& r = kReciprocals[static_cast<std::size_t>(power)];
  return static_cast<std::uint64_t>((Wide{value} * r.multiplier) >> r.shift);
}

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
