/*
 * Checks the conversions between text and double down to the last bit. Tables of accepted and
 * refused texts cover parsing, and fixed examples pin the exact spelling of written numbers. The
 * last test writes about two thousand values into one deck, has the program's own reader read them
 * back, and compares the bit patterns. A change in the written form can therefore fail in two
 * ways: by its spelling, or by a value that the reader takes differently.
 */
#include "deckmaker/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "deckmaker/deck_reader_for_tests.h"

namespace brevon::deck {
namespace {

struct ParseCase {
  const char* text;
  double value;
};

TEST(ParseNumber, TakesTheDecimalFormsOfScanFiles) {
  const ParseCase cases[] = {
      {"1.5", 1.5},          {"-.5", -0.5},       {"+2.", 2.0},        {"7", 7.0},
      {"1.0D-03", 1.0e-3},   {"2.5d2", 250.0},    {"-1E+2", -100.0},   {"3e0", 3.0},
      {"0.1", 0.1},          {"-0", -0.0},        {"1e-310", 1e-310},  // a subnormal
      {"-1.1500573677385650", -1.150057367738565},
      // More digits than a double holds: the nearest double.
      {"0.1000000000000000055511151231257827", 0.1},
      // Halfway between 2 and the next double, 2 + 2^-51: to even; just above: up.
      {"2.0000000000000002220446049250313080847263336181640625", 2.0},
      {"2.00000000000000022204460492503130808472633361816406251", 2.0000000000000004},
  };
  for (const ParseCase& c : cases) {
    std::optional<double> value = parse_number(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    // Compares bits because == holds 0.0 and -0.0 equal, and would let "-0" lose its sign
    // unnoticed.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*value), std::bit_cast<std::uint64_t>(c.value)) << c.text;
  }
}

TEST(ParseNumber, RefusesEverythingElse) {
  // The cases include blanks around a number, since parse_number does not trim, an exponent
  // without its letter ("1.5-3"), magnitudes too large and too small, and a full-width digit that
  // is not ASCII.
  const char* cases[] = {"", "-", "+", ".", "-.", "1.5E", "1.5e+", "1.2.3", "1,5", "1.5x", " 1", "1 ",
                         "inf", "-inf", "nan", "NaN", "0x1p3", "1.5-3", "e5", "--1", "1e400", "-1e400",
                         "1e-400", "１"};
  for (const char* text : cases) EXPECT_FALSE(parse_number(text).has_value()) << "'" << text << "'";
}

TEST(BeginsLikeNumber, SeparatesHeaderWordsFromMistypedNumbers) {
  // The letter O in place of a zero still counts as the start of a number, so a mistyped value is
  // not mistaken for a header word.
  EXPECT_TRUE(begins_like_number("1.O"));
  EXPECT_TRUE(begins_like_number("-.5x"));
  EXPECT_TRUE(begins_like_number("+3"));
  EXPECT_FALSE(begins_like_number("R"));
  EXPECT_FALSE(begins_like_number("-----"));
  EXPECT_FALSE(begins_like_number("-x"));
  EXPECT_FALSE(begins_like_number("."));
  EXPECT_FALSE(begins_like_number(""));
}

TEST(ShortestText, WritesTheFewestDigitsThatReadBack) {
  EXPECT_EQ(shortest_text(1.1), "1.1");
  EXPECT_EQ(shortest_text(1.4), "1.4");
  EXPECT_EQ(shortest_text(0.0), "0");
  EXPECT_EQ(shortest_text(-0.0), "-0");
  EXPECT_EQ(shortest_text(250.0), "250");
  // std::to_chars writes at least two exponent digits and picks the shorter of fixed and
  // scientific notation: "1e-05" has 5 characters, "0.00001" has 7.
  EXPECT_EQ(shortest_text(1e-5), "1e-05");
  EXPECT_EQ(shortest_text(1e22), "1e+22");
  // 0.1 + 0.2 is the double after 0.3: 17 digits tell them apart.
  EXPECT_EQ(shortest_text(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(shortest_text(std::numeric_limits<double>::denorm_min()), "5e-324");
  EXPECT_EQ(shortest_text(-std::numeric_limits<double>::max()), "-1.7976931348623157e+308");
}

// Every text goes through the program's own free-form reader, which must give
// back the very double that was written.
TEST(ShortestText, ReadsBackExactlyThroughTheDecksReader) {
  // Thirteen chosen values come first: both zeros, ordinary numbers and the limits of the type.
  // The sequence below fills the list up to 2000.
  std::vector<double> values = {0.0, -0.0, 1.1, -1.150057367738565, 8.27193552495656e-05,
                                2.137531226202673, 1e-5, 1e22, 123456789012345678.0,
                                std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
  // Bit patterns spread over the whole range, from a fixed linear congruential sequence.
  std::uint64_t state = 12345;
  while (values.size() < 2000) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    double value = std::bit_cast<double>(state);
    // Patterns for infinities and NaN are dropped, because shortest_text requires a finite value;
    // the loop runs on until the list is full.
    if (std::isfinite(value)) values.push_back(value);
  }
  std::string deck;
  // Each value takes one line with its negative beside it, so value i comes back at index 2i and
  // its negative at 2i + 1.
  for (double value : values) deck += shortest_text(value) + " " + shortest_text(-value) + "\n";
  std::vector<double> read = read_reals_as_the_program_does(deck, values.size() * 2);
  // Stops the test on a wrong count, since the loop below indexes up to twice the number of
  // values.
  ASSERT_EQ(read.size(), values.size() * 2);
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read[2 * i]), std::bit_cast<std::uint64_t>(values[i]))
        << shortest_text(values[i]);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read[2 * i + 1]), std::bit_cast<std::uint64_t>(-values[i]))
        << shortest_text(-values[i]);
  }
}

}  // namespace
}  // namespace brevon::deck
