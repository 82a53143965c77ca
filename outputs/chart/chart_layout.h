// Where everything of a chart goes on the page: margins, the plot area, the
// scales from data units to pixels, the ticks of each axis, the legend and
// the notes. Computed from the chart's description alone; the drawing then
// only follows it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "outputs/chart/axis_ticks.h"
#include "outputs/chart/chart.h"
#include "outputs/chart/svg_writer.h"

namespace brevon::outputs {

struct Rect {
  double left = 0.0, top = 0.0, width = 0.0, height = 0.0;
  double right() const { return left + width; }
  double bottom() const { return top + height; }
};

// A linear map from a data interval onto a pixel interval (the pixel ends may
// run backwards, as a y axis does).
struct LinearScale {
  double domain_low = 0.0, domain_high = 1.0;
  double range_low = 0.0, range_high = 1.0;
  double operator()(double value) const;
};

enum class LegendKind { series, segment_set, band };

struct LegendItem {
  LegendKind kind = LegendKind::series;
  std::size_t index = 0;  // into the chart's series, segment sets or bands
  Point swatch;           // left end of the swatch, on the text's middle line
  Point text;             // the label's baseline start
};

struct ChartLayout {
  double width = 0.0, height = 0.0;
  Rect plot;
  LinearScale x, y;
  AxisTicks x_ticks, y_ticks;
  std::optional<AxisTicks> x_top_ticks;  // in the secondary axis's units
  LinearScale x_top;                     // secondary units to pixels
  std::string x_title, y_title, x_top_title;  // with units and any power of ten
  Point x_title_at, y_title_at, x_top_title_at;
  std::vector<LegendItem> legend;
  std::vector<std::string> note_lines;  // the notes, wrapped to the chart's width
  std::vector<Point> note_at;           // baseline start of each line
};

inline constexpr double kTickFontSize = 11.0;
inline constexpr double kSegmentLabelFontSize = 9.0;
inline constexpr double kTitleFontSize = 12.0;
inline constexpr double kLegendFontSize = 11.0;

ChartLayout lay_out_chart(const ChartSpec& chart);

// The extent of the chart's data along each axis (of what sets the extent),
// before any widening: nullopt when nothing finite is there.
struct Extent {
  double low, high;
};
std::optional<Extent> data_extent_x(const ChartSpec& chart);
std::optional<Extent> data_extent_y(const ChartSpec& chart);

}  // namespace brevon::outputs
