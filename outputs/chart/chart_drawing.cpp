/*
 * Turns a chart description and its finished layout into SVG text by painting layer over layer, so
 * whatever is written later covers what came before. Data values pass through the layout's scales
 * into page coordinates, where y grows downwards, then through a finiteness check and clipping
 * against the plot rectangle before they reach the SVG writer. The free functions handle the
 * geometry of clipping, splitting lines into runs and shaping arrowheads; the painter class holds
 * the chart, the layout and the one writer that its drawing steps append to. The legend finds its
 * entries by index, so the layout must come from a chart with the same lists.
 */
#include "outputs/chart/chart_drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "outputs/chart/svg_writer.h"

namespace brevon::outputs {
namespace {

constexpr std::string_view kFrameColour = "#444444";
constexpr std::string_view kGridColour = "#E3E3E3";
constexpr std::string_view kZeroColour = "#9A9A9A";
constexpr double kMarkerRadius = 2.8;
constexpr double kShortestBar = 1.0;  // px
constexpr double kTickLength = 5.0;
const Stroke kGridStroke{kGridColour, 1.0, {}};
const Stroke kFrameStroke{kFrameColour, 1.0, {}};

// The result points at string literals, so it stays valid for as long as a stroke holds it. Solid
// gives an empty pattern.
std::string_view dash_pattern(Dash dash) {
  switch (dash) {
    case Dash::solid: return {};
    case Dash::dashed: return "6 4";
    case Dash::dotted: return "1.5 3";
  }
  // Reached only by a value outside the enumerators, which is then treated as solid.
  return {};
}

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The slack of half a pixel keeps a point that rounding has put just beyond the edge. NaN
// coordinates fail the comparisons and count as outside.
bool inside(const Rect& r, Point p, double slack = 0.5) {
  return p.x >= r.left - slack && p.x <= r.right() + slack && p.y >= r.top - slack && p.y <= r.bottom() + slack;
}

// Liang-Barsky: the part of the segment from a to b inside r, if any.
bool clip_segment(const Rect& r, Point& a, Point& b) {
  // Points on the segment are a + t * (b - a), with t from 0 to 1, and each edge narrows that
  // range. For a plot from 0 to 100 both ways, a = (-50, 50) and b = (150, 50) give t0 = 50/200 =
  // 0.25 and t1 = 150/200 = 0.75, so the ends become (0, 50) and (100, 50). When nothing is
  // visible, a and b are left untouched.
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - r.left, r.right() - a.x, a.y - r.top, r.bottom() - a.y};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this edge: it is either wholly beyond it or not limited by it,
    // and dividing by p would be a division by zero.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p means the segment enters across this edge, which raises the start; a positive
    // one means it leaves, which lowers the end.
    if (p[i] < 0.0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // Both ends are computed before either is assigned, because both formulas need the original a.
  const Point start{a.x + t0 * dx, a.y + t0 * dy}, end{a.x + t1 * dx, a.y + t1 * dy};
  a = start, b = end;
  return true;
}

// The visible runs of a polyline once clipped to r; a non-finite point
// breaks the line.
std::vector<std::vector<Point>> clipped_runs(const std::vector<Point>& points, const Rect& r) {
  std::vector<std::vector<Point>> runs;
  std::vector<Point> run;
  // A run of fewer than two points has no line to draw and is dropped. The clear also puts the
  // moved-from vector back into a known empty state.
  const auto flush = [&] {
    if (run.size() >= 2) runs.push_back(std::move(run));
    run.clear();
  };
  for (std::size_t i = 1; i < points.size(); ++i) {
    Point a = points[i - 1], b = points[i];
    if (!finite(a) || !finite(b) || !clip_segment(r, a, b)) {
      flush();
      continue;
    }
    // The segment continues the current run only if it starts exactly where that run ended;
    // otherwise a new run begins with its own first point.
    if (run.empty() || run.back().x != a.x || run.back().y != a.y) {
      flush();
      run.push_back(a);
    }
    run.push_back(b);
    // The end differs from the original point when clipping has moved it. Closing the run here
    // stops a later re-entry from being joined to this exit by a stroke along the edge.
    if (b.x != points[i].x || b.y != points[i].y) flush();  // left the plot
  }
  flush();
  return runs;
}

// The runs of a polyline between its points outside r: a segment is drawn
// only when both of its ends lie inside.
std::vector<std::vector<Point>> runs_inside(const std::vector<Point>& points, const Rect& r) {
  // A point inside whose neighbours are both outside forms a run of one and gets no line. With
  // inside points 1, 3, 4, 5 and 7 of seven, the only run is 3-4-5.
  std::vector<std::vector<Point>> runs;
  std::vector<Point> run;
  const auto flush = [&] {
    if (run.size() >= 2) runs.push_back(std::move(run));
    run.clear();
  };
  for (const Point& p : points) {
    if (finite(p) && inside(r, p)) {
      run.push_back(p);
    } else {
      flush();
    }
  }
  flush();
  return runs;
}

// The tip of the arrowhead that marks p beyond r: one pixel inside the edge
// that p lies beyond (above or below first, then left or right), and at
// least `half` from the corners along it.
Point edge_arrow_tip(const Rect& r, Point p, double half) {
  // Not std::clamp: a plot narrower than the arrowhead has low > high.
  const auto bounded = [](double v, double low, double high) { return std::max(low, std::min(v, high)); };
  // When low exceeds high, low wins: with left = 0, width 5 and half = 4.4, the bounds are 4.4 and
  // 0.6 and the result is 4.4.
  Point tip{bounded(p.x, r.left + half, r.right() - half), bounded(p.y, r.top + half, r.bottom() - half)};
  // Expects p to lie outside r, since the last branch takes whatever is not left of the plot as
  // right of it. A point beyond a corner is marked on the top or bottom edge.
  if (p.y < r.top || p.y > r.bottom()) {
    tip.y = p.y < r.top ? r.top + 1.0 : r.bottom() - 1.0;
  } else {
    tip.x = p.x < r.left ? r.left + 1.0 : r.right() - 1.0;
  }
  return tip;
}

// An arrowhead of the given size with its tip at `tip`, pointing out of r.
std::string edge_arrow_path(const Rect& r, Point p, Point tip, double size) {
  // The base is 1.2 times the size across and the tip is one size away from it. The edge is chosen
  // by the same tests as in edge_arrow_tip; if the two disagreed, the arrowhead would point the
  // wrong way.
  const double half = 0.6 * size, length = size;
  Point side_a, side_b;
  if (p.y < r.top || p.y > r.bottom()) {
    // The sign is the outward direction on the page. At the top edge it is -1, so the base lies at
    // tip.y + length, below the tip and towards the plot's interior.
    const double out = p.y < r.top ? -1.0 : 1.0;
    side_a = {tip.x - half, tip.y - out * length};
    side_b = {tip.x + half, tip.y - out * length};
  } else {
    const double out = p.x < r.left ? -1.0 : 1.0;
    side_a = {tip.x - out * length, tip.y - half};
    side_b = {tip.x - out * length, tip.y + half};
  }
  return "M" + svg_number(tip.x) + ',' + svg_number(tip.y) + "L" + svg_number(side_a.x) + ',' +
         svg_number(side_a.y) + "L" + svg_number(side_b.x) + ',' + svg_number(side_b.y) + "Z";
}

// Keeps references to the chart and the layout, so both must outlive it. One object paints one
// chart, because paint ends by finishing its writer.
class ChartPainter {
 public:
  ChartPainter(const ChartSpec& chart, const ChartLayout& layout)
      : chart_(chart), layout_(layout), svg_(layout.width, layout.height, chart.label) {}

