#include "textio/digits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace brevon {
namespace {

std::string hex_bits(double value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016" PRIx64, std::bit_cast<std::uint64_t>(value));
  return text;
}

std::string show(const DecimalDigits& number) {
  return std::string(number.negative ? "-" : "+") + "0." + std::string(number.text()) + "e" +
         std::to_string(number.exponent);
}

struct DigitsCase {
  std::uint64_t bits;
  const char* what;  // the exact decimal value, cut
  bool negative;
  const char* digits;
  int exponent;
};

// Expected strings from the exact decimal value of each double (Python's
// decimal.Decimal(x)), cut after 18 digits and rounded half up by hand.
constexpr DigitsCase kDigitsCases[] = {
    {0x0000000000000000, "0", false, "0", 0},
    {0x8000000000000000, "-0 gives no sign", false, "0", 0},
    {0x3ff0000000000000, "1", false, "1", 1},
    {0xbff8000000000000, "-1.5", true, "15", 1},
    {0x4059000000000000, "100: trailing zeros dropped", false, "1", 3},
    // 0.1000000000000000055511...: 17th digit 0, 18th 5.
    {0x3fb999999999999a, "0.1000000000000000055511151", false, "10000000000000001", 0},
    {0x3fe5555555555555, "2/3 = 0.66666666666666662965923", false, "66666666666666663", 0},
    // Powers of ten: exact, stored below, and stored below with a carry
    // through seventeen nines.
    {0x4480f0cf064dd592, "1e22 = 10000000000000000000000", false, "1", 23},
    {0x44b52d02c7e14af6, "1e23 = 99999999999999991611392", false, "99999999999999992", 23},
    {0x3d06849b86a12b9b, "1e-14 = 9.99999999999999998819e-15", false, "1", -13},
    {0x3eb4b6231abfd271, "1.2345e-6 = 1.23449999999999999654e-6", false, "12345", -5},
    // An exact tie on the 18th digit rounds up (half-even would keep ...312).
    {0x40c81c8004000000, "12345.0001220703125", false, "12345000122070313", 5},
    {0xc0c81c8004000000, "-12345.0001220703125", true, "12345000122070313", 5},
    {0x40c81c8003ffffff, "12345.00012207031068101", false, "12345000122070311", 5},
    {0x40c81c8004000001, "12345.00012207031431898", false, "12345000122070314", 5},
    // Just below a tie: 18th digit 4 followed by nines is cut.
    {0x0aef7f98f96f5bca, "5.24448174271304204999329e-256", false, "5244481742713042", -255},
    // 2^60 = 1152921504606846976: the carry leaves a trailing zero, dropped.
    {0x43b0000000000000, "1152921504606846976", false, "1152921504606847", 19},
    {0x43e0000000000000, "2^63 = 9223372036854775808", false, "92233720368547758", 19},
    {0x7fefffffffffffff, "DBL_MAX = 1.79769313486231570814e308", false, "17976931348623157", 309},
    {0xffefffffffffffff, "-DBL_MAX", true, "17976931348623157", 309},
    {0x0010000000000000, "DBL_MIN = 2.22507385850720138309e-308", false, "22250738585072014", -307},
    {0x000fffffffffffff, "largest subnormal 2.22507385850720088902e-308", false,
     "22250738585072009", -307},
    {0x0000000000000001, "smallest subnormal 4.94065645841246544176e-324", false,
     "49406564584124654", -323},
    {0x8000000000000001, "-smallest subnormal", true, "49406564584124654", -323},
    // Exact ties m / 2^k, whose 18 digits m x 5^k end the expansion with a 5:
    // rounded up, where rounding to even would keep the even 17th digit.
    {0x431cab640a4ed7c1, "exact tie, k=2: 201743637647921625", false, "20174363764792163", 16},
    {0x41cc86c1f99e4000, "exact tie, k=9: 957187059236328125", false, "95718705923632813", 9},
    {0x40204a7d00000000, "exact tie, k=17: 814548492431640625", false, "81454849243164063", 1},
    {0x3e60000000000000, "exact tie, k=25: 2^-25 = 2.98023223876953125e-8", false, "29802322387695313", -7},
    // Either side of the magnitudes whose cut is one exact product (about
    // 1e-38 to 1e18) and of the binary exponents that bound them.
    {0x43abc16d674ec7ff, "largest below 1e18: 999999999999999872", false, "99999999999999987", 18},
    {0x43abc16d674ec800, "1e18: 1000000000000000000", false, "1", 19},
    {0x43a0000000000000, "2^59: 576460752303423488", false, "57646075230342349", 18},
    {0x43afffffffffffff, "largest below 2^60: 1152921504606846848", false, "11529215046068468", 19},
    {0x3841039d428a8b8f, "1e-37: 1.00000000000000006632427e-37", false, "10000000000000001", -36},
    {0x380b38fb9daa78e4, "1e-38: 9.99999999999999961919401e-39", false, "99999999999999996", -38},
    {0x380b38fb9daa78e3, "below 1e-38: 9.99999999999999831413312e-39", false, "99999999999999983", -38},
    {0x3810000000000000, "2^-126: 1.17549435082228750796873e-38", false, "11754943508222875", -37},
    {0x380fffffffffffff, "below 2^-126: 1.17549435082228737746264e-38", false, "11754943508222874", -37},
    {0x3800000000000000, "2^-127: 5.87747175411143753984368e-39", false, "58774717541114375", -38},
    {0x37d5c72fb1552d83, "1e-39: 9.99999999999999929292879e-40", false, "99999999999999993", -39},
};

TEST(DecimalDigits, KnownValues) {
  for (const DigitsCase& c : kDigitsCases) {
    const double value = std::bit_cast<double>(c.bits);
    const DecimalDigits got = decimal_digits(value);
    const DecimalDigits want{c.negative, c.digits, c.exponent};
    EXPECT_EQ(show(got), show(want)) << hex_bits(value) << " (" << c.what << ")";
  }
}

struct RoundCase {
  const char* digits;
  int exponent;
  int keep;
  const char* expected_digits;
  int expected_exponent;
};

constexpr RoundCase kRoundCases[] = {
    {"12345", 1, 4, "1235", 1},   // 5 rounds up
    {"12344", 1, 4, "1234", 1},   // 4 is cut
    {"123449", 1, 4, "1234", 1},  // only the next digit decides
    {"1299", 0, 3, "13", 0},      // carry; the zero it leaves is dropped
    {"1204", 0, 3, "12", 0},      // a cut that leaves a trailing zero
    {"9996", -2, 3, "1", -1},     // carry through all nines
    {"5", -2, 0, "1", -1},        // nothing kept, rounds up to one decade higher
    {"49", -2, 0, "", -2},        // nothing kept, rounds to nothing
    {"12", 3, 2, "12", 3},        // no longer than kept: unchanged
    {"12", 3, 5, "12", 3},
    {"0", 0, 3, "0", 0},          // zero keeps its digit
};

TEST(RoundHalfUp, Table) {
  for (const RoundCase& c : kRoundCases) {
    DecimalDigits number{true, c.digits, c.exponent};
    round_half_up(number, c.keep);
    const DecimalDigits want{true, c.expected_digits, c.expected_exponent};
    EXPECT_EQ(show(number), show(want)) << "0." << c.digits << "e" << c.exponent << " kept to "
                                        << c.keep;
  }
}

// ---------------------------------------------------------------------------
// An independent reference for the property test. The value m x 2^q is split
// into an integer part and a binary fraction held left-aligned in base-2^32
// limbs; the integer digits come from repeated division by ten, the fraction
// digits one at a time from multiplication by ten (the carry out of the top
// limb is the next digit). The cut and the rounding are then done on the
// digit characters.

using BinaryLimbs = std::vector<std::uint32_t>;  // least significant first

void set_bit(BinaryLimbs& number, int bit) { number[bit / 32] |= std::uint32_t{1} << (bit % 32); }

bool is_zero(const BinaryLimbs& number) {
  for (std::uint32_t limb : number) {
    if (limb != 0) return false;
  }
  return true;
}

int divide_by_ten(BinaryLimbs& number) {
  std::uint64_t remainder = 0;
  for (auto limb = number.rbegin(); limb != number.rend(); ++limb) {
    const std::uint64_t current = (remainder << 32) | *limb;
    *limb = static_cast<std::uint32_t>(current / 10);
    remainder = current % 10;
  }
  return static_cast<int>(remainder);
}

int multiply_by_ten(BinaryLimbs& fraction) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : fraction) {
    const std::uint64_t current = std::uint64_t{limb} * 10 + carry;
    limb = static_cast<std::uint32_t>(current);
    carry = current >> 32;
  }
  return static_cast<int>(carry);
}

