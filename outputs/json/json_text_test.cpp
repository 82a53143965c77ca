#include "outputs/json/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

namespace brevon::outputs {
namespace {

std::string number_text(double value) {
  std::string out;
  JsonText(out).number(value);
  return out;
}

// Every double is written as the shortest text that reads back as itself.
TEST(JsonText, NumbersAreTheShortestRoundTrip) {
  const struct {
    double value;
    const char* text;
  } rows[] = {{0.1, "0.1"},
              {2169.813079, "2169.813079"},
              {-1.1274934, "-1.1274934"},
              {12.0, "12.0"},  // a real stays a real for the reader
              {0.0, "0.0"},
              {-0.0, "-0.0"},
              {1e-05, "1e-05"},
              {1e21, "1e+21"},
              {2.0533158386420102e-43, "2.05331583864201e-43"},  // two digits shorter than Grisu2's
              {5e-324, "5e-324"},
              {1.7976931348623157e308, "1.7976931348623157e+308"},
              {std::numeric_limits<double>::quiet_NaN(), "null"},
              {-std::numeric_limits<double>::infinity(), "null"}};
  for (const auto& row : rows) EXPECT_EQ(number_text(row.value), row.text);
  std::mt19937_64 generator(7);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int i = 0; i < 20000; ++i) {
    double value;
    const std::uint64_t pattern = bits(generator);
    std::memcpy(&value, &pattern, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string text = number_text(value);
    EXPECT_EQ(nlohmann::json::parse(text).get<double>(), value) << text;
  }
}

// Commas between members and elements at every depth, none after an
// opening bracket or a key, and the literals as JSON spells them.
TEST(JsonText, NestsObjectsAndArraysWithTheirCommas) {
  std::string out;
  JsonText json(out);
  json.begin_object();
  json.key("a").integer(-3);
  json.key("b").begin_array();
  json.begin_object();
  json.end_object();
  json.begin_array();
  json.end_array();
  json.number(std::nullopt);
  json.boolean(true);
  json.boolean(false);
  json.end_array();
  json.key("c").begin_object();
  json.key("d").null();
  json.key("e").string("x\"\n\xff");
  json.end_object();
  json.end_object();
  EXPECT_EQ(out, "{\"a\":-3,\"b\":[{},[],null,true,false],\"c\":{\"d\":null,\"e\":\"x\\\"\\n\xef\xbf\xbd\"}}");
  EXPECT_TRUE(nlohmann::json::accept(out));
}

// Each character JSON treats specially, alone in its string: an escape that
// is taken only when another special character is present shows here.
TEST(JsonText, StringsEscapeEachSpecialCharacterAlone) {
  const struct {
    std::string_view text;
    const char* json;
  } rows[] = {{"plain", "\"plain\""},
              {"", "\"\""},
              {" ~!#", "\" ~!#\""},
              {"\x7f", "\"\x7f\""},
              {"say \"hi\"", "\"say \\\"hi\\\"\""},
              {"a\\b", "\"a\\\\b\""},
              {"a\tb", "\"a\\tb\""},
              {std::string_view("a\0b", 3), "\"a\\u0000b\""},
              {"\x1f", "\"\\u001f\""},
              {"\xc3\xa5", "\"\xc3\xa5\""},
              {"\xe9", "\"\xef\xbf\xbd\""}};
  for (const auto& row : rows) {
    std::string out;
    JsonText(out).string(row.text);
    EXPECT_EQ(out, row.json);
  }
}

}  // namespace
}  // namespace brevon::outputs