  std::string paint() {
    // The white background has to come first, or it would cover the chart.
    svg_.rect({0, 0}, layout_.width, layout_.height, nullptr, {"#FFFFFF"});
    grid();
    for (const Band& band : chart_.bands) this->band(band);
    for (const SegmentSet& set : chart_.segment_sets) segments(set);
    // The lines of all series go down before the markers of any, so one series' line cannot hide
    // another's markers.
    for (const Series& series : chart_.series) lines(series);
    for (const Series& series : chart_.series) markers(series);
    for (const Rule& rule : chart_.rules) this->rule(rule);
    axes();
    legend();
    notes();
    return svg_.finish();
  }

 private:
  Point at(double x, double y) const { return {layout_.x(x), layout_.y(y)}; }
  const Rect& plot() const { return layout_.plot; }

  void grid() {
    PathData grid;
    for (double value : layout_.x_ticks.values) {
      grid.move_to({layout_.x(value), plot().top});
      grid.vertical_to(plot().bottom());
    }
    for (double value : layout_.y_ticks.values) {
      grid.move_to({plot().left, layout_.y(value)});
      grid.horizontal_to(plot().right());
    }
    // All grid lines share one path element, which keeps the output short.
    if (!grid.empty()) svg_.path(grid.text(), &kGridStroke, {"none"});
    // Drawn after the grid so that it covers a grid line at zero. When zero is an end of the axis,
    // the frame already marks it.
    if (layout_.y_ticks.low < 0.0 && layout_.y_ticks.high > 0.0)
      svg_.line({plot().left, layout_.y(0.0)}, {plot().right(), layout_.y(0.0)}, {kZeroColour, 1.0, {}});
  }

