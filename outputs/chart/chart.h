// What a chart shows, in data units: the description that the page's charts
// are made from, laid out by chart_layout and drawn by chart_drawing. Nothing
// here knows about pixels or SVG.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevon::outputs {

// The Okabe-Ito palette (M. Okabe and K. Ito, "Color Universal Design",
// 2002): eight colours that readers with any common colour-vision deficiency
// tell apart. Every chart draws from it, and never tells two series apart by
// colour alone (markers and dashes differ too).
namespace palette {
inline constexpr std::string_view black = "#000000";
inline constexpr std::string_view orange = "#E69F00";
inline constexpr std::string_view sky_blue = "#56B4E9";
inline constexpr std::string_view bluish_green = "#009E73";
inline constexpr std::string_view yellow = "#F0E442";
inline constexpr std::string_view blue = "#0072B2";
inline constexpr std::string_view vermillion = "#D55E00";
inline constexpr std::string_view reddish_purple = "#CC79A7";
}  // namespace palette

enum class Marker { none, dot, ring, square, diamond, cross };
enum class Dash { solid, dashed, dotted };

// What a joined series does at a point outside the axes.
enum class OffAxis {
  clip,  // the line runs on to the plot's edge: a densely sampled curve
  // The line ends at the last point inside and starts again at the next one
  // inside; each point outside is an arrowhead on the edge it lies beyond,
  // and its error bar is not drawn. For values at separate abscissae, where
  // a stroke to the edge would read as data.
  cut,
};

struct DataPoint {
  double x = 0.0, y = 0.0;
  double error = 0.0;  // half-length of an error bar (0: none)
  std::string hover;   // tooltip of the point's marker (may be empty)
};

struct Series {
  std::string legend;  // empty: not listed in the legend
  std::string_view colour = palette::black;
  std::vector<DataPoint> points;
  bool joined = false;  // a line through the points in their order
  Dash dash = Dash::solid;
  double line_width = 1.5;
  Marker marker = Marker::none;
  double marker_size = 1.0;  // a multiple of the usual size
  double opacity = 1.0;
  bool sets_extent = true;  // false: drawn where it falls inside the axes, clipped
  OffAxis off_axis = OffAxis::clip;
};

// Horizontal segments, such as vibrational levels between their turning points.
struct Segment {
  double x_from = 0.0, x_to = 0.0, y = 0.0;
  std::string hover;
  std::string label;  // a short text just right of its end ("v = 3"); empty: none
};

struct SegmentSet {
  std::string legend;
  std::string_view colour = palette::bluish_green;
  std::vector<Segment> segments;
  Dash dash = Dash::solid;
  double line_width = 1.2;
  double opacity = 1.0;
  bool sets_extent = true;
};

// A horizontal band across the whole chart, such as plus and minus sigma.
struct Band {
  std::string legend;
  double y_low = 0.0, y_high = 0.0;
  std::string_view colour = palette::sky_blue;
  double opacity = 0.25;
};

// A vertical line across the chart with a short label at its top.
struct Rule {
  double x = 0.0;
  std::string label;
  std::string_view colour = palette::black;
  Dash dash = Dash::dashed;
};

struct AxisSpec {
  std::string title;  // what it measures: "r"
  std::string unit;   // its unit: "Å" (every axis has one)
  bool whole_numbers = false;
  // Set ends of the axis; otherwise the data's extent, widened to round ticks.
  std::optional<double> low, high;
};

// A second scale along the top, a fixed multiple of the bottom one (bohr
// beside angstrom): value = bottom value * factor.
struct SecondaryAxis {
  std::string title, unit;
  double factor = 1.0;
};

struct ChartSpec {
  std::string label;  // what the chart shows, one phrase (its accessible name)
  double width = 720.0, height = 360.0;
  AxisSpec x, y;
  std::optional<SecondaryAxis> x_top;
  std::vector<Band> bands;
  std::vector<SegmentSet> segment_sets;
  std::vector<Series> series;
  std::vector<Rule> rules;
  // Sentences about what is odd in the data (one point, all values equal, a
  // minimum off the chart): written under the chart, in the warning colour.
  std::vector<std::string> notes;
};

}  // namespace brevon::outputs
