/*
 * Pins the SVG writer's output byte for byte: first its number format, then a small drawing whose
 * elements are written in order into one string. The second test calls finish() with a group still
 * open, so the expected text also shows what finish() adds at the end.
 */
#include "outputs/chart/svg_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brevon::outputs {
namespace {

// NaN and infinity are expected as 0, and huge values stop at a 1 with twelve zeros, so 1e300 and
// -1e40 still print as plain digits.
TEST(SvgNumber, FixedFormatWithAtMostTwoDecimals) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {0.0, "0"},          {-0.0, "0"},         {-0.001, "0"},     {12.5, "12.5"},  {12.345, "12.35"},
      {-3.14159, "-3.14"}, {100.0, "100"},      {1e9, "1000000000"}, {0.1 + 0.2, "0.3"},
      {std::numeric_limits<double>::quiet_NaN(), "0"}, {std::numeric_limits<double>::infinity(), "0"},
      {1e300, "1000000000000"}, {-1e40, "-1000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(svg_number(c.value), c.expected) << c.value;
}

TEST(SvgWriter, ElementsEscapedClosedAndBalanced) {
  SvgWriter svg(200, 100, "label <&>");
  svg.begin_group("group \"tip\"");
  svg.line({0, 0}, {10.25, 5}, {"#0072B2", 1.5, "6 4", 0.5});
  const Point points[] = {{1, 2}, {3, 4.5}};
  // An empty dash and an opacity of 1 leave no attribute behind, unlike the line above.
  svg.polyline(points, {"#000000", 1.0, {}});
  // The hover text turns the circle from a self-closed tag into a pair around a title.
  svg.circle({5, 5}, 2.5, nullptr, {"#D55E00"}, "r = 1 \xC3\x85");
  svg.text({1, 2}, "a<b", {11.0, Anchor::end, "#D55E00", true, -90.0});
  const std::string text = svg.finish();  // closes the group
  EXPECT_EQ(text,
            "<svg role=\"img\" width=\"200\" height=\"100\" viewBox=\"0 0 200 100\" aria-label=\"label &lt;&amp;&gt;\""
            " font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n"
            "<g><title>group &quot;tip&quot;</title>\n"
            "<line x1=\"0\" y1=\"0\" x2=\"10.25\" y2=\"5\" stroke=\"#0072B2\" stroke-width=\"1.5\""
            " stroke-dasharray=\"6 4\" stroke-opacity=\"0.5\"/>\n"
            "<polyline points=\"1,2 3,4.5\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\""
            " stroke-linejoin=\"round\"/>\n"
            "<circle cx=\"5\" cy=\"5\" r=\"2.5\" fill=\"#D55E00\"><title>r = 1 \xC3\x85</title></circle>\n"
            "<text x=\"1\" y=\"2\" font-size=\"11\" text-anchor=\"end\" font-weight=\"bold\" fill=\"#D55E00\""
            " transform=\"rotate(-90 1 2)\">a&lt;b</text>\n"
            "</g>\n</svg>");
}

}  // namespace
}  // namespace brevon::outputs