  void band(const Band& band) {
    // The high value gives the top, as page y grows downwards. Clamping trims a band that reaches
    // past the axis.
    const double y_top = std::clamp(layout_.y(band.y_high), plot().top, plot().bottom());
    const double y_bottom = std::clamp(layout_.y(band.y_low), plot().top, plot().bottom());
    // Written as a negation so that NaN ends are skipped along with reversed ones.
    if (!(y_bottom >= y_top)) return;
    // The minimum height of half a pixel keeps a band with equal ends visible.
    svg_.rect({plot().left, y_top}, plot().width, std::max(y_bottom - y_top, 0.5), nullptr,
              {band.colour, band.opacity});
  }

  void segments(const SegmentSet& set) {
    const Stroke stroke{set.colour, set.line_width, dash_pattern(set.dash), set.opacity};
    for (const Segment& segment : set.segments) {
      Point a = at(segment.x_from, segment.y), b = at(segment.x_to, segment.y);
      if (!finite(a) || !finite(b) || !clip_segment(plot(), a, b)) continue;
      svg_.line(a, b, stroke, segment.hover);
      // b is the clipped end by now, so a segment running off the right side gets no label. With
      // the plot's right edge at 700, an end at 695 is labelled and one at 696 is not.
      if (!segment.label.empty() && b.x + 4.0 < plot().right()) {
        svg_.text({b.x + 3.0, b.y + 3.5}, segment.label, {kSegmentLabelFontSize, Anchor::start, set.colour});
      }
    }
  }

  void lines(const Series& series) {
    if (series.joined && series.points.size() >= 2) {
      std::vector<Point> points;
      points.reserve(series.points.size());
      for (const DataPoint& point : series.points) points.push_back(at(point.x, point.y));
      const Stroke stroke{series.colour, series.line_width, dash_pattern(series.dash), series.opacity};
      const auto runs = series.off_axis == OffAxis::cut ? runs_inside(points, plot()) : clipped_runs(points, plot());
      for (const auto& run : runs) svg_.polyline(run, stroke);
    }
    // Error bars are thin and solid whatever the series' dash, and are drawn for unjoined series
    // too.
    const Stroke bar{series.colour, 1.0, {}, series.opacity};
    for (const DataPoint& point : series.points) {
      // The negated test also skips a NaN error.
      if (!(point.error > 0.0)) continue;
      // A bar without its marker would be a stroke that reads as data.
      if (series.off_axis == OffAxis::cut && !inside(plot(), at(point.x, point.y))) continue;
      Point low = at(point.x, point.y - point.error), high = at(point.x, point.y + point.error);
      // A bar shorter than a pixel would be a dot under the marker: its
      // value is in the tooltip.
      if (!(std::fabs(high.y - low.y) >= kShortestBar)) continue;
      // The length was measured on the whole bar, before this clipping shortens it, so a long bar
      // with only a sliver in view is still drawn.
      if (!finite(low) || !finite(high) || !clip_segment(plot(), low, high)) continue;
      svg_.line(low, high, bar);
      // The ends are computed again because clipping may have moved low and high. A cap appears
      // only at a true end of the bar, never where the plot's edge cuts it.
      for (const Point end : {at(point.x, point.y - point.error), at(point.x, point.y + point.error)})
        if (inside(plot(), end)) svg_.line({end.x - 3.0, end.y}, {end.x + 3.0, end.y}, bar);
    }
  }

