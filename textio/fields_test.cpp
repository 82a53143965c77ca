#include "textio/fields.h"

#include "textio/digits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace brevon {
namespace {

// Each expected text ends in ';' so that blanks at either end show.
constexpr std::string_view kEnd = ";";

std::string describe(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g (bits 0x%016" PRIx64 ")", value,
                std::bit_cast<std::uint64_t>(value));
  return text;
}

// A real field written as in an edit list: "F5.2", "1PE14.3", "0P, E15.6",
// "-1PF8.2".
std::string real_field(std::string_view descriptor, double value) {
  int scale = 0;
  if (const auto p = descriptor.find('P'); p != std::string_view::npos) {
    scale = std::stoi(std::string(descriptor.substr(0, p)));
    descriptor.remove_prefix(p + 1);
  }
  while (descriptor.front() == ',' || descriptor.front() == ' ') descriptor.remove_prefix(1);
  const char letter = descriptor.front();
  int width = 0;
  int decimals = 0;
  std::sscanf(std::string(descriptor.substr(1)).c_str(), "%d.%d", &width, &decimals);
  return letter == 'F' ? fixed_field(value, width, decimals, scale)
                       : exponent_field(value, width, decimals, scale);
}

struct RealCase {
  const char* descriptor;
  double value;
  const char* expected;
};

void check_real_cases(const RealCase* begin, const RealCase* end) {
  for (const RealCase* c = begin; c != end; ++c) {
    EXPECT_EQ(real_field(c->descriptor, c->value) + std::string(kEnd), c->expected)
        << c->descriptor << " of " << describe(c->value);
  }
}

// The worked examples of the report layout; each literal is the double
// nearest to it (12.345, 0.005 and -0.005 lie slightly beyond it in
// magnitude, 9.9995 and 99999.95 slightly below it).
constexpr RealCase kWorkedExamples[] = {
    {"F5.2", 0.5, "  .50;"},
    {"F5.2", 12.345, "12.35;"},
    {"F5.2", -1.5, "-1.50;"},
    {"F5.2", -0.004, "  .00;"},
    {"F5.2", 0.005, "  .01;"},
    {"F5.2", 123.4, "*****;"},
    {"F8.4", -0.5, "  -.5000;"},
    {"F8.4", 0.03125, "   .0313;"},
    {"F8.4", -1.23456, " -1.2346;"},
    {"F8.4", 123.4, "123.4000;"},
    {"F8.4", 1234.5, "********;"},
    {"F9.1", 12345.678, "  12345.7;"},
    {"F9.1", -0.05, "      -.1;"},
    {"F9.1", 99999.95, "  99999.9;"},
    {"F9.2", 2169.8123, "  2169.81;"},
    {"F9.2", -0.005, "     -.01;"},
    {"F9.2", 0.0, "      .00;"},
    {"F9.5", 1.128322, "  1.12832;"},
    {"F9.5", 0.0053, "   .00530;"},
    {"F9.5", -0.000004, "   .00000;"},
    {"F10.6", 0.0, "   .000000;"},
    {"F10.6", 2.1, "  2.100000;"},
    {"F10.6", -0.25, "  -.250000;"},
    {"F10.6", 123.456789, "123.456789;"},
    {"F10.6", -1234.5678, "**********;"},
    {"F10.6", -1e-9, "   .000000;"},
    {"F15.8", -109.12345678, "  -109.12345678;"},
    {"F15.8", -5e-9, "     -.00000001;"},
    {"F16.7", -109.1234567, "    -109.1234567;"},
    {"F16.7", 0.4567891234, "        .4567891;"},
    {"F16.8", 0.7071067811865476, "       .70710678;"},
    {"F16.10", 2.1, "    2.1000000000;"},
    {"F16.10", -0.00012345, "    -.0001234500;"},
    {"F16.10", 123456.1, "****************;"},
    {"0P, E15.6", 0.0001234567, "    .123457E-03;"},
    {"0P, E15.6", -2.5, "   -.250000E+01;"},
    {"0P, E15.6", 0.0, "    .000000E+00;"},
    {"0P, E15.6", -9.9999999, "   -.100000E+02;"},
    {"0P, E15.6", 1e-100, "    .100000E-99;"},
    {"1P, E14.3", 1.2345e-6, "     1.235E-06;"},
    {"1P, E14.3", -3e-5, "    -3.000E-05;"},
    {"1P, E14.3", 0.0, "     0.000E+00;"},
    {"1P, E14.3", 9.9995, "     9.999E+00;"},
    {"1P, E14.3", 1e-100, "     1.000-100;"},
};

