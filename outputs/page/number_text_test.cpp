#include "outputs/page/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace brevon::outputs {
namespace {

// Expected digits from the exact decimal expansion of each double (Python's
// decimal, rounding half to even): the near-halves and the exact halves are
// where a product-based rounding would go wrong.
TEST(FixedText, RoundsTheExactValueOfTheDouble) {
  const struct {
    double value;
    int decimals;
    const char* expected;
  } cases[] = {
      {0.125, 2, "0.12"},          // an exact half: to even
      {2.675, 2, "2.67"},          // 2.67499999999999982...
      {1.005, 2, "1.00"},          // 1.00499999999999989...
      {9954.925, 2, "9954.92"},    // 9954.92499999999927...
      {0.52918, 5, "0.52918"},     {1234.5678, 3, "1234.568"},
      {123456.5, 0, "123456"},     {1.5, 0, "2"},
      {-2.5, 0, "-2"},             {0.5, 0, "0"},
      {0.0, 3, "0.000"},           {-0.5, 0, "0"},  // to even, zero: no minus sign
      {-0.0, 1, "0.0"},            {100000000000.5, 1, "100000000000.5"},
      {-7.25, 1, "-7.2"},          {0.004, 2, "4.00e-03"},      // no significant digit: exponent form
      {std::numeric_limits<double>::quiet_NaN(), 2, "n/a"},
  };
  for (const auto& c : cases) EXPECT_EQ(fixed_text(c.value, c.decimals), c.expected) << c.value;
}

// A sweep against the standard library's exact conversion over values that
// land on and next to the halves of every decimal count the page uses.
TEST(FixedText, AgreesWithTheExactConversionNearHalves) {
  for (int decimals = 0; decimals <= 6; ++decimals) {
    const double unit = std::pow(10.0, -decimals);
    for (std::int64_t k = -3000; k <= 3000; k += 7) {
      const double half = (static_cast<double>(k) + 0.5) * unit * 37.0;
      for (double value : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300),
                           std::nextafter(std::nextafter(half, -1e300), -1e300)}) {
        const double magnitude = std::abs(value);
        if (magnitude != 0.0 && magnitude < 0.5 * unit) continue;  // the exponent form
        char buffer[400];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
        std::string expected(buffer, end);
        if (expected.front() == '-' && expected.find_first_not_of("-0.") == std::string::npos) expected.erase(0, 1);
        ASSERT_EQ(fixed_text(value, decimals), expected) << value << " with " << decimals << " decimals";
      }
    }
  }
}

// Significant digits: the rounding that carries into a new digit ("9.96" to
// "10"), trailing zeros dropped, the exponent form outside 1e-4 to 1e9.
TEST(SignificantText, RoundsToItsDigits) {
  const struct {
    double value;
    int digits;
    const char* expected;
  } cases[] = {
      {0.012345, 2, "0.012"}, {9.96, 2, "10"},      {0.000999, 2, "0.001"},  {0.00015, 2, "0.00015"},
      {-1.25, 2, "-1.2"},     {1.5, 2, "1.5"},      {2.0, 3, "2"},           {99.4, 2, "99"},
      {99.5, 2, "100"},       {-999.7, 3, "-1000"},
      {2150.0, 2, "2200"},    {1.3e-8, 2, "1.3e-08"}, {3.14159265, 6, "3.14159"}, {0.0, 2, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(significant_text(c.value, c.digits), c.expected) << c.value;
  EXPECT_EQ(significant_text(std::nullopt), "n/a");
}

// Against the standard library's exact general form, over values next to
// the halves of their last digit, across the decades where it is fixed.
TEST(SignificantText, AgreesWithTheExactConversionNearHalves) {
  for (int digits = 1; digits <= 6; ++digits) {
    for (int decade = -4; decade < digits; ++decade) {
      for (int k = 10; k < 100; k += 3) {
        const double half = (k + 0.5) * std::pow(10.0, decade - 1);
        for (double value : {half, -half, std::nextafter(half, 0.0), std::nextafter(half, 1e300)}) {
          char buffer[400];
          const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits).ptr;
          const double magnitude = std::abs(value);
          if (magnitude < 1e-4 || magnitude >= std::pow(10.0, digits)) continue;  // the other forms
          // A carry into one more digit is written whole (the table above).
          if (std::string_view(buffer, end).find('e') != std::string_view::npos) continue;
          ASSERT_EQ(significant_text(value, digits), std::string(buffer, end)) << value << " to " << digits;
        }
      }
    }
  }
}

}  // namespace
}  // namespace brevon::outputs