  // Draws one marker centred on p. A dot is written without a fill of its own, so the caller must
  // have opened a group with the series' colour, as markers and legend do.
  void marker(Marker kind, Point p, double size, std::string_view colour, double opacity, std::string_view hover) {
    const double r = kMarkerRadius * size;
    const Stroke outline{colour, 1.3, {}, opacity};
    switch (kind) {
      case Marker::none: return;
      // The series' group holds the fill of its dots.
      case Marker::dot: return svg_.circle(p, r, nullptr, {"", opacity}, hover);
      // The white fill hides the line passing beneath the ring.
      case Marker::ring: return svg_.circle(p, r, &outline, {"#FFFFFF"}, hover);
      case Marker::square: return svg_.rect({p.x - r, p.y - r}, 2 * r, 2 * r, nullptr, {colour, opacity}, hover);
      case Marker::diamond: {
        // With this factor the diamond covers 2 * (1.4r)^2 = 3.92r^2, close to the square's 4r^2,
        // so the two look equally heavy.
        const double d = r * 1.4;
        std::string data = "M" + svg_number(p.x) + ',' + svg_number(p.y - d) + "L" + svg_number(p.x + d) + ',' +
                           svg_number(p.y) + "L" + svg_number(p.x) + ',' + svg_number(p.y + d) + "L" +
                           svg_number(p.x - d) + ',' + svg_number(p.y) + "Z";
        return svg_.path(data, nullptr, {colour, opacity}, hover);
      }
      case Marker::cross: {
        const double d = r * 1.3;
        const Stroke thick{colour, 2.0, {}, opacity};
        std::string data = "M" + svg_number(p.x - d) + ',' + svg_number(p.y - d) + "L" + svg_number(p.x + d) + ',' +
                           svg_number(p.y + d) + "M" + svg_number(p.x - d) + ',' + svg_number(p.y + d) + "L" +
                           svg_number(p.x + d) + ',' + svg_number(p.y - d);
        return svg_.path(data, &thick, {"none"}, hover);
      }
    }
  }

