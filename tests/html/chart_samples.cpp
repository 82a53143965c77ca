// Writes charts at the extremes a page can meet, each as an .svg file, and
// one page holding them all: what check_markup.py parses and the browser
// test opens. Usage: chart_samples DIR
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "outputs/chart/chart.h"
#include "outputs/chart/chart_drawing.h"
#include "outputs/page/html_builder.h"
#include "outputs/page/html_page.h"

namespace {

using namespace brevon::outputs;

ChartSpec base(const std::string& label) {
  ChartSpec chart;
  chart.label = label;
  chart.x = {"r", "\u00C5", false, {}, {}};
  chart.y = {"Energy above the minimum", "cm\u207B\u00B9", false, {}, {}};
  return chart;
}

// Takes its points by value: vectors fresh from morse are moved in, while named ones such as
// residuals are copied first.
Series points_series(std::vector<DataPoint> points) {
  Series series;
  series.legend = "points";
  series.colour = palette::blue;
  series.marker = Marker::dot;
  series.points = std::move(points);
  return series;
}

// A Morse well sampled at n points from 0.6 to 2.0, in cm-1 above its minimum.
std::vector<DataPoint> morse(int n, double depth) {
  std::vector<DataPoint> points;
  for (int i = 0; i < n; ++i) {
    // A single point would divide zero by zero, so it is put at the well's minimum, r = 0.74,
    // instead. Otherwise both ends are included: n = 40 steps by 1.4 / 39, about 0.036.
    const double r = n == 1 ? 0.74 : 0.6 + 1.4 * i / (n - 1);
    // The energy depth * e * e is zero at r = 0.74. For a depth of 38000 it is about 3500 at r =
    // 0.6 and 31400 at r = 2.0.
    const double e = 1.0 - std::exp(-1.9 * (r - 0.74));
    points.push_back({r, depth * e * e, 0.0, "r = " + std::to_string(r)});
  }
  return points;
}

// omega_e against the degree of the fit, as a page's degree scan panel.
ChartSpec degree_chart(const std::string& label) {
  ChartSpec chart = base(label);
  chart.x = {"Degree of the fit", "Norder", true, {}, {}};
  chart.y = {"\u03C9e", "cm\u207B\u00B9", false, {}, {}};
  chart.width = 360.0;
  chart.height = 260.0;
  return chart;
}

// Returned without points; each caller appends one per degree, with the error as the third value.
Series degree_series() {
  Series scan;
  scan.legend = "\u03C9e \u00B1 standard error";
  scan.joined = true;
  scan.marker = Marker::square;
  scan.colour = palette::blue;
  return scan;
}

// Each name becomes a file name in main, so it must be unique, or a later chart overwrites an
// earlier one.
std::vector<std::pair<std::string, ChartSpec>> samples() {
  std::vector<std::pair<std::string, ChartSpec>> charts;
  {
    ChartSpec chart = base("a well with levels, a window and a dashed extension");
    // The factor turns angstrom into bohr: 2.0 on the lower axis is about 3.78 on the upper.
    chart.x_top = SecondaryAxis{"r", "bohr", 1.0 / 0.529177210903};
    chart.series.push_back(points_series(morse(40, 38000.0)));
    Series curve;
    curve.legend = "fit (beyond the window: dashed)";
    curve.colour = palette::vermillion;
    curve.joined = true;
    curve.dash = Dash::dashed;
    // The curve runs from 0.5 to 2.2, past the points on both sides, and climbs to about 1.02
    // million at 2.2 where the points stay below 32000; an axis fitted to it would flatten the
    // well.
    curve.sets_extent = false;
    for (int i = 0; i <= 200; ++i) {
      const double r = 0.5 + 1.7 * i / 200.0;
      curve.points.push_back({r, 40000.0 * (r - 0.74) * (r - 0.74) * (1 + 5 * r), 0.0, {}});
    }
    chart.series.push_back(curve);
    SegmentSet levels;
    levels.legend = "levels";
    // The levels widen unevenly as they rise: v = 0 spans 0.69 to 0.83 at 2000, v = 7 spans 0.34
    // to 1.46 at 30000, so the upper ones start left of the first point at 0.6.
    for (int v = 0; v < 8; ++v) levels.segments.push_back({0.74 - 0.05 * (v + 1), 0.74 + 0.09 * (v + 1), 2000.0 + 4000.0 * v, "v = " + std::to_string(v), {}});
    chart.segment_sets.push_back(levels);
    Series minimum;
    minimum.legend = "minimum";
    minimum.marker = Marker::cross;
    minimum.marker_size = 1.6;
    minimum.points = {{0.74, 0.0, 0.0, "the minimum"}};
    chart.series.push_back(minimum);
    charts.emplace_back("well", chart);
  }
  {
    ChartSpec chart = base("one point");
    // The one point has energy zero, so neither axis gets a span from the data.
    chart.series.push_back(points_series(morse(1, 38000.0)));
    chart.notes = {"One point only: no curve can be drawn through it."};
    charts.emplace_back("one-point", chart);
  }
  {
    ChartSpec chart = base("all energies equal");
    std::vector<DataPoint> flat = morse(20, 38000.0);
    // Only y is flattened; x still runs from 0.6 to 2.0.
    for (DataPoint& point : flat) point.y = 0.0;
    chart.series.push_back(points_series(flat));
    chart.notes = {"Every energy is the same: the vertical axis has no extent of its own."};
    charts.emplace_back("all-equal", chart);
  }
  {
    ChartSpec chart = base("ten thousand points");
    chart.series.push_back(points_series(morse(10000, 38000.0)));
    charts.emplace_back("ten-thousand", chart);
  }
  {
    ChartSpec chart = base("residuals of 1e-8 with a band");
    chart.y = {"Residual", "cm\u207B\u00B9", false, {}, {}};
    chart.height = 240.0;
    // morse serves here only for the x positions and the point labels; every y is replaced below.
    std::vector<DataPoint> residuals = morse(100, 1.0);
    for (std::size_t i = 0; i < residuals.size(); ++i) residuals[i].y = 3e-8 * std::sin(0.7 * i);
    chart.series.push_back(points_series(residuals));
    // The band is about 3e-8 / sqrt(2), the root mean square of the sine, so the residuals swing
    // outside it on both sides.
    chart.bands.push_back({"\u00B1\u03C3", -2.1e-8, 2.1e-8, palette::sky_blue, 0.3});
    charts.emplace_back("tiny-residuals", chart);
  }
  {
    ChartSpec chart = base("huge values, non-finite points and a minimum off the chart");
    std::vector<DataPoint> points = morse(30, 3.8e12);
    // One bad value in each coordinate, NaN in y and infinity in x. The note below counts these
    // two by hand, so change them together.
    points[3].y = std::numeric_limits<double>::quiet_NaN();
    points[7].x = std::numeric_limits<double>::infinity();
    chart.series.push_back(points_series(points));
    chart.notes = {"The fitted minimum lies at r = 9.4 \u00C5, outside the points' window (0.6 to 2.0 \u00C5); it is not marked.",
                   "Two points are not finite and are not drawn."};
    charts.emplace_back("huge-and-odd", chart);
  }
  {
    ChartSpec chart = degree_chart("a constant against the degree, with error bars");
    Series scan = degree_series();
    // The values settle as the degree grows: 2177.5 with an error of 2 at degree 2, about 2170.2
    // with 0.31 at degree 13.
    for (int degree = 2; degree <= 13; ++degree)
      scan.points.push_back({double(degree), 2170.0 + 30.0 / (degree * degree), 4.0 / degree, "degree " + std::to_string(degree)});
    chart.series.push_back(scan);
    chart.rules.push_back({7.0, "deck: 7", palette::vermillion, Dash::dashed});
    charts.emplace_back("degree-scan", chart);
  }
  {
    ChartSpec chart = degree_chart("a constant against the degree, low degrees off the axis on both sides");
    // Fixed limits narrower than the data: degrees 2 and 10 fall below them, degrees 3 and 4
    // above.
    chart.y.low = 2172.6;
    chart.y.high = 2173.3;
    Series scan = degree_series();
    scan.off_axis = OffAxis::cut;
    // Indexed by degree - 2, so its ten values must match the loop's degrees 2 to 11; the 2160.0
    // belongs to degree 10. The note repeats the four outliers by hand.
    const double omega[] = {2089.4, 2217.3, 2178.1, 2172.78, 2173.08, 2173.13, 2173.13, 2173.13, 2160.0, 2173.14};
    for (int degree = 2; degree <= 11; ++degree)
      scan.points.push_back({double(degree), omega[degree - 2], 0.05, "degree " + std::to_string(degree)});
    chart.series.push_back(scan);
    chart.notes = {"Off the axis (arrowheads at the edge): degree 2 (2089.4), degree 3 (2217.3), degree 4 (2178.1), "
                   "degree 10 (2160)."};
    charts.emplace_back("degree-scan-off-axis", chart);
  }
  {
    ChartSpec chart = base("a narrow chart");
    chart.width = 140.0;
    chart.height = 90.0;
    // The large depth gives energies up to about 1.02 million, seven digits to fit beside a plot
    // only 140 wide.
    chart.series.push_back(points_series(morse(50, 1234567.0)));
    charts.emplace_back("narrow", chart);
  }
  return charts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: chart_samples DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  HtmlBuilder body;
  // The heading carries markup characters and a byte that is not valid UTF-8, to exercise the
  // builder's text handling.
  body.open("section", "case", "case-1").element("h2", "Charts at the extremes \u2014 <&> \xFF title bytes");
  for (const auto& [name, chart] : samples()) {
    const std::string svg = chart_svg(chart);
    // The same SVG string goes to its own file and into the page. The temporary stream closes at
    // the end of the statement; it creates no directory, so DIR must exist beforehand.
    std::ofstream(dir + "/" + name + ".svg", std::ios::binary) << svg;
    body.open("figure", "chart").markup(svg).element("figcaption", chart.label).close();
  }
  std::ofstream(dir + "/samples.html", std::ios::binary)
      << page_opening("chart_samples") << body.finish() << page_closing();
  return 0;
}
