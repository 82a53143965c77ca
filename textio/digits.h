// Significant decimal digits of a double, in the two roundings every printed
// real goes through: the exact expansion cut to 17 digits (half up on the
// 18th), then half up to what a field shows.
#pragma once

#include <array>
#include <bit>
#include <cassert>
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

namespace digits_detail {

// The first kCutDigits significant digits of a value, as one integer in
// [10^17, 10^18), and its decimal exponent (value = 0.d1d2... x 10^exponent).
struct CutDigits {
  std::uint64_t digits;
  int exponent;
};

inline constexpr std::uint64_t kTenTo16 = 10'000'000'000'000'000;
inline constexpr std::uint64_t kTenTo17 = 10 * kTenTo16;
inline constexpr std::uint64_t kTenTo18 = 10 * kTenTo17;

// 5^k for k = 0 .. kMaxCutScale: 5^55 is still below 2^128.
inline constexpr int kMaxCutScale = 55;
using Wide = unsigned __int128;
inline constexpr std::array<Wide, kMaxCutScale + 1> kPowersOfFive = [] {
  std::array<Wide, kMaxCutScale + 1> powers{};
  powers[0] = 1;
  for (int k = 1; k <= kMaxCutScale; ++k) powers[k] = powers[k - 1] * 5;
  return powers;
}();

// floor(log10(2^b)) for |b| <= 2620, exactly (315653 / 2^20 is log10 2 to
// enough places for that range).
inline int floor_log10_of_power_of_two(int b) { return (b * 315653) >> 20; }

// The cut by one exact product, for the magnitudes from about 1e-38 to 1e18:
// with k = 18 minus the decimal exponent, the cut is floor(value x 10^k) =
// floor(mantissa x 5^k x 2^(binary_exponent + k)), and mantissa x 5^k (at
// most 53 + 128 bits) is formed whole in three 64-bit limbs. Returns false
// outside that range (k below 0 or above kMaxCutScale).
[[gnu::always_inline]] inline bool cut_by_multiplication(std::uint64_t mantissa, int binary_exponent, CutDigits& cut) {
  // 2^b <= value < 2^(b+1), so the value has `low` or `low` + 1 digits
  // before the point.
  const int b = binary_exponent + 63 - std::countl_zero(mantissa);
  const int low = floor_log10_of_power_of_two(b) + 1;
  const int k = kCutDigits - low;
  if (k < 0 || k > kMaxCutScale) return false;

  // mantissa x 5^k = high x 2^64 + low_limb.
  const Wide power = kPowersOfFive[static_cast<std::size_t>(k)];
  const Wide low_product = Wide{mantissa} * static_cast<std::uint64_t>(power);
  const Wide high = Wide{mantissa} * static_cast<std::uint64_t>(power >> 64) + (low_product >> 64);
  const auto low_limb = static_cast<std::uint64_t>(low_product);

  // Times 2^shift, cut to an integer; it lies in [10^17, 10^19), below 2^64.
  const int shift = binary_exponent + k;
  std::uint64_t digits = 0;
  if (shift >= 0) {
    assert(high == 0 && shift < 64);
    digits = low_limb << shift;
  } else if (shift > -64) {
    digits = static_cast<std::uint64_t>(high << (64 + shift)) | (low_limb >> -shift);
  } else {
    assert(shift > -192);
    digits = static_cast<std::uint64_t>(high >> (-shift - 64));
  }
  cut = {digits, low};
  if (digits >= kTenTo18) cut = {digits / 10, low + 1};  // floor(floor(y) / 10) = floor(y / 10)
  assert(cut.digits >= kTenTo17 && cut.digits < kTenTo18);
  return true;
}

// The digit rule on the cut: the first 17 digits rounded half up on the
// 18th (a carry through seventeen nines raises the exponent), trailing zeros
// dropped.
inline KeptDigits kept_of_cut(bool negative, CutDigits cut) {
  std::uint64_t kept = (cut.digits + 5) / 10;
  int exponent = cut.exponent;
  if (kept == kTenTo17) {
    kept = kTenTo16;
    ++exponent;
  }
  return {negative, kept, exponent};
}

}  // namespace digits_detail

// kept_digits for every finite value (zero, subnormals, the magnitudes the
// one product does not reach), out of line.
KeptDigits kept_digits_of_any(double value);

// The one product in the caller's own code for normal values within its
// reach, the rest out of line: the same digits either way.
[[gnu::always_inline]] inline KeptDigits kept_digits(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto biased_exponent = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased_exponent != 0 && biased_exponent != 0x7ff) {
    constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << 52;
    const std::uint64_t mantissa = (bits & (kHiddenBit - 1)) | kHiddenBit;
    digits_detail::CutDigits cut{};
    if (digits_detail::cut_by_multiplication(mantissa, biased_exponent - 1075, cut)) {
      return digits_detail::kept_of_cut((bits >> 63) != 0, cut);
    }
  }
  return kept_digits_of_any(value);
}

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