  // Markers, each at most once per small cell of the plot: past a few
  // hundred points the cells fill and the rest would only repeat pixels.
  // Dots without a tooltip are one path of round-capped zero-length strokes
  // (a tenth of the bytes of as many circles); the others stand alone with
  // their <title>.
  void markers(const Series& series) {
    if (series.marker == Marker::none) return;
    // At marker size 1 a cell is 2.8 * 0.8 = 2.24 px wide, less than half the dot's diameter of
    // 5.6 px, so a skipped marker lies largely under the one already drawn.
    const double cell = kMarkerRadius * series.marker_size * 0.8;
    // The spare cells take up the slack that inside allows. At size 1 and a width of 600 px, 600 /
    // 2.24 truncates to 267, giving 270 columns, while a point half a pixel past the right edge
    // lands in column 269.
    const int columns = static_cast<int>(plot().width / cell) + 3, rows = static_cast<int>(plot().height / cell) + 3;
    std::vector<bool> taken(static_cast<std::size_t>(columns) * rows, false);
    // Kept apart from the ordinary cells so that an arrowhead at the edge does not suppress a real
    // marker there.
    std::vector<bool> edge_taken(taken.size(), false);  // the arrowheads of a cut series
    PathData dots;
    svg_.begin_group({}, series.colour);
    for (const DataPoint& point : series.points) {
      const Point p = at(point.x, point.y);
      if (!finite(p)) continue;
      // Gives a valid index only for points that pass inside, so both uses are preceded by that
      // test.
      const auto cell_of = [&](Point q) {
        const int column = static_cast<int>((q.x - plot().left) / cell) + 1;
        const int row = static_cast<int>((q.y - plot().top) / cell) + 1;
        return static_cast<std::size_t>(row) * columns + column;
      };
      if (!inside(plot(), p)) {
        if (series.off_axis != OffAxis::cut) continue;
        const double size = 2.6 * kMarkerRadius * series.marker_size;
        // The 0.6 must match the half-width in edge_arrow_path, or arrowheads near a corner would
        // stick out past it.
        const Point tip = edge_arrow_tip(plot(), p, 0.6 * size);
        // In a very small plot the bounded tip can itself fall outside, where its cell index would
        // not be valid.
        if (!inside(plot(), tip) || edge_taken[cell_of(tip)]) continue;
        edge_taken[cell_of(tip)] = true;
        svg_.path(edge_arrow_path(plot(), p, tip, size), nullptr, {series.colour, series.opacity}, point.hover);
        continue;
      }
      const std::size_t index = cell_of(p);
      if (taken[index]) continue;
      // The first point in series order claims the cell; later ones there are dropped together
      // with their tooltips.
      taken[index] = true;
      if (series.marker == Marker::dot && point.hover.empty()) {
        // Moving to p and drawing to the same x makes a stroke of no length, of which only the
        // round caps show. A stroke width of twice the radius turns them into a full dot.
        dots.move_to(p);
        dots.horizontal_to(p.x);
      } else {
        marker(series.marker, p, series.marker_size, series.colour, series.opacity, point.hover);
      }
    }
    svg_.end_group();
    if (!dots.empty()) {
      const Stroke dot{series.colour, 2.0 * kMarkerRadius * series.marker_size, {}, series.opacity, true};
      svg_.path(dots.text(), &dot, {"none"});
    }
  }

  void rule(const Rule& rule) {
    const double x = layout_.x(rule.x);
    if (!std::isfinite(x) || x < plot().left - 0.5 || x > plot().right() + 0.5) return;
    svg_.line({x, plot().top}, {x, plot().bottom()}, {rule.colour, 1.2, dash_pattern(rule.dash)});
    // In the last quarter of the plot the label goes to the left of the line, where it has room.
    const bool near_right = x > plot().left + 0.75 * plot().width;
    // Clear of a marker that sits on the line.
    svg_.text({near_right ? x - 8.0 : x + 8.0, plot().top + 13.0}, rule.label,
              {kTickFontSize, near_right ? Anchor::end : Anchor::start, rule.colour});
  }

