/*
 * Turns a chart's description into pixel positions in one pass where each step needs the one
 * before. The heights of the legend and the wrapped notes fix the plot's height, which the y ticks
 * are chosen for. The widest y label then fixes the left margin, hence the plot's width, and only
 * then can the x ticks be chosen. The scales are built last, from the tick ranges and the plot's
 * edges, so moving a step up would make it read sizes not yet known.
 */
#include "outputs/chart/chart_layout.h"

#include <algorithm>
#include <cmath>

namespace brevon::outputs {
namespace {

constexpr double kTickLength = 5.0;
constexpr double kLegendRow = 17.0;
constexpr double kNoteRow = 15.0;
constexpr double kSmallestPlot = 60.0;
constexpr double kPadding = 0.03;  // of the data's range, on each side of a free axis

// The extent stays empty until the first finite value arrives. NaN and infinities are skipped, so
// one bad point can't spoil the range.
void include(std::optional<Extent>& extent, double value) {
  if (!std::isfinite(value)) return;
  if (!extent) {
    extent = Extent{value, value};
  } else {
    extent->low = std::min(extent->low, value);
    extent->high = std::max(extent->high, value);
  }
}

// Scale and unit share one pair of brackets: title E with scale s and unit u gives "E (s u)", and
// with neither the title stands alone.
std::string axis_title(const std::string& title, const std::string& unit, int power) {
  std::string text = title;
  const std::string scale = power_of_ten_text(power);
  if (!unit.empty() || !scale.empty()) {
    text += " (" + scale;
    if (!scale.empty() && !unit.empty()) text += ' ';
    text += unit + ')';
  }
  return text;
}

// Ticks for one axis: inside its set ends, or inside the data's extent with
// a little padding (the ends need not fall on ticks, so the data fills the
// plot instead of leaving up to a step empty at either end).
AxisTicks axis_ticks(const AxisSpec& axis, std::optional<Extent> data, const TickRequest& request) {
  // Without finite data the axis runs from 0 to 1. Each set end then replaces its own side only.
  double low = data ? data->low : 0.0, high = data ? data->high : 1.0;
  if (axis.low) low = *axis.low;
  if (axis.high) high = *axis.high;
  // Padding is added only if the range was not widened as flat, and a set end stays exact: data
  // from 0 to 10 becomes -0.3 to 10.3, or 0 to 10.3 when the low end is set to 0.
  if (!widen_flat_range(low, high)) {
    const double pad = kPadding * (high - low);
    if (!axis.low) low -= pad;
    if (!axis.high) high += pad;
  }
  return ticks_within(low, high, request);
}

// Greedy word wrap on the estimated widths; a word longer than the line
// stands on a line of its own.
std::vector<std::string> wrap(const std::string& text, double width, double font_size) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    const std::string joined = line.empty() ? word : line + ' ' + word;
    // The check for an empty line keeps an overlong first word from pushing a blank line before
    // it.
    if (!line.empty() && estimated_text_width(joined, font_size) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = joined;
    }
    at = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The legend's entries flowed left to right in rows across the top.
std::vector<LegendItem> flow_legend(const ChartSpec& chart, double& rows_height) {
  std::vector<LegendItem> items;
  const auto add = [&](LegendKind kind, std::size_t count, auto&& legend_of) {
    // Entries without a legend text are skipped, but i stays the position in the chart's own list,
    // so it still finds its source.
    for (std::size_t i = 0; i < count; ++i)
      if (!legend_of(i).empty()) items.push_back({kind, i, {}, {}});
  };
  add(LegendKind::series, chart.series.size(), [&](std::size_t i) -> const std::string& { return chart.series[i].legend; });
  add(LegendKind::segment_set, chart.segment_sets.size(),
      [&](std::size_t i) -> const std::string& { return chart.segment_sets[i].legend; });
  add(LegendKind::band, chart.bands.size(), [&](std::size_t i) -> const std::string& { return chart.bands[i].legend; });
  const auto label_of = [&](const LegendItem& item) -> const std::string& {
    switch (item.kind) {
      case LegendKind::series: return chart.series[item.index].legend;
      case LegendKind::segment_set: return chart.segment_sets[item.index].legend;
      case LegendKind::band: break;
    }
    return chart.bands[item.index].legend;
  };
  constexpr double kSwatch = 26.0, kStart = 12.0;
  double x = kStart;
  int row = 0;
  for (LegendItem& item : items) {
    const double entry = kSwatch + 6.0 + estimated_text_width(label_of(item), kLegendFontSize) + 18.0;
    // An entry too wide for a row stays where it is if it is the row's first, so no row is left
    // empty. At width 400, entries of 150 start at 12 and 162; a third would end at 462, past 392,
    // and wraps.
    if (x > kStart && x + entry > chart.width - 8.0) x = kStart, ++row;
    const double middle = 10.0 + row * kLegendRow + kLegendRow / 2.0;
    item.swatch = {x, middle};
    item.text = {x + kSwatch + 6.0, middle + kLegendFontSize * 0.35};
    x += entry;
  }
  rows_height = items.empty() ? 0.0 : (row + 1) * kLegendRow;
  return items;
}

}  // namespace

double LinearScale::operator()(double value) const {
  const double span = domain_high - domain_low;
  // A domain of zero width maps to the middle of the range instead of dividing by zero. Values
  // outside the domain are extrapolated, not clamped.
  if (!(span != 0.0)) return 0.5 * (range_low + range_high);
  return range_low + (value - domain_low) / span * (range_high - range_low);
}

std::optional<Extent> data_extent_x(const ChartSpec& chart) {
  std::optional<Extent> extent;
  for (const Series& series : chart.series)
    if (series.sets_extent)
      for (const DataPoint& point : series.points) include(extent, point.x);
  for (const SegmentSet& set : chart.segment_sets)
    if (set.sets_extent)
      for (const Segment& segment : set.segments) include(extent, segment.x_from), include(extent, segment.x_to);
  // Rules count towards the extent unconditionally, unlike series and segment sets, which can opt
  // out.
  for (const Rule& rule : chart.rules) include(extent, rule.x);
  return extent;
}

std::optional<Extent> data_extent_y(const ChartSpec& chart) {
  std::optional<Extent> extent;
  for (const Series& series : chart.series)
    if (series.sets_extent)
      for (const DataPoint& point : series.points) {
        // Both ends of the error bar count: y = 5 with error 2 covers 3 to 7.
        include(extent, point.y - point.error);
        include(extent, point.y + point.error);
      }
  for (const SegmentSet& set : chart.segment_sets)
    if (set.sets_extent)
      for (const Segment& segment : set.segments) include(extent, segment.y);
  for (const Band& band : chart.bands) include(extent, band.y_low), include(extent, band.y_high);
  return extent;
}

ChartLayout lay_out_chart(const ChartSpec& chart) {
  ChartLayout layout;
  layout.width = chart.width;

  // Vertical: the legend and the top axis above the plot, the bottom axis
  // and the notes below it.
  double legend_height = 0.0;
  layout.legend = flow_legend(chart, legend_height);
  // The 24 pixels are a margin of 12 on each side, matching the x of 12 given to the lines in
  // note_at.
  for (const std::string& note : chart.notes)
    for (std::string& line : wrap(note, chart.width - 24.0, kLegendFontSize)) layout.note_lines.push_back(std::move(line));
  const double top_axis = chart.x_top ? kTickLength + 3.0 + kTickFontSize + 6.0 + kTitleFontSize + 4.0 : 0.0;
  const double top = 10.0 + legend_height + top_axis + 8.0;
  const double below_axis = kTickLength + 3.0 + kTickFontSize + 8.0 + kTitleFontSize + 6.0;
  const double bottom = below_axis + kNoteRow * layout.note_lines.size() + 4.0;
  // The plot keeps at least 60 pixels, so the page height is summed afresh and can exceed the
  // requested one. With one legend row, no notes and no top axis, top is 35 and bottom 49; a
  // requested 100 leaves 16, and the page becomes 144 high.
  const double plot_height = std::max(kSmallestPlot, chart.height - top - bottom);
  layout.height = top + plot_height + bottom;

  TickRequest y_request{plot_height, LabelRun::vertical, kTickFontSize, chart.y.whole_numbers};
  layout.y_ticks = axis_ticks(chart.y, data_extent_y(chart), y_request);

  // Horizontal: the left margin holds the widest y label and the y title.
  double widest = 0.0;
  for (const std::string& label : layout.y_ticks.labels)
    widest = std::max(widest, estimated_text_width(label, kTickFontSize));
  const double left = 8.0 + kTitleFontSize + 8.0 + widest + 3.0 + kTickLength;
  const double right = 26.0;
  const double plot_width = std::max(kSmallestPlot, chart.width - left - right);
  layout.width = left + plot_width + right;
  layout.plot = {left, top, plot_width, plot_height};

  TickRequest x_request{plot_width, LabelRun::horizontal, kTickFontSize, chart.x.whole_numbers};
  layout.x_ticks = axis_ticks(chart.x, data_extent_x(chart), x_request);
  layout.x = {layout.x_ticks.low, layout.x_ticks.high, layout.plot.left, layout.plot.right()};
  // The pixel ends are given bottom first, because SVG's y grows downwards and larger values must
  // land higher.
  layout.y = {layout.y_ticks.low, layout.y_ticks.high, layout.plot.bottom(), layout.plot.top};

  layout.x_title = axis_title(chart.x.title, chart.x.unit, layout.x_ticks.power);
  layout.y_title = axis_title(chart.y.title, chart.y.unit, layout.y_ticks.power);
  layout.x_title_at = {layout.plot.left + plot_width / 2.0, layout.plot.bottom() + below_axis - 6.0};
  layout.y_title_at = {8.0 + kTitleFontSize, layout.plot.top + plot_height / 2.0};

  if (chart.x_top) {
    const double factor = chart.x_top->factor;
    // A negative factor reverses the ends. For x from 1 to 3 and factor -2, the ticks are
    // requested over -6 to -2, while the scale keeps -2 at the left edge and -6 at the right, in
    // line with the bottom axis.
    double low = layout.x_ticks.low * factor, high = layout.x_ticks.high * factor;
    layout.x_top_ticks = ticks_within(std::min(low, high), std::max(low, high), x_request);
    layout.x_top = {low, high, layout.plot.left, layout.plot.right()};
    layout.x_top_title = axis_title(chart.x_top->title, chart.x_top->unit, layout.x_top_ticks->power);
    layout.x_top_title_at = {layout.x_title_at.x, layout.plot.top - kTickLength - 3.0 - kTickFontSize - 6.0};
  }

  // One position per wrapped line, in the same order as note_lines. The last baseline falls 4
  // pixels above the page's lower edge, the allowance included in bottom.
  for (std::size_t i = 0; i < layout.note_lines.size(); ++i)
    layout.note_at.push_back({12.0, layout.plot.bottom() + below_axis + kNoteRow * (i + 1)});
  return layout;
}

}  // namespace brevon::outputs