DecimalDigits reference_digits(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0 && mantissa == 0) return {false, "0", 0};
  int q = -1074;
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    q = biased - 1075;
  }

  // Integer part: bits of the mantissa at or above the binary point.
  BinaryLimbs integer(34, 0);
  BinaryLimbs fraction(36, 0);  // 1152 bits: the fraction is m_low / 2^-q, -q <= 1074
  const int fraction_shift = 36 * 32 + q;  // where bit 0 of the mantissa lands
  for (int bit = 0; bit < 53; ++bit) {
    if (((mantissa >> bit) & 1) == 0) continue;
    if (bit + q >= 0) {
      set_bit(integer, bit + q);
    } else {
      set_bit(fraction, fraction_shift + bit);
    }
  }

  std::string integer_digits;
  while (!is_zero(integer)) integer_digits.insert(integer_digits.begin(), '0' + divide_by_ten(integer));
  std::string significant = integer_digits.substr(0, 18);
  int exponent = static_cast<int>(integer_digits.size());
  while (significant.size() < 18 && !is_zero(fraction)) {
    const int digit = multiply_by_ten(fraction);
    if (significant.empty() && digit == 0) {
      --exponent;  // a leading zero of the fraction
    } else {
      significant += static_cast<char>('0' + digit);
    }
  }

  if (significant.size() == 18) {
    const bool round_up = significant.back() >= '5';
    significant.pop_back();
    int i = 16;
    while (round_up && i >= 0 && significant[i] == '9') significant[i--] = '0';
    if (round_up && i >= 0) ++significant[i];
    if (round_up && i < 0) {  // seventeen nines became zeros
      significant[0] = '1';
      ++exponent;
    }
  }
  while (significant.back() == '0') significant.pop_back();
  return {(bits >> 63) != 0, significant, exponent};
}

