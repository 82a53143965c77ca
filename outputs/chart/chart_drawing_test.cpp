#include "outputs/chart/chart_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "outputs/chart/chart_layout.h"

namespace brevon::outputs {
namespace {

ChartSpec chart_of(std::vector<DataPoint> points) {
  ChartSpec chart;
  chart.label = "test";
  chart.x = {"r", "\u00C5", false, {}, {}};
  chart.y = {"E", "cm\u207B\u00B9", false, {}, {}};
  Series series;
  series.legend = "points";
  series.marker = Marker::dot;
  series.points = std::move(points);
  chart.series.push_back(std::move(series));
  return chart;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The path data of the dots drawn as one path of round-capped strokes.
std::string dots_of(const std::string& svg) {
  const std::size_t caps = svg.find("stroke-linecap=\"round\"");
  if (caps == std::string::npos) return {};
  const std::size_t start = svg.rfind("<path d=\"", caps) + 9;
  return svg.substr(start, svg.find('"', start) - start);
}

TEST(ChartDrawing, TenThousandPointsDrawOnlyDistinctMarkers) {
  std::vector<DataPoint> points;
  for (int i = 0; i < 10000; ++i) {
    const double r = 0.6 + 1.4 * i / 9999.0;
    points.push_back({r, 1e4 * (r - 1.0) * (r - 1.0), 0.0, {}});
  }
  const std::string svg = chart_svg(chart_of(points));
  const std::size_t markers = count(dots_of(svg), "M");  // one "Mx,yHx" dot each: no tooltips
  EXPECT_GT(markers, 200u);   // the curve is still drawn from end to end
  EXPECT_LT(markers, 1500u);  // but not ten thousand times over
  EXPECT_LT(svg.size(), 150000u);
}

// A bar is a line with a cap at each end; one shorter than a pixel is not
// drawn (it would be a dot under its marker).
TEST(ChartDrawing, ErrorBarsLongerThanAPixelAreDrawnWithTheirCaps) {
  ChartSpec chart = chart_of({{1.0, 0.0, 0.3, {}}, {2.0, 5.0, 1e-9, {}}, {3.0, 10.0, 0.0, {}}});
  chart.series[0].colour = palette::vermillion;
  const std::string svg = chart_svg(chart);
  EXPECT_EQ(count(svg, "stroke=\"#D55E00\" stroke-width=\"1\""), 3u) << svg;
}

TEST(ChartDrawing, DegenerateDataStillDrawsAxesAndNothingNonFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::vector<std::vector<DataPoint>> cases = {
      {},                                              // nothing at all
      {{1.1, 0.0, 0.0, {}}},                           // one point
      {{1.0, 5.0, 0.0, {}}, {1.2, 5.0, 0.0, {}}, {1.4, 5.0, 0.0, {}}},  // all equal
      {{nan, 1.0, 0.0, {}}, {1.0, inf, 0.0, {}}, {1.2, 2.0, 0.0, {}}},  // non-finite among them
      {{1.0, 1e300, 0.0, {}}, {2.0, -1e300, 0.0, {}}},  // near the end of the doubles
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ChartSpec chart = chart_of(cases[i]);
    const ChartLayout layout = lay_out_chart(chart);
    EXPECT_GE(layout.x_ticks.values.size(), 2u) << "case " << i;
    EXPECT_GE(layout.y_ticks.values.size(), 2u) << "case " << i;
    const std::string svg = draw_chart(chart, layout);
    EXPECT_EQ(svg.find("nan"), std::string::npos) << "case " << i;
    EXPECT_EQ(svg.find("inf"), std::string::npos) << "case " << i;
    // The finite points (dots without a tooltip make one path), and one
    // more in the legend.
    const std::size_t finite_points = i == 3 ? 1u : cases[i].size();
    EXPECT_EQ(count(svg, "<circle"), 1u) << "case " << i;
    EXPECT_EQ(count(svg, "stroke-linecap=\"round\""), finite_points > 0 ? 1u : 0u) << "case " << i;
  }
}

struct Vertex {
  double x, y;
};

// Every vertex of every polyline, read back from its points="x,y x,y" text,
// one list a polyline.
std::vector<std::vector<Vertex>> polylines_of(const std::string& svg) {
  std::vector<std::vector<Vertex>> lines;
  const std::string marker = "<polyline points=\"";
  for (std::size_t at = svg.find(marker); at != std::string::npos; at = svg.find(marker, at + 1)) {
    std::istringstream points(svg.substr(at + marker.size(), svg.find('"', at + marker.size()) - at - marker.size()));
    lines.emplace_back();
    double x = 0.0, y = 0.0;
    char comma = 0;
    while (points >> x >> comma >> y) lines.back().push_back({x, y});
  }
  return lines;
}

TEST(ChartDrawing, ACurveBeyondTheAxesIsClippedAtThePlotsEdge) {
  ChartSpec chart = chart_of({{1.0, 0.0, 0.0, {}}, {2.0, 10.0, 0.0, {}}});
  Series tail;
  tail.joined = true;
  tail.sets_extent = false;
  for (int i = 0; i <= 40; ++i) {
    const double x = 0.5 + 0.05 * i;
    tail.points.push_back({x, 300.0 * (x - 1.5) * (x - 1.5) - 20.0, 0.0, {}});
  }
  chart.series.push_back(tail);
  const ChartLayout layout = lay_out_chart(chart);
  const std::string svg = draw_chart(chart, layout);
  std::size_t seen = 0;
  for (const auto& line : polylines_of(svg)) {
    for (const Vertex& v : line) {
      EXPECT_GE(v.x, layout.plot.left - 0.01);
      EXPECT_LE(v.x, layout.plot.right() + 0.01);
      EXPECT_GE(v.y, layout.plot.top - 0.01);
      EXPECT_LE(v.y, layout.plot.bottom() + 0.01);
      ++seen;
    }
  }
  EXPECT_GT(seen, 2u);
}

// Values at separate abscissae on a fixed axis, some beyond it: the line
// joins only neighbours that are both inside, never runs to the edge, and
// each value beyond is an arrowhead on its edge with its tooltip.
TEST(ChartDrawing, ACutLineEndsAtTheLastValueOnTheAxisAndMarksTheRest) {
  ChartSpec chart = chart_of({{1.0, 5.0, 0.0, "one"},
                              {2.0, 100.0, 30.0, "two, above"},
                              {3.0, 6.0, 0.0, "three"},
                              {4.0, 7.0, 0.0, "four"},
                              {5.0, 8.0, 0.0, "five"},
                              {6.0, -50.0, 0.0, "six, below"},
                              {7.0, 9.0, 0.0, "seven"}});
  chart.y.low = 0.0;
  chart.y.high = 10.0;
  Series& values = chart.series[0];
  values.joined = true;
  values.marker = Marker::square;
  values.colour = palette::blue;
  values.off_axis = OffAxis::cut;
  const ChartLayout layout = lay_out_chart(chart);
  const std::string svg = draw_chart(chart, layout);

  // One line, through degrees 3 to 5 and nowhere else: 1 and 7 have no
  // neighbour inside, and no vertex lies on the plot's top or bottom.
  const auto lines = polylines_of(svg);
  ASSERT_EQ(lines.size(), 1u) << svg;
  ASSERT_EQ(lines[0].size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(lines[0][i].x, layout.x(3.0 + double(i)), 0.01);
    EXPECT_NEAR(lines[0][i].y, layout.y(6.0 + double(i)), 0.01);
  }
  // Arrowheads: the tip one pixel inside the edge the value lies beyond.
  const auto arrow_tip = [&](const std::string& hover) {
    const std::size_t title = svg.find("<title>" + hover + "</title>");
    EXPECT_NE(title, std::string::npos) << hover;
    const std::size_t data = svg.rfind("<path d=\"M", title) + 10;
    std::istringstream tip(svg.substr(data, svg.find('L', data) - data));
    Vertex v{};
    char comma = 0;
    tip >> v.x >> comma >> v.y;
    return v;
  };
  const Vertex above = arrow_tip("two, above"), below = arrow_tip("six, below");
  EXPECT_NEAR(above.x, layout.x(2.0), 0.01);
  EXPECT_NEAR(above.y, layout.plot.top + 1.0, 0.01);
  EXPECT_NEAR(below.x, layout.x(6.0), 0.01);
  EXPECT_NEAR(below.y, layout.plot.bottom() - 1.0, 0.01);
  // The value above has an error bar reaching into the axis: not drawn
  // without its marker (the only blue one-pixel strokes would be its bar).
  EXPECT_EQ(count(svg, "stroke=\"#0072B2\" stroke-width=\"1\""), 0u) << svg;

  // The same values clipped, as a curve is: the line runs to both edges.
  values.off_axis = OffAxis::clip;
  const auto clipped = polylines_of(draw_chart(chart, layout));
  const auto touches = [&](double y) {
    for (const auto& line : clipped)
      for (const Vertex& v : line)
        if (std::fabs(v.y - y) < 0.01) return true;
    return false;
  };
  EXPECT_TRUE(touches(layout.plot.top));
  EXPECT_TRUE(touches(layout.plot.bottom()));
}

// The SVG's y grows downwards: a higher energy must be drawn higher up, and a
// larger r further right, each point inside the plot at the place its scale
// gives. Read back from the dots' path ("Mx,y" once a point).
TEST(ChartDrawing, HigherValuesAreDrawnHigherAndLargerRFurtherRight) {
  const std::vector<DataPoint> points = {{1.0, 0.0, 0.0, {}}, {2.0, 10.0, 0.0, {}}, {3.0, 5.0, 0.0, {}}};
  const ChartSpec chart = chart_of(points);
  const ChartLayout layout = lay_out_chart(chart);
  std::istringstream path(dots_of(draw_chart(chart, layout)));
  std::vector<Point> drawn;
  for (char command = 0; path >> command;) {
    if (command != 'M') continue;
    Point p;
    char comma = 0;
    path >> p.x >> comma >> p.y;
    drawn.push_back(p);
  }
  ASSERT_EQ(drawn.size(), points.size());
  EXPECT_LT(drawn[0].x, drawn[1].x);
  EXPECT_LT(drawn[1].x, drawn[2].x);
  EXPECT_LT(drawn[1].y, drawn[2].y);  // E = 10 above E = 5
  EXPECT_LT(drawn[2].y, drawn[0].y);  // E = 5 above E = 0
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_GE(drawn[i].x, layout.plot.left);
    EXPECT_LE(drawn[i].x, layout.plot.right());
    EXPECT_GE(drawn[i].y, layout.plot.top);
    EXPECT_LE(drawn[i].y, layout.plot.bottom());
  }
  // The axes agree: the largest tick value sits at the top, the largest r at the right.
  EXPECT_LT(layout.y(layout.y_ticks.values.back()), layout.y(layout.y_ticks.values.front()));
  EXPECT_GT(layout.x(layout.x_ticks.values.back()), layout.x(layout.x_ticks.values.front()));
}

// A segment's label is written just right of its end, in its set's colour;
// one whose end is at the plot's right edge has no room and none.
TEST(ChartDrawing, ASegmentsLabelStandsRightOfItsEnd) {
  ChartSpec chart = chart_of({{0.0, 0.0, 0.0, {}}, {10.0, 10.0, 0.0, {}}});
  chart.x.low = 0.0;
  chart.x.high = 10.0;
  SegmentSet levels;
  levels.segments.push_back({2.0, 4.0, 5.0, "hover", "v = 3"});
  levels.segments.push_back({2.0, 10.0, 7.0, "", "v = 4"});
  chart.segment_sets.push_back(levels);
  const std::string svg = chart_svg(chart);
  EXPECT_NE(svg.find(">v = 3</text>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find(">v = 4</text>"), std::string::npos);
}

}  // namespace
}  // namespace brevon::outputs
