#include "textio/digits.h"

#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace brevon {

// Counted on the slow path only, where one relaxed increment is nothing
// beside the expansion; atomic, as runs in one process may share threads.
std::atomic<std::uint64_t> expansions_taken{0};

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

// value = mantissa x 2^binary_exponent, the mantissa with its hidden bit;
// subnormals have none.
struct BinaryForm {
  bool negative;
  std::uint64_t mantissa;
  int binary_exponent;
};

BinaryForm binary_form(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased_exponent = static_cast<int>((bits >> 52) & 0x7ff);
  assert(biased_exponent != 0x7ff && "infinities and NaNs have no digits");
  BinaryForm form{(bits >> 63) != 0, bits & ((std::uint64_t{1} << 52) - 1), -1074};
  if (biased_exponent != 0) {
    form.mantissa |= std::uint64_t{1} << 52;
    form.binary_exponent = biased_exponent - 1075;
  }
  return form;
}

bool is_zero(const BinaryForm& form) { return form.mantissa == 0; }

using digits_detail::CutDigits;
using digits_detail::cut_by_multiplication;
using digits_detail::kept_of_cut;
using digits_detail::kTenTo16;
using digits_detail::kTenTo17;

// The cut from the big-number expansion, for every value.
CutDigits cut_by_expansion(std::uint64_t mantissa, int binary_exponent) {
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
  char leading[kCutDigits];
  int written = 0;
  const int all_digits = leading_digits(expansion, leading, kCutDigits, written);
  std::uint64_t digits = 0;
  for (int i = 0; i < kCutDigits; ++i) digits = digits * 10 + (i < written ? leading[i] - '0' : 0);
  return {digits, all_digits + scale};
}

inline void write_eight_digits(std::uint32_t value, char* out) {
  const std::uint64_t characters = eight_digit_characters(value);
  std::memcpy(out, &characters, 8);
}

CutDigits cut_of(const BinaryForm& form) {
  CutDigits cut{};
  if (!cut_by_multiplication(form.mantissa, form.binary_exponent, cut)) {
    expansions_taken.fetch_add(1, std::memory_order_relaxed);
    cut = cut_by_expansion(form.mantissa, form.binary_exponent);
  }
  return cut;
}

DecimalDigits round_cut(bool negative, CutDigits cut) {
  constexpr std::uint32_t kTenTo8 = 100'000'000;
  const KeptDigits rounded = kept_of_cut(negative, cut);
  const std::uint64_t kept = rounded.digits;
  // kept lies in [10^16, 10^17): one leading digit, then twice eight.
  DecimalDigits number;
  number.negative = negative;
  number.exponent = rounded.exponent;
  const auto leading_nine = static_cast<std::uint32_t>(kept / kTenTo8);
  const auto trailing_eight = static_cast<std::uint32_t>(kept % kTenTo8);
  number.digits[0] = static_cast<char>('0' + leading_nine / kTenTo8);
  write_eight_digits(leading_nine % kTenTo8, number.digits.data() + 1);
  write_eight_digits(trailing_eight, number.digits.data() + 9);
  number.count = kSignificantDigits;
  while (number.digits[static_cast<std::size_t>(number.count - 1)] == '0') --number.count;
  return number;
}

}  // namespace

DecimalDigits::DecimalDigits(bool is_negative, std::string_view text, int decimal_exponent)
    : negative(is_negative), count(static_cast<int>(text.size())), exponent(decimal_exponent) {
  assert(text.size() <= static_cast<std::size_t>(kSignificantDigits));
  text.copy(digits.data(), text.size());
}

DecimalDigits decimal_digits(double value) {
  const BinaryForm form = binary_form(value);
  if (is_zero(form)) return {false, "0", 0};  // either zero
  return round_cut(form.negative, cut_of(form));
}

KeptDigits kept_digits_of_any(double value) {
  const BinaryForm form = binary_form(value);
  if (is_zero(form)) return {};  // either zero
  return kept_of_cut(form.negative, cut_of(form));
}

std::uint64_t digits_by_expansion_count() { return expansions_taken.load(std::memory_order_relaxed); }

DecimalDigits decimal_digits_by_expansion(double value) {
  const BinaryForm form = binary_form(value);
  if (is_zero(form)) return {false, "0", 0};
  return round_cut(form.negative, cut_by_expansion(form.mantissa, form.binary_exponent));
}

void round_half_up(DecimalDigits& number, int keep) {
  assert(keep >= 0);
  if (number.count <= keep) return;
  const bool round_up = number.digits[static_cast<std::size_t>(keep)] >= '5';
  number.count = keep;
  if (keep == 0) {
    // Nothing kept: one unit a decade up, or nothing at all.
    if (round_up) number = DecimalDigits(number.negative, "1", number.exponent + 1);
    return;
  }
  char& last = number.digits[static_cast<std::size_t>(keep - 1)];
  last = static_cast<char>(last + (round_up ? 1 : 0));
  if (last > '9') {
    // A carried nine becomes a trailing zero, which is dropped: "1299" kept
    // to 3 is "13"; "999" kept to 2 is "1" one decade up.
    while (number.count > 0 && number.digits[static_cast<std::size_t>(number.count - 1)] > '8') --number.count;
    if (number.count == 0) {
      number = DecimalDigits(number.negative, "1", number.exponent + 1);
      return;
    }
    ++number.digits[static_cast<std::size_t>(number.count - 1)];
  }
  while (number.count > 0 && number.digits[static_cast<std::size_t>(number.count - 1)] == '0') --number.count;
}

}  // namespace brevon
