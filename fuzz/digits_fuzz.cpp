// The decimal digit generator against an exact expansion of its own.
//
// Input: 8 bytes of a double's bit pattern (any further byte picks the
// number of digits for a second rounding). The reference expands the double
// exactly with a decimal digit array (doubling for positive binary
// exponents, halving for negative ones), then applies the two roundings by
// string arithmetic: cut after the 18th significant digit, the first 17
// rounded half up on the 18th, trailing zeros dropped; then half up to k
// digits. A second, outside check: the 17-digit string read back with strtod
// is the same double (its error is at most half a unit of the 17th digit).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "textio/digits.h"

namespace {

[[noreturn]] void fail(const char* what, double value, const std::string& expected, const std::string& actual) {
  std::fprintf(stderr, "digits: %s for %a (%.25g)\n  expected %s\n  actual   %s\n", what, value, value,
               expected.c_str(), actual.c_str());
  std::abort();
}

// A non-negative number as decimal digits, most significant first, with the
// decimal point after `integer_digits` of them.
struct Decimal {
  std::vector<int> digits;
  int integer_digits = 0;
};

// Times 2^k (k <= 16), digit by digit with carry.
void double_it(Decimal& d, int k) {
  std::int64_t carry = 0;
  for (int i = static_cast<int>(d.digits.size()) - 1; i >= 0; --i) {
    const std::int64_t v = (std::int64_t{d.digits[i]} << k) + carry;
    d.digits[i] = static_cast<int>(v % 10);
    carry = v / 10;
  }
  for (; carry != 0; carry /= 10) {
    d.digits.insert(d.digits.begin(), static_cast<int>(carry % 10));
    ++d.integer_digits;
  }
}

// Divided by 2^k (k <= 16) by long division: 2^-k has exactly k decimal
// places, so k more digits hold the exact quotient.
void halve_it(Decimal& d, int k) {
  d.digits.resize(d.digits.size() + static_cast<std::size_t>(k), 0);
  std::int64_t remainder = 0;
  for (int& digit : d.digits) {
    const std::int64_t v = remainder * 10 + digit;
    digit = static_cast<int>(v >> k);
    remainder = v & ((std::int64_t{1} << k) - 1);
  }
  if (remainder != 0) std::abort();  // cannot happen: the quotient is exact
}

// The exact value of |value| as significant digits and exponent e with
// |value| = 0.digits x 10^e.
void exact_expansion(double value, std::string& digits, int& exponent) {
  int binary_exponent = 0;
  double fraction = std::frexp(std::fabs(value), &binary_exponent);  // in [0.5, 1)
  // fraction x 2^53 is an integer below 2^53.
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  binary_exponent -= 53;
  Decimal d;
  for (char c : std::to_string(mantissa)) d.digits.push_back(c - '0');
  d.integer_digits = static_cast<int>(d.digits.size());
  for (int left = binary_exponent; left > 0; left -= 16) double_it(d, std::min(left, 16));
  for (int left = -binary_exponent; left > 0; left -= 16) halve_it(d, std::min(left, 16));
  std::size_t first = 0;
  while (d.digits[first] == 0) ++first;
  std::size_t last = d.digits.size();
  while (d.digits[last - 1] == 0) --last;
  digits.clear();
  for (std::size_t i = first; i < last; ++i) digits += static_cast<char>('0' + d.digits[i]);
  exponent = d.integer_digits - static_cast<int>(first);
}

void strip_zeros(std::string& digits) {
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
}

// Half up to `keep` digits by adding one in the last kept place.
void reference_round(std::string& digits, int& exponent, int keep) {
  if (static_cast<int>(digits.size()) <= keep) return;
  bool up = digits[keep] >= '5';
  digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.resize(keep > 0 ? keep : 1);
      ++exponent;
    } else {
      ++digits[i];
    }
  }
  strip_zeros(digits);
}

std::string show(bool negative, const std::string& digits, int exponent) {
  return std::string(negative ? "-" : "+") + "0." + digits + "e" + std::to_string(exponent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  std::uint64_t bits = 0;
  std::memcpy(&bits, data, 8);
  const double value = std::bit_cast<double>(bits);
  if (!std::isfinite(value)) return 0;  // no digits for infinities and NaNs

  std::string digits;
  int exponent = 0;
  bool negative = std::signbit(value);
  if (value == 0.0) {
    digits = "0";
    negative = false;
  } else {
    exact_expansion(value, digits, exponent);
    if (digits.size() > 18) digits.resize(18);
    reference_round(digits, exponent, 17);
  }

  brevon::DecimalDigits actual = brevon::decimal_digits(value);
  const std::string expected_text = show(negative, digits, exponent);
  const std::string actual_text = show(actual.negative, std::string(actual.text()), actual.exponent);
  if (expected_text != actual_text) fail("17-digit string", value, expected_text, actual_text);

  if (value != 0.0) {
    std::string back = (negative ? "-0." : "0.") + std::string(actual.text()) + "e" + std::to_string(actual.exponent);
    if (std::strtod(back.c_str(), nullptr) != value) fail("no round trip", value, "the same double", back);
  }

  for (std::size_t i = 8; i < size && i < 12; ++i) {
    const int keep = data[i] % 20;
    std::string kept = digits;
    int kept_exponent = exponent;
    reference_round(kept, kept_exponent, keep);
    brevon::DecimalDigits rounded = actual;
    brevon::round_half_up(rounded, keep);
    const std::string want = show(negative, kept, kept_exponent);
    const std::string got = show(rounded.negative, std::string(rounded.text()), rounded.exponent);
    if (want != got) fail(("half up to " + std::to_string(keep) + " digits").c_str(), value, want, got);
  }
  return 0;
}
