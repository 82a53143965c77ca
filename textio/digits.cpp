#include "textio/digits.h"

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

// The leading decimal digits of the number, most significant first, without
// leading zeros: at most `capacity` of them are written to `out` (their count
// to `written`); returns how many digits the number has in all. Only the
// leading digits are ever shown, so the rest are counted, not written.
int leading_digits(const BigDecimal& number, char* out, int capacity, int& written) {
  char limb_text[kLimbDigits];
  int top_digits = 0;
  for (std::uint32_t v = number.limbs[number.size - 1]; v != 0; v /= 10) {
    limb_text[kLimbDigits - 1 - top_digits++] = static_cast<char>('0' + v % 10);
  }
  written = 0;
  for (int i = kLimbDigits - top_digits; i < kLimbDigits && written < capacity; ++i) out[written++] = limb_text[i];
  for (int limb = number.size - 2; limb >= 0 && written < capacity; --limb) {
    std::uint32_t v = number.limbs[limb];
    for (int i = kLimbDigits - 1; i >= 0; --i, v /= 10) limb_text[i] = static_cast<char>('0' + v % 10);
    for (int i = 0; i < kLimbDigits && written < capacity; ++i) out[written++] = limb_text[i];
  }
  return top_digits + kLimbDigits * (number.size - 1);
}

void drop_trailing_zeros(std::string& digits) {
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
}

// Nine decimal digits of `chunk` (below 10^9), leading zeros included.
void nine_digits(std::uint32_t chunk, char* out) {
  for (int i = kLimbDigits - 1; i >= 0; --i, chunk /= 10) out[i] = static_cast<char>('0' + chunk % 10);
}

// The leading significant digits of mantissa x 2^binary_exponent for the
// common magnitudes, exactly, in 128-bit arithmetic: the integer part's
// digits, then the binary fraction times 10^9 at a time (it stays below
// 2^98, so each product fits). Writes at most `capacity` digits and the
// decimal exponent (value = 0.d1d2... x 10^exponent). Returns false outside
// the range it handles, where the big-number expansion takes over.
bool leading_digits_128(std::uint64_t mantissa, int binary_exponent, char* out, int capacity, int& written,
                        int& exponent) {
  constexpr int kMaxFractionBits = 98;
  if (binary_exponent > 11 || binary_exponent < -kMaxFractionBits) return false;
  using Wide = unsigned __int128;
  const int fraction_bits = binary_exponent < 0 ? -binary_exponent : 0;
  const std::uint64_t integer = binary_exponent >= 0 ? mantissa << binary_exponent
                                : fraction_bits >= 64 ? 0 : mantissa >> fraction_bits;
  const Wide mask = (Wide{1} << fraction_bits) - 1;
  Wide fraction = binary_exponent >= 0 ? 0 : Wide{mantissa} & mask;

  written = 0;
  exponent = 0;
  if (integer != 0) {
    char text[20];
    int length = 0;
    for (std::uint64_t v = integer; v != 0; v /= 10) text[length++] = static_cast<char>('0' + v % 10);
    exponent = length;
    for (int i = length - 1; i >= 0 && written < capacity; --i) out[written++] = text[i];
  }
  while (written < capacity && fraction != 0) {
    fraction *= kLimbBase;
    char chunk[kLimbDigits];
    nine_digits(static_cast<std::uint32_t>(fraction >> fraction_bits), chunk);
    fraction &= mask;
    for (char digit : chunk) {
      if (written == 0 && digit == '0') {
        --exponent;  // a zero ahead of the first significant digit
      } else if (written < capacity) {
        out[written++] = digit;
      }
    }
  }
  return true;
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

  char leading[kCutDigits];
  int written = 0;
  DecimalDigits number;
  number.negative = negative;
  if (leading_digits_128(mantissa, binary_exponent, leading, kCutDigits, written, number.exponent)) {
    number.digits.assign(leading, static_cast<std::size_t>(written));
    round_half_up(number, kSignificantDigits);
    drop_trailing_zeros(number.digits);
    return number;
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

  // The top limb is never zero: the value is not.
  const int all_digits = leading_digits(expansion, leading, kCutDigits, written);
  number.digits.assign(leading, static_cast<std::size_t>(written));
  number.exponent = all_digits + scale;
  round_half_up(number, kSignificantDigits);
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