TEST(RealFields, WorkedExamples) {
  check_real_cases(std::begin(kWorkedExamples), std::end(kWorkedExamples));
}

constexpr RealCase kSignsAndZeros[] = {
    // A tie in the last shown place rounds away from zero.
    {"F8.4", 0.03125, "   .0313;"},
    {"F8.4", -0.03125, "  -.0313;"},
    {"F5.2", -0.005, " -.01;"},
    // A value that shows only zeros has no minus sign.
    {"F5.2", 0.004, "  .00;"},
    {"F10.6", -2.2250738585072014e-308, "   .000000;"},
    // 5e-7 is stored as 4.99999999999999977e-7: its 17 digits are 49999...98.
    {"F10.6", 5e-7, "   .000000;"},
    {"F10.6", 5.000000000000001e-7, "   .000001;"},
    {"F10.6", 1e-6, "   .000001;"},
    // Negative zero is zero in every field.
    {"F5.2", -0.0, "  .00;"},
    {"F10.6", -0.0, "   .000000;"},
    {"0P, E15.6", -0.0, "    .000000E+00;"},
    {"1P, E14.3", -0.0, "     0.000E+00;"},
    // No zero before the point, however wide the field.
    {"F10.6", 0.5, "   .500000;"},
    {"F5.2", -0.25, " -.25;"},
    // With no decimals a value below one half is written "0.", never ".".
    {"F3.0", 0.2, " 0.;"},
    {"F3.0", 0.003, " 0.;"},
    {"F3.0", 0.0, " 0.;"},
    {"F4.0", -0.3, "  0.;"},
    {"F3.0", 0.7, " 1.;"},
    {"F4.0", -2.5, " -3.;"},
    {"F2.0", 12.5, "**;"},
};

TEST(RealFields, SignsAndZeros) {
  check_real_cases(std::begin(kSignsAndZeros), std::end(kSignsAndZeros));
}

constexpr RealCase kCarriesAndWidths[] = {
    {"F5.2", 9.999, "10.00;"},
    {"F5.2", 99.999, "*****;"},
    {"F5.2", -9.999, "*****;"},
    {"F6.2", -9.999, "-10.00;"},
    {"F9.1", 99999.96, " 100000.0;"},
    {"1P, E14.3", 9.99951, "     1.000E+01;"},
    // 1e-14 is stored as 9.99999999999999998819e-15: seventeen nines carry.
    {"0P, E15.6", 1e-14, "    .100000E-13;"},
    {"F20.16", 1e-14, "   .0000000000000100;"},
    // A field exactly as wide as its text fits; one column less overflows.
    {"1P, E10.3", -1e-100, "-1.000-100;"},
    {"1P, E9.3", -1e-100, "*********;"},
    {"F17.10", 1e5, "100000.0000000000;"},
    {"F16.10", 1e5, "****************;"},
    // The exponent part: two digits up to 99, then three without the E.
    {"1P, E14.3", 1e-99, "     1.000E-99;"},
    {"1P, E14.3", 1e99, "     1.000E+99;"},
    {"0P, E15.6", 1e99, "    .100000+100;"},
    {"0P, E15.6", 1e22, "    .100000E+23;"},
};

TEST(RealFields, CarriesAndWidths) {
  check_real_cases(std::begin(kCarriesAndWidths), std::end(kCarriesAndWidths));
}

