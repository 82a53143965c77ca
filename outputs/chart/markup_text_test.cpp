#include "outputs/chart/markup_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace brevon::outputs {
namespace {

std::string shown(std::string_view bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    text += (c >= 0x20 && c < 0x7F) ? std::string(1, static_cast<char>(c)) : std::string(hex);
  }
  return text;
}

struct EscapeCase {
  std::string_view input;
  std::string_view expected;
};

// U+FFFD is EF BF BD. Ill-formed input gives one replacement per maximal
// ill-formed subpart, as Unicode's chapter 3 (table 3-8) shows for
// "61 F1 80 80 E1 80 C2 62 80 63 80 BF 64": a, FFFD, FFFD, FFFD, b, FFFD, c,
// FFFD, FFFD, d.
constexpr EscapeCase kCases[] = {
    {"plain title", "plain title"},
    {"a<b & c>d \"q\" 'a'", "a&lt;b &amp; c&gt;d &quot;q&quot; &#39;a&#39;"},
    {"</section><script>", "&lt;/section&gt;&lt;script&gt;"},
    {"\xC3\xA5ngstr\xC3\xB6m \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA5ngstr\xC3\xB6m \xE2\x82\xAC \xF0\x9F\x98\x80"},
    {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
     "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD" "d"},
    {"\xFF", "\xEF\xBF\xBD"},                                   // never a UTF-8 byte
    {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                   // overlong "/"
    {"\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},   // overlong, three bytes
    {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},   // a surrogate
    {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
    {"end\xE2\x82", "end\xEF\xBF\xBD"},                         // cut short at the end
    {"tab\tcr\rlf\nnul", "tab\xE2\x90\x89" "cr\xE2\x90\x8D" "lf\xE2\x90\x8A" "nul"},
    {std::string_view("\x00\x1B\x7F", 3), "\xE2\x90\x80\xE2\x90\x9B\xE2\x90\xA1"},
    {"\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // U+FFFE, U+FFFF: not XML characters
    {"\xC2\x85", "\xC2\x85"},                                   // a C1 control is an XML character
};

TEST(MarkupText, EscapesRepairsAndShowsControls) {
  for (const EscapeCase& c : kCases) {
    EXPECT_EQ(escaped(c.input), c.expected) << "input " << shown(c.input) << "\n got " << shown(escaped(c.input));
  }
}

TEST(MarkupText, DisplayedLengthCountsCharactersOfTheRepairedText) {
  EXPECT_EQ(displayed_length("abc"), 3u);
  EXPECT_EQ(displayed_length("\xC3\xA5" "A"), 2u);         // å A
  EXPECT_EQ(displayed_length("cm\xE2\x81\xBB\xC2\xB9"), 4u);  // cm⁻¹
  EXPECT_EQ(displayed_length("\x61\xF1\x80\x80\xE1\x80\xC2\x62"), 5u);  // a, FFFD x3, b
}

TEST(MarkupText, TrimsTrailingBlanksOnly) {
  EXPECT_EQ(trim_trailing_blanks("  CO X1Sigma+   "), "  CO X1Sigma+");
  EXPECT_EQ(trim_trailing_blanks("      "), "");
  EXPECT_EQ(trim_trailing_blanks("tab\t"), "tab\t");
}

}  // namespace
}  // namespace brevon::outputs