  void axes() {
    svg_.rect({plot().left, plot().top}, plot().width, plot().height, &kFrameStroke, {"none"});
    PathData ticks;
    for (double value : layout_.x_ticks.values) {
      ticks.move_to({layout_.x(value), plot().bottom()});
      ticks.vertical_to(plot().bottom() + kTickLength);
    }
    for (double value : layout_.y_ticks.values) {
      ticks.move_to({plot().left - kTickLength, layout_.y(value)});
      ticks.horizontal_to(plot().left);
    }
    if (layout_.x_top_ticks) {
      for (double value : layout_.x_top_ticks->values) {
        ticks.move_to({layout_.x_top(value), plot().top - kTickLength});
        ticks.vertical_to(plot().top);
      }
    }
    if (!ticks.empty()) svg_.path(ticks.text(), &kFrameStroke, {"none"});

    // Labels between begin and end share one font size and anchor. The y labels need a second
    // group because they are right-aligned against the axis.
    svg_.begin_labels(kTickFontSize, Anchor::middle);
    for (std::size_t i = 0; i < layout_.x_ticks.values.size(); ++i)
      svg_.label({layout_.x(layout_.x_ticks.values[i]), plot().bottom() + 8.0 + kTickFontSize},
                 layout_.x_ticks.labels[i]);
    if (layout_.x_top_ticks) {
      for (std::size_t i = 0; i < layout_.x_top_ticks->values.size(); ++i)
        svg_.label({layout_.x_top(layout_.x_top_ticks->values[i]), plot().top - 8.0}, layout_.x_top_ticks->labels[i]);
    }
    svg_.end_labels();
    svg_.begin_labels(kTickFontSize, Anchor::end);
    // Text is placed by its baseline, so about a third of the font size is added to centre the
    // digits on the tick.
    for (std::size_t i = 0; i < layout_.y_ticks.values.size(); ++i)
      svg_.label({plot().left - 8.0, layout_.y(layout_.y_ticks.values[i]) + kTickFontSize * 0.35},
                 layout_.y_ticks.labels[i]);
    svg_.end_labels();

    if (layout_.x_top_ticks) svg_.text(layout_.x_top_title_at, layout_.x_top_title, {kTitleFontSize, Anchor::middle});
    svg_.text(layout_.x_title_at, layout_.x_title, {kTitleFontSize, Anchor::middle});
    svg_.text(layout_.y_title_at, layout_.y_title, {kTitleFontSize, Anchor::middle, "#000000", false, -90.0});
  }

  void legend() {
    // The item's kind decides which of the chart's lists its index refers to.
    for (const LegendItem& item : layout_.legend) {
      const Point s = item.swatch;
      std::string_view label;
      switch (item.kind) {
        case LegendKind::series: {
          const Series& series = chart_.series[item.index];
          if (series.joined)
            svg_.line(s, {s.x + 26.0, s.y}, {series.colour, series.line_width, dash_pattern(series.dash), series.opacity});
          svg_.begin_group({}, series.colour);
          // The marker sits in the middle of the 26 px swatch. Its size is capped, so a series
          // drawn at size 2 shows here at 1.3, a radius of 3.64 px, and does not crowd its
          // neighbours.
          marker(series.marker, {s.x + 13.0, s.y}, std::min(series.marker_size, 1.3), series.colour, series.opacity, {});
          svg_.end_group();
          label = series.legend;
          break;
        }
        case LegendKind::segment_set: {
          const SegmentSet& set = chart_.segment_sets[item.index];
          // Slightly thicker than in the plot, 1.8 instead of the default 1.2, so that a short
          // sample remains easy to see.
          svg_.line(s, {s.x + 26.0, s.y}, {set.colour, set.line_width + 0.6, dash_pattern(set.dash), set.opacity});
          label = set.legend;
          break;
        }
        case LegendKind::band: {
          const Band& band = chart_.bands[item.index];
          svg_.rect({s.x, s.y - 6.0}, 26.0, 12.0, nullptr, {band.colour, band.opacity});
          label = band.legend;
          break;
        }
      }
      svg_.text(item.text, label, {kLegendFontSize});
    }
  }

  void notes() {
    // Lines and positions are matched by index, so note_at needs an entry for each of note_lines.
    for (std::size_t i = 0; i < layout_.note_lines.size(); ++i)
      svg_.text(layout_.note_at[i], layout_.note_lines[i], {kLegendFontSize, Anchor::start, palette::vermillion, true});
  }

  const ChartSpec& chart_;
  const ChartLayout& layout_;
  SvgWriter svg_;
};

}  // namespace

std::string draw_chart(const ChartSpec& chart, const ChartLayout& layout) {
  return ChartPainter(chart, layout).paint();
}

// The temporary layout lives until the whole expression has been evaluated, which covers the
// painter's reference to it.
std::string chart_svg(const ChartSpec& chart) { return draw_chart(chart, lay_out_chart(chart)); }

}  // namespace brevon::outputs