constexpr RealCase kDigitLimits[] = {
    // Two roundings: 1.2345678901234545 is 1.23456789012345446998..., whose
    // 17 digits end in 45; rounded again at 16 they end in 5, not 4.
    {"F18.16", 1.2345678901234545, "1.2345678901234550;"},
    // Never more than 16 significant digits; the places after them are 0.
    {"F25.20", 2.0 / 3.0, "    .66666666666666660000;"},
    {"F25.20", 0.1, "    .10000000000000000000;"},
    {"1P, E24.16", 5.244481742713042e-256, "  5.2444817427130420-256;"},
    // The largest and smallest doubles.
    {"1P, E24.16", std::numeric_limits<double>::max(), "  1.7976931348623160+308;"},
    {"F10.2", std::numeric_limits<double>::max(), "**********;"},
    {"1P, E14.3", std::numeric_limits<double>::min(), "     2.225-308;"},
    {"0P, E15.6", std::numeric_limits<double>::denorm_min(), "    .494066-323;"},
    {"1P, E14.3", std::numeric_limits<double>::denorm_min(), "     4.941-324;"},
    // Wide fields, whose zeros and digits take several blocks: 1.2345e-20 is
    // 1.23449999999999996607e-20 (17 digits 12345), 2/3 is 0.666...62966
    // (16 digits of sixes), 1e-5 is 1.00000000000000000818e-5.
    {"F40.35", 1.2345e-20, "    .00000000000000000001234500000000000;"},
    {"1P, E40.30", 2.0 / 3.0, "    6.666666666666666000000000000000E-01;"},
    {"0P, E40.35", 1e-5, ".10000000000000000000000000000000000E-04;"},
};

TEST(RealFields, DigitLimits) {
  check_real_cases(std::begin(kDigitLimits), std::end(kDigitLimits));
}

constexpr RealCase kScaleFactors[] = {
    {"1PF8.2", 1.5, "   15.00;"},
    {"-1PF8.2", 1.5, "     .15;"},
    {"1PF8.2", 0.0, "     .00;"},
    {"2PE12.4", 1.2345, "  12.345E-01;"},
    {"-1PE12.4", 1.2345, "   .0123E+02;"},
    {"5PE12.4", 1.2345, "  12345.E-04;"},
    // Outside -d < k < d + 2 the mantissa has no room: overflow field.
    {"6PE12.4", 1.2345, "************;"},
    {"-4PE12.4", 1.2345, "************;"},
};

TEST(RealFields, ScaleFactors) {
  check_real_cases(std::begin(kScaleFactors), std::end(kScaleFactors));
}

// The fields round the 17 kept digits again on their integer. The same
// fields from the 17-digit string, rounded half up on its characters and laid
// out in the plain way, for many values and shapes, must be the same text.
std::string field_from_digit_string(double value, int width, int decimals, int scale, bool fixed) {
  DecimalDigits number = decimal_digits(value);
  const bool zero = number.text() == "0";
  std::string body;
  if (fixed) {
    if (!zero) number.exponent += scale;
    if (number.exponent < -decimals) {
      body = (decimals == 0 ? "0." : ".") + std::string(static_cast<std::size_t>(decimals), '0');
    } else {
      round_half_up(number, std::min(number.exponent + decimals, 16));
      std::string digits(number.text());
      digits.resize(64, '0');
      const int before = std::max(number.exponent, 0);
      const int zeros = std::max(-number.exponent, 0);
      body = digits.substr(0, static_cast<std::size_t>(before)) + "." +
             std::string(static_cast<std::size_t>(std::min(zeros, decimals)), '0') +
             digits.substr(static_cast<std::size_t>(before), static_cast<std::size_t>(decimals - std::min(zeros, decimals)));
      if (before == 0 && decimals == 0) body = "0" + body;
    }
  } else {
    const int needed = scale > 0 ? decimals + 1 : decimals + scale;
    round_half_up(number, std::min(needed, 16));
    std::string digits(number.text());
    digits.resize(64, '0');
    const int before = std::max(scale, 0);
    const int exponent = zero ? 0 : number.exponent - scale;
    char tail[8];
    std::snprintf(tail, sizeof tail, std::abs(exponent) <= 99 ? "E%+03d" : "%+04d", exponent);
    body = digits.substr(0, static_cast<std::size_t>(before)) + "." +
           std::string(static_cast<std::size_t>(std::max(-scale, 0)), '0') +
           digits.substr(static_cast<std::size_t>(before), static_cast<std::size_t>(needed - before)) + tail;
  }
  if (number.negative && body.find_first_of("123456789") != std::string::npos) body = "-" + body;
  if (body.size() > static_cast<std::size_t>(width)) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - body.size(), ' ') + body;
}