std::uint64_t next_random(std::uint64_t& state) {  // splitmix64
  std::uint64_t z = (state += 0x9e3779b97f4a7c15);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}

bool is_finite_bits(std::uint64_t bits) { return ((bits >> 52) & 0x7ff) != 0x7ff; }

// Bit patterns spread over every exponent, over the exponents of everyday
// magnitudes, over the subnormals, and over short binary fractions (k / 2^j
// with k below 2^40), whose expansions end early and so hit exact ties.
std::vector<std::uint64_t> sample_bit_patterns() {
  std::vector<std::uint64_t> patterns;
  std::uint64_t state = 20240611;
  for (int i = 0; i < 2000; ++i) patterns.push_back(next_random(state));
  for (int i = 0; i < 1500; ++i) {
    const std::uint64_t biased = 1023 - 70 + next_random(state) % 140;
    patterns.push_back((next_random(state) & 0x800fffffffffffff) | (biased << 52));
  }
  for (int i = 0; i < 500; ++i) patterns.push_back(next_random(state) & 0x800fffffffffffff);
  for (int i = 0; i < 1000; ++i) {
    const double k = static_cast<double>((next_random(state) >> 24) | 1);  // exact: odd, below 2^40
    const std::uint64_t j = next_random(state) % 40;
    patterns.push_back(std::bit_cast<std::uint64_t>(k) - (j << 52));  // k / 2^j
  }
  return patterns;
}

TEST(DecimalDigits, AgreesWithIndependentReferenceOnPseudoRandomDoubles) {
  for (std::uint64_t bits : sample_bit_patterns()) {
    if (!is_finite_bits(bits)) continue;
    const double value = std::bit_cast<double>(bits);
    EXPECT_EQ(show(decimal_digits(value)), show(reference_digits(value))) << hex_bits(value);
  }
}

