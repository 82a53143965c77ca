#include "textio/digits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <string>

namespace brevon {
namespace {

// A non-negative integer in base-10^9 limbs, least significant first. Room
// for the largest product formed here: a 53-bit mantissa times 5^1074, or a
// 53-bit mantissa times 2^971, both well under 90 limbs (810 digits).
constexpr std::uint32_t kLimbBase = 1'000'000'000;
constexpr int kLimbDigits = 9;
constexpr int kMaxLimbs = 90;

struct BigDecimal {
  std::array<std::uint32_t, kMaxLimbs> limbs{};
  int size = 0;
};

BigDecimal big_decimal_from(std::uint64_t value) {
  BigDecimal number;
  do {
    number.limbs[number.size++] = static_cast<std::uint32_t>(value % kLimbBase);
    value /= kLimbBase;
  } while (value != 0);
  return number;
}

// A limb (below 10^9) times a factor below 2^32, plus a carry below 2^32,
// stays below 2^64.
void multiply_small(BigDecimal& number, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (int i = 0; i < number.size; ++i) {
    const std::uint64_t product = std::uint64_t{number.limbs[i]} * factor + carry;
    number.limbs[i] = static_cast<std::uint32_t>(product % kLimbBase);
    carry = product / kLimbBase;
  }
  while (carry != 0) {
    assert(number.size < kMaxLimbs);
    number.limbs[number.size++] = static_cast<std::uint32_t>(carry % kLimbBase);
    carry /= kLimbBase;
  }
}

void multiply_by_power_of_two(BigDecimal& number, int power) {
  constexpr int kStep = 31;
  for (; power >= kStep; power -= kStep) multiply_small(number, std::uint32_t{1} << kStep);
  multiply_small(number, std::uint32_t{1} << power);
}

void multiply_by_power_of_five(BigDecimal& number, int power) {
  constexpr int kStep = 13;
  constexpr std::uint32_t kFiveToStep = 1'220'703'125;  // 5^13
  for (; power >= kStep; power -= kStep) multiply_small(number, kFiveToStep);
  std::uint32_t factor = 1;
  for (int i = 0; i < power; ++i) factor *= 5;
  multiply_small(number, factor);
}

// All decimal digits, most significant first, without leading zeros.
std::string digit_text(const BigDecimal& number) {
  std::string text = std::to_string(number.limbs[number.size - 1]);
  for (int i = number.size - 2; i >= 0; --i) {
    const std::string limb = std::to_string(number.limbs[i]);
    text.append(kLimbDigits - limb.size(), '0');
    text += limb;
  }
  return text;
}

void drop_trailing_zeros(std::string& digits) {
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
}

}  // namespace

DecimalDigits decimal_digits(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int biased_exponent = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  assert(biased_exponent != 0x7ff && "infinities and NaNs have no digits");
  if (biased_exponent == 0 && mantissa == 0) return {false, "0", 0};  // either zero

  // value = mantissa x 2^binary_exponent; subnormals have no hidden bit.
  int binary_exponent = -1074;
  if (biased_exponent != 0) {
    mantissa |= std::uint64_t{1} << 52;
    binary_exponent = biased_exponent - 1075;
  }

  // Exactly: value = expansion x 10^scale, expansion an integer.
  BigDecimal expansion = big_decimal_from(mantissa);
  int scale = 0;
  if (binary_exponent >= 0) {
    multiply_by_power_of_two(expansion, binary_exponent);
  } else {
    multiply_by_power_of_five(expansion, -binary_exponent);  // 2^-p = 5^p / 10^p
    scale = binary_exponent;
  }

  DecimalDigits number;
  number.negative = negative;
  number.digits = digit_text(expansion);
  number.exponent = static_cast<int>(number.digits.size()) + scale;
  number.digits.resize(std::min<std::size_t>(number.digits.size(), 18));
  round_half_up(number, 17);
  drop_trailing_zeros(number.digits);
  return number;
}

void round_half_up(DecimalDigits& number, int keep) {
  assert(keep >= 0);
  std::string& digits = number.digits;
  if (static_cast<int>(digits.size()) <= keep) return;
  const bool round_up = digits[keep] >= '5';
  digits.resize(keep);
  if (round_up) {
    // A carried nine becomes a trailing zero, which is dropped: "1299" kept
    // to 3 is "13"; "999" kept to 2 is "1" one decade up.
    while (!digits.empty() && digits.back() == '9') digits.pop_back();
    if (digits.empty()) {
      digits.push_back('1');
      ++number.exponent;
    } else {
      ++digits.back();
    }
  }
  drop_trailing_zeros(digits);
}

}  // namespace brevon