TEST(RealFields, RoundingOnTheIntegerMatchesRoundingTheDigitString) {
  struct Shape {
    bool fixed;
    int width, decimals, scale;
  };
  const Shape shapes[] = {{true, 8, 4, 0},   {true, 15, 8, 0}, {true, 16, 10, 0}, {true, 10, 6, 0}, {true, 6, 0, 0},
                          {true, 25, 20, 0}, {true, 9, 2, 1},  {true, 9, 3, -1},  {false, 14, 3, 1}, {false, 15, 6, 0},
                          {false, 24, 16, 1}, {false, 12, 4, -1}, {false, 12, 4, 2}};
  std::uint64_t state = 0x9e3779b97f4a7c15;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 200000; ++i) {
    double value = 0.0;
    if (i % 2 == 0) {
      // Anywhere from about 1e-40 to 1e40, either sign.
      const std::uint64_t bits = (next() & 0x800f'ffff'ffff'ffff) | (std::uint64_t{static_cast<unsigned>(890 + next() % 266)} << 52);
      value = std::bit_cast<double>(bits);
    } else {
      // Near the halfway points and the carries of the shown places: n.5, 9.99..95 x 10^-k.
      const double halves[] = {0.5, 9.5, 99.95, 0.99995, 12.345, 9.9999999999999995, 0.00005};
      const double tens[] = {1e-12, 1e-8, 1e-4, 1e-2, 1.0, 1e3, 1e8};
      value = halves[next() % 7] * tens[next() % 7] * ((next() & 1) ? -1.0 : 1.0);
      value = std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) + (next() % 5) - 2);
    }
    for (const Shape& shape : shapes) {
      const std::string shown = shape.fixed ? fixed_field(value, shape.width, shape.decimals, shape.scale)
                                            : exponent_field(value, shape.width, shape.decimals, shape.scale);
      ASSERT_EQ(shown, field_from_digit_string(value, shape.width, shape.decimals, shape.scale, shape.fixed))
          << (shape.fixed ? "F" : "E") << shape.width << "." << shape.decimals << " scale " << shape.scale << " of "
          << describe(value);
    }
  }
  for (double zero : {0.0, -0.0}) {
    for (const Shape& shape : shapes) {
      const std::string shown = shape.fixed ? fixed_field(zero, shape.width, shape.decimals, shape.scale)
                                            : exponent_field(zero, shape.width, shape.decimals, shape.scale);
      EXPECT_EQ(shown, field_from_digit_string(zero, shape.width, shape.decimals, shape.scale, shape.fixed));
    }
  }
}

struct NonFiniteCase {
  const char* descriptor;
  std::uint64_t bits;
  const char* expected;
};

constexpr NonFiniteCase kNonFiniteCases[] = {
    {"F8.2", 0x7ff0000000000000, "1#INF...;"},
    {"0P, E5.1", 0xfff0000000000000, "1#INF;"},
    {"F3.1", 0x7ff0000000000000, "1#I;"},
    {"F10.3", 0x7ff8000000000000, "1#QNAN....;"},
    {"F7.2", 0xfff8000000000001, "1#QNAN.;"},  // negative quiet, with a payload
    {"0P, E10.3", 0xfff8000000000000, "1#IND.....;"},
    {"1P, E4.1", 0xfff8000000000000, "1#IN;"},
    {"F6.2", 0x7ff0000000000001, "1#SNAN;"},
    {"F8.2", 0xfff4000000000000, "1#SNAN..;"},
};

TEST(RealFields, InfinitiesAndNaNs) {
  for (const NonFiniteCase& c : kNonFiniteCases) {
    const double value = std::bit_cast<double>(c.bits);
    EXPECT_EQ(real_field(c.descriptor, value) + std::string(kEnd), c.expected)
        << c.descriptor << " of " << describe(value);
  }
}

