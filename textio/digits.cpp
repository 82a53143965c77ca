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

// The first kCutDigits significant digits of a value, as one integer in
// [10^17, 10^18), and its decimal exponent (value = 0.d1d2... x 10^exponent).
struct CutDigits {
  std::uint64_t digits;
  int exponent;
};

constexpr std::uint64_t kTenTo16 = 10'000'000'000'000'000;
constexpr std::uint64_t kTenTo17 = 10 * kTenTo16;
constexpr std::uint64_t kTenTo18 = 10 * kTenTo17;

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

// 5^k for k = 0 .. kMaxCutScale: 5^55 is still below 2^128.
constexpr int kMaxCutScale = 55;
using Wide = unsigned __int128;
constexpr std::array<Wide, kMaxCutScale + 1> kPowersOfFive = [] {
  std::array<Wide, kMaxCutScale + 1> powers{};
  powers[0] = 1;
  for (int k = 1; k <= kMaxCutScale; ++k) powers[k] = powers[k - 1] * 5;
  return powers;
}();

// floor(log10(2^b)) for |b| <= 2620, exactly (315653 / 2^20 is log10 2 to
// enough places for that range).
int floor_log10_of_power_of_two(int b) { return (b * 315653) >> 20; }

// The cut by one exact product, for the magnitudes from about 1e-38 to 1e18:
// with k = 18 minus the decimal exponent, the cut is floor(value x 10^k) =
// floor(mantissa x 5^k x 2^(binary_exponent + k)), and mantissa x 5^k (at
// most 53 + 128 bits) is formed whole in three 64-bit limbs. Returns false
// outside that range (k below 0 or above kMaxCutScale).
bool cut_by_multiplication(std::uint64_t mantissa, int binary_exponent, CutDigits& cut) {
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

inline void write_eight_digits(std::uint32_t value, char* out) {
  const std::uint64_t characters = eight_digit_characters(value);
  std::memcpy(out, &characters, 8);
}

// The digit rule on the cut: the first 17 digits rounded half up on the
// 18th (a carry through seventeen nines raises the exponent), trailing zeros
// dropped.
KeptDigits kept_of_cut(bool negative, CutDigits cut) {
  std::uint64_t kept = (cut.digits + 5) / 10;
  int exponent = cut.exponent;
  if (kept == kTenTo17) {
    kept = kTenTo16;
    ++exponent;
  }
  return {negative, kept, exponent};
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

KeptDigits kept_digits(double value) {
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