// The everyday magnitudes take one exact product and the rest the big-number
// expansion: every binary exponent on either side of the borders, with
// mantissas of all ones, a lone top bit, and a few in between.
TEST(DecimalDigits, BothExpansionPathsAgreeWithTheReferenceAtTheirBorders) {
  const std::uint64_t mantissas[] = {0x000fffffffffffff, 0x0000000000000000, 0x0000000000000001,
                                     0x0008000000000000, 0x000aaaaaaaaaaaaa, 0x0001234567890abc};
  for (int biased = 1023 - 160; biased <= 1023 + 80; ++biased) {
    for (std::uint64_t mantissa : mantissas) {
      const auto bits = (static_cast<std::uint64_t>(biased) << 52) | mantissa;
      const double value = std::bit_cast<double>(bits);
      EXPECT_EQ(show(decimal_digits(value)), show(reference_digits(value))) << hex_bits(value);
      EXPECT_EQ(show(decimal_digits(-value)), show(reference_digits(-value))) << hex_bits(-value);
      EXPECT_EQ(show(decimal_digits_by_expansion(value)), show(reference_digits(value))) << hex_bits(value);
    }
  }
}

// The reference itself, on values whose digits are known by hand.
TEST(DecimalDigits, ReferenceAgreesWithKnownValues) {
  for (const DigitsCase& c : kDigitsCases) {
    const DecimalDigits want{c.negative, c.digits, c.exponent};
    EXPECT_EQ(show(reference_digits(std::bit_cast<double>(c.bits))), show(want)) << c.what;
  }
}

// The magnitudes a report prints take the one exact product; the big-number
// expansion is left for the far ends of the doubles. Counted by the slow
// path itself, so a fast path that stopped applying shows here and not only
// in the benchmark.
TEST(DecimalDigits, OrdinaryValuesTakeTheOneProductPath) {
  const double ordinary[] = {1.5, -1.1744759341, 0.1849963747, 2173.132659, 57614.00971, 0.5039125175,
                             7.824e-34, 1.251e-17, -2.429e-17, 6.939e-18, 1824450.0, 1e17, 2e-38};
  const std::uint64_t before = digits_by_expansion_count();
  for (double value : ordinary) (void)decimal_digits(value);
  EXPECT_EQ(digits_by_expansion_count(), before) << "an ordinary value went through the expansion";
  // The counter counts: each of these is beyond the product's reach.
  const double far[] = {1e-300, 1e300, 5e-324, 1.7976931348623157e308};
  for (double value : far) (void)decimal_digits(value);
  EXPECT_EQ(digits_by_expansion_count(), before + std::size(far));
}

TEST(DecimalDigits, RaisesNoFloatingPointFlag) {
  std::vector<double> values;
  for (const DigitsCase& c : kDigitsCases) values.push_back(std::bit_cast<double>(c.bits));
  std::feclearexcept(FE_ALL_EXCEPT);
  for (double value : values) decimal_digits(value);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

TEST(DivideByPowerOfTen, IsTheQuotientForEveryValueBelow2To58) {
  std::uint64_t state = 0x2545f4914f6cdd1d;
  for (int power = 0; power <= 17; ++power) {
    std::uint64_t divisor = 1;
    for (int i = 0; i < power; ++i) divisor *= 10;
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 58;
    // The edges of the range and of each quotient step, then values of every size.
    std::vector<std::uint64_t> values = {0, 1, kLimit - 1, kLimit - 2, divisor - 1, divisor, divisor + 1};
    for (std::uint64_t q : {std::uint64_t{1}, std::uint64_t{7}, (kLimit - 1) / divisor}) {
      if (q * divisor < kLimit) values.push_back(q * divisor);
      if (q * divisor - 1 < kLimit) values.push_back(q * divisor - 1);
    }
    for (int i = 0; i < 20000; ++i) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      values.push_back((state >> 6) >> (state % 58));
    }
    for (std::uint64_t value : values) {
      if (value >= kLimit) continue;
      ASSERT_EQ(divide_by_power_of_ten(value, power), value / divisor) << value << " / 10^" << power;
    }
  }
}

}  // namespace
}  // namespace brevon