TEST(RealFields, RaiseNoFloatingPointFlag) {
  const double values[] = {12.345,
                           -0.005,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(),
                           std::bit_cast<double>(std::uint64_t{0x7ff0000000000001}),  // signalling
                           std::bit_cast<double>(std::uint64_t{0xfff8000000000000}),
                           std::bit_cast<double>(std::uint64_t{0x7ff0000000000000})};
  std::feclearexcept(FE_ALL_EXCEPT);
  for (double value : values) {
    fixed_field(value, 10, 6, 0);
    exponent_field(value, 14, 3, 1);
  }
  for (double value : {12.345, -0.005, 0.0}) freeform_double_text(value);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

struct IntegerCase {
  int width;
  std::int32_t value;
  const char* expected;
};

constexpr IntegerCase kIntegerCases[] = {
    {4, 0, "   0;"},
    {4, 12, "  12;"},
    {4, -3, "  -3;"},
    {4, 12345, "****;"},
    {2, 5, " 5;"},
    {2, 99, "99;"},
    {2, 100, "**;"},
    {4, -999, "-999;"},
    {4, -1000, "****;"},
    {11, std::numeric_limits<std::int32_t>::min(), "-2147483648;"},
    {10, std::numeric_limits<std::int32_t>::min(), "**********;"},
    {1, -1, "*;"},
};

TEST(IntegerField, Table) {
  for (const IntegerCase& c : kIntegerCases) {
    EXPECT_EQ(integer_field(c.value, c.width) + std::string(kEnd), c.expected)
        << "I" << c.width << " of " << c.value;
  }
}

struct CharacterCase {
  int width;
  std::string_view text;
  const char* expected;
};

const std::string kTitle =
    "An eighty-character title; the blanks that end it belong to it.                 ";

const CharacterCase kCharacterCases[] = {
    {6, " ^1H  ", " ^1H  ;"},
    {6, "abc", "   abc;"},
    {6, "abcdefgh", "abcdef;"},
    {4, "ab  ", "ab  ;"},  // trailing blanks are characters like any other
    {5, "", "     ;"},
    {0, "abc", ";"},
};

TEST(CharacterField, Table) {
  for (const CharacterCase& c : kCharacterCases) {
    EXPECT_EQ(character_field(c.text, c.width) + std::string(kEnd), c.expected)
        << "A" << c.width << " of [" << c.text << "]";
  }
  ASSERT_EQ(kTitle.size(), 80u);
  EXPECT_EQ(character_field(kTitle, 80), kTitle);
}

struct FreeformCase {
  double value;
  const char* expected;  // the 24-column field
};

// The double fields of the free-form writer.
const FreeformCase kFreeformCases[] = {
    {0.0, "  0.000000000000000E+000;"},
    {-0.0, "  0.000000000000000E+000;"},
    {1.0, "       1.000000000000000;"},
    {-1.5, "      -1.500000000000000;"},
    {1.2345678901234e-5, "  1.234567890123400E-005;"},
    {6.0e23, "  6.000000000000000E+023;"},
    {0.5, "  5.000000000000000E-001;"},
    {2.0 / 3.0, "  6.666666666666666E-001;"},
    {12.345678901234567, "      12.345678901234570;"},
    {1234567.891, " 1234567.891000000000000;"},
    {1.0e7, "  1.000000000000000E+007;"},
    {-0.001, " -1.000000000000000E-003;"},
    {1.0e-300, "  1.000000000000000E-300;"},
    // The largest doubles below 1, 10 and 10^7: exponent form below 1, then
    // fixed form up to and including the last.
    {0.99999999999999989, "  9.999999999999999E-001;"},
    {9.9999999999999982, "       9.999999999999998;"},
    {9999999.9999999981, " 9999999.999999998000000;"},
    {1.0e8, "  1.000000000000000E+008;"},
    {0.1, "  1.000000000000000E-001;"},
    // Two roundings: ...45 at 17 digits becomes ...5 at 16.
    {1.2345678901234545, "       1.234567890123455;"},
    // 1e99 is 9.99999999999999967e98: the 16-digit rounding carries into a
    // new leading digit and the exponent follows it.
    {1e99, "  1.000000000000000E+099;"},
    {std::numeric_limits<double>::max(), "  1.797693134862316E+308;"},
    {std::numeric_limits<double>::min(), "  2.225073858507201E-308;"},
    {std::numeric_limits<double>::denorm_min(), "  4.940656458412465E-324;"},
    {-std::numeric_limits<double>::denorm_min(), " -4.940656458412465E-324;"},
};

TEST(FreeformDoubleText, Table) {
  for (const FreeformCase& c : kFreeformCases) {
    const std::string text = freeform_double_text(c.value);
    ASSERT_LE(text.size(), 24u) << describe(c.value);
    const std::string field = std::string(24 - text.size(), ' ') + text;
    EXPECT_EQ(field + std::string(kEnd), c.expected) << describe(c.value);
  }
}

// A field written in place touches its own columns and, past them, at most
// its scratch room: the text before it and anything beyond the scratch stay
// as they were, and the columns hold the field's text.
TEST(FieldsInPlace, WriteTheirColumnsAndNothingBeforeThemOrPastTheirScratch) {
  struct InPlaceCase {
    const char* field;
    int width;
    std::function<void(char*)> put;
    std::string expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const InPlaceCase cases[] = {
      {"I1", 1, [](char* out) { put_integer_field(out, 7, 1); }, "7"},
      {"I4 overflow", 4, [](char* out) { put_integer_field(out, -12345, 4); }, "****"},
      {"F15.8", 15, [](char* out) { put_fixed_field(out, -112.891022453, 15, 8, 0); }, "  -112.89102245"},
      {"F3.0", 3, [](char* out) { put_fixed_field(out, 0.2, 3, 0, 0); }, " 0."},
      {"F10.6 tiny", 10, [](char* out) { put_fixed_field(out, 1e-9, 10, 6, 0); }, "   .000000"},
      {"F40.30", 40, [](char* out) { put_fixed_field(out, 1.0 / 3.0, 40, 30, 0); },
       std::string(9, ' ') + "." + std::string(16, '3') + std::string(14, '0')},
      {"F5.2 overflow", 5, [](char* out) { put_fixed_field(out, 123.4, 5, 2, 0); }, "*****"},
      {"F9.1 of NaN", 9, [nan](char* out) { put_fixed_field(out, nan, 9, 1, 0); }, "1#QNAN..."},
      {"1PE14.3", 14, [](char* out) { put_exponent_field(out, -2.062e-7, 14, 3, 1); }, "    -2.062E-07"},
      {"E15.6 of 1e-120", 15, [](char* out) { put_exponent_field(out, 1e-120, 15, 6, 0); }, "    .100000-119"},
      {"-20PE40.30", 40, [](char* out) { put_exponent_field(out, 0.5, 40, 30, -20); },
       std::string(5, ' ') + "." + std::string(20, '0') + "5" + std::string(9, '0') + "E+20"},
      {"A80 of a short text", 80, [](char* out) { put_character_field(out, "abc", 80); },
       std::string(77, ' ') + "abc"},
      {"A2 of a long text", 2, [](char* out) { put_character_field(out, "abc", 2); }, "ab"},
  };
  constexpr std::size_t kBefore = 40;
  for (const InPlaceCase& c : cases) {
    std::string buffer(kBefore + static_cast<std::size_t>(c.width) + kFieldScratch + 40, '#');
    c.put(buffer.data() + kBefore);
    EXPECT_EQ(buffer.substr(0, kBefore), std::string(kBefore, '#')) << c.field;
    EXPECT_EQ(buffer.substr(kBefore, static_cast<std::size_t>(c.width)), c.expected) << c.field;
    const std::size_t beyond = kBefore + static_cast<std::size_t>(c.width) + kFieldScratch;
    EXPECT_EQ(buffer.substr(beyond), std::string(buffer.size() - beyond, '#')) << c.field;
  }
}

}  // namespace
}  // namespace brevon
