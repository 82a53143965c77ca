/*
 * Turns two analysis results into HTML fragments: a line list into a stick chart and a table, and
 * a set of band factors into a curve figure and a heat map. Both builders return an empty string
 * when there is nothing to show and keep no state between calls. For lines, the list is ranked
 * first, since the strongest intensity fixes the chart's vertical range and the same ranking fills
 * the table. For bands, the two curves go through a ChartSpec as the sticks do, while the heat map
 * is laid out by hand on an SvgWriter.
 */
#include "outputs/page/spectrum_sections.h"

#include <algorithm>
#include <cmath>

#include "outputs/chart/chart.h"
#include "outputs/chart/chart_drawing.h"
#include "outputs/chart/svg_writer.h"
#include "outputs/page/html_builder.h"
#include "outputs/page/number_text.h"

namespace brevon::outputs {
namespace {

// Used for both the axis floor and the figure's caption, so the two change together.
constexpr double kDecadesShown = 12.0;
constexpr double kSmallestDrawnFactor = 1e-4;  // the heat map's cells below are its ground  // the stick chart's depth below its strongest line

enum class LineKind { rotation, fundamental, overtone, hot_band };

// The order of the tests matters: equal v is settled first, so a line within v = 1 is rotation and
// not a hot band, although its lower v is above 0. What is left starts from v = 0: 1-0 is the
// fundamental, 2-0 and up are overtones.
LineKind kind_of(const analysis::SpectralLine& line) {
  if (line.v_upper == line.v_lower) return LineKind::rotation;
  if (line.v_lower > 0) return LineKind::hot_band;
  return line.v_upper == 1 ? LineKind::fundamental : LineKind::overtone;
}

// "1-0 R(3)": the band, then the branch and the lower J.
std::string line_name(const analysis::SpectralLine& line) {
  // Only R and P exist here, which rests on J changing by one: upper J 4 from lower J 3 gives
  // R(3), upper J 2 gives P(3), and equal J's would also come out as P.
  return std::to_string(line.v_upper) + "\u2013" + std::to_string(line.v_lower) + " " +
         (line.j_upper > line.j_lower ? "R(" : "P(") + std::to_string(line.j_lower) + ")";
}

// Serves the charts described by a ChartSpec; the heat map has its own writer and builds its
// figure element itself.
void figure(HtmlBuilder& html, const ChartSpec& chart, std::string_view caption) {
  html.open("figure", "chart").markup(chart_svg(chart)).element("figcaption", caption).close();
}

// `strongest` must be above zero, as its logarithm sets the axis; the caller checks this.
ChartSpec stick_chart(const analysis::LineList& list, double strongest) {
  ChartSpec chart;
  chart.label = "Stick spectrum of the line list";
  chart.x = {"wavenumber", "cm\u207B\u00B9", false, std::nullopt, std::nullopt};
  // Rounded up to a whole decade, so the strongest stick stays within the axis: 3e-20 has a
  // logarithm of about -19.5, which gives top = -19 and floor = -31.
  const double top = std::ceil(std::log10(strongest));
  const double floor = top - kDecadesShown;
  chart.y = {"log\u2081\u2080 S", "cm/molecule", true, floor, top};
  struct Group {
    LineKind kind;
    const char* legend;
    std::string_view colour;
    Dash dash;
  };
  // One series is made for each entry, in this order. A LineKind without an entry would vanish
  // from the chart, since its lines match no group.
  const Group groups[] = {{LineKind::rotation, "pure rotation", palette::reddish_purple, Dash::solid},
                          {LineKind::fundamental, "fundamental (1\u20130)", palette::blue, Dash::solid},
                          {LineKind::overtone, "overtones (v\u20130, v \u2265 2)", palette::vermillion, Dash::dashed},
                          {LineKind::hot_band, "hot bands (v'' \u2265 1)", palette::bluish_green, Dash::dotted}};
  for (const Group& group : groups) {
    Series sticks;
    sticks.legend = group.legend;
    sticks.colour = group.colour;
    sticks.dash = group.dash;
    sticks.joined = true;
    sticks.line_width = 1.0;
    for (const analysis::SpectralLine& line : list.lines) {
      // Written as a negated comparison so that a NaN intensity is skipped along with zero and
      // negative ones, before the logarithm is taken.
      if (kind_of(line) != group.kind || !(line.intensity_cm_per_molecule > 0.0)) continue;
      const double y = std::log10(line.intensity_cm_per_molecule);
      // A stick this weak would point downwards from the floor.
      if (y < floor) continue;
      // Up and down the stick, then along the floor to the next one.
      sticks.points.push_back({line.wavenumber_cm, floor, 0.0, {}});
      // Only the tip carries the line's name; the two floor points have an empty one.
      sticks.points.push_back({line.wavenumber_cm, y, 0.0, line_name(line)});
      sticks.points.push_back({line.wavenumber_cm, floor, 0.0, {}});
    }
    // A kind with no drawable line adds no series, and so no legend entry.
    if (!sticks.points.empty()) chart.series.push_back(std::move(sticks));
  }
  return chart;
}

}  // namespace

std::string line_list_section(const analysis::LineList& list) {
  if (list.lines.empty()) return {};
  // Pointers into the caller's list, so that ranking copies no line and leaves the list in its own
  // order, which the chart still follows.
  std::vector<const analysis::SpectralLine*> order;
  for (const analysis::SpectralLine& line : list.lines) order.push_back(&line);
  std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
    return a->intensity_cm_per_molecule > b->intensity_cm_per_molecule;
  });
  // The front exists because an empty list has already returned.
  const double strongest = order.front()->intensity_cm_per_molecule;
  HtmlBuilder html(16384);
  html.element("h3", "Line list");
  html.element("p",
               "Every line between the listed levels with \u0394J = \u00B11, its transition dipole from the two "
               "rotating wavefunctions, Einstein A and intensity S at " +
                   fixed_text(list.temperature_k, 1) + " K (Q = " + significant_text(list.partition_function, 7) +
                   ", abundance " + significant_text(list.abundance, 6) + ").",
               "lead");
  // When no line has a positive intensity there is no logarithmic axis to draw; the table is still
  // written.
  if (strongest > 0.0) {
    figure(html, stick_chart(list, strongest),
           "The lines' intensities on a logarithmic axis, " + fixed_text(kDecadesShown, 0) +
               " decades below the strongest; the bands told apart by colour and dash.");
  }
  html.open("table", "lines").open("thead").open("tr");
  for (std::string_view heading : {"Line", "\u03BD (cm\u207B\u00B9)", "S (cm/molecule)", "A (s\u207B\u00B9)",
                                   "Transition dipole (D)", "E'' (cm\u207B\u00B9)"})
    html.element("th", heading);
  html.close().close().open("tbody");
  // Stops at whichever comes first, the end of the list or kStrongestLines rows.
  for (std::size_t k = 0; k < order.size() && k < kStrongestLines; ++k) {
    const analysis::SpectralLine& line = *order[k];
    html.open("tr");
    html.element("td", line_name(line));
    html.element("td", fixed_text(line.wavenumber_cm, 4), "number");
    html.element("td", significant_text(line.intensity_cm_per_molecule, 4), "number");
    html.element("td", significant_text(line.einstein_a_s, 4), "number");
    html.element("td", significant_text(line.transition_dipole_debye, 5), "number");
    html.element("td", fixed_text(line.lower_energy_cm, 4), "number");
    html.close();
  }
  html.close().close();
  return html.finish();
}

std::string franck_condon_section(const analysis::FranckCondon& bands) {
  if (bands.factors.empty()) return {};
  HtmlBuilder html(16384);
  html.element("h3", "Bands between the two curves");
  ChartSpec curves;
  curves.label = "The two curves and their levels";
  curves.x = {"r", "bohr", false, std::nullopt, std::nullopt};
  curves.y = {"energy above the lower minimum", "cm\u207B\u00B9", false, std::nullopt, std::nullopt};
  const auto curve_series = [](const std::vector<analysis::BandCurvePoint>& samples, const char* legend,
                               std::string_view colour, Dash dash) {
    Series s;
    s.legend = legend;
    s.colour = colour;
    s.dash = dash;
    s.joined = true;
    s.sets_extent = false;
    for (const auto& p : samples) s.points.push_back({p.r_bohr, p.energy_cm, 0.0, {}});
    return s;
  };
  // The offset lifts levels counted from their own curve's minimum onto the shared energy axis:
  // with te_cm = 20000, an upper level at 700 is drawn at 20700.
  const auto level_set = [](const std::vector<analysis::BandLevel>& levels, double offset, const char* legend,
                            std::string_view colour, const char* state) {
    SegmentSet set;
    set.legend = legend;
    set.colour = colour;
    for (const auto& level : levels) {
      set.segments.push_back({level.inner_bohr, level.outer_bohr, level.energy_cm + offset,
                              std::string(state) + " v = " + std::to_string(level.v), {}});
    }
    return set;
  };
  // Neither curve is shifted here, so the upper curve's samples must already include te_cm, unlike
  // its levels below.
  curves.series.push_back(curve_series(bands.lower_curve, "lower curve", palette::blue, Dash::solid));
  curves.series.push_back(curve_series(bands.upper_curve, "upper curve", palette::vermillion, Dash::dashed));
  curves.segment_sets.push_back(level_set(bands.lower_levels, 0.0, "lower levels", palette::blue, "lower"));
  curves.segment_sets.push_back(level_set(bands.upper_levels, bands.te_cm, "upper levels", palette::vermillion, "upper"));
  figure(html, curves, "The two curves through their points and their J = 0 levels between the turning points.");
  // The heat map: a cell a band, darker for a larger factor.
  const double cell = 14.0, margin = 44.0;
  // The first row sets the number of columns for the size, the labels and the frame, so the other
  // rows are expected to be as long.
  const std::size_t rows = bands.factors.size(), columns = bands.factors.front().size();
  const double width = margin + cell * static_cast<double>(columns) + 10.0;
  const double height = margin + cell * static_cast<double>(rows) + 10.0;
  SvgWriter svg(width, height, "Franck-Condon factors, upper v' down, lower v'' across");
  svg.text({margin, 12.0}, "v'' \u2192", {11.0, Anchor::start, palette::black, false, 0.0});
  svg.text({4.0, margin - 4.0}, "v' \u2193", {11.0, Anchor::start, palette::black, false, 0.0});
  // Every fifth level numbered along each edge.
  svg.begin_labels(9.0, Anchor::middle);
  for (std::size_t b = 0; b < columns; b += 5) {
    // Half a cell in, to centre the number over its column: column 5 spans 114 to 128 and its
    // label sits at 121.
    svg.label({margin + cell * (double(b) + 0.5), margin - 4.0}, std::to_string(b));
  }
  svg.end_labels();
  svg.begin_labels(9.0, Anchor::end);
  for (std::size_t a = 0; a < rows; a += 5) svg.label({margin - 4.0, margin + cell * (double(a) + 0.8)}, std::to_string(a));
  svg.end_labels();
  // The grid's ground, then a cell a band of factor 1e-4 or more.
  const Stroke frame{palette::black, 0.5, {}, 0.4, false};
  svg.rect({margin, margin}, cell * double(columns), cell * double(rows), &frame, Fill{palette::blue, 0.02});
  for (std::size_t a = 0; a < rows; ++a) {
    for (std::size_t b = 0; b < bands.factors[a].size(); ++b) {
      const double q = bands.factors[a][b];
      // Negated so that a NaN factor leaves the ground showing too.
      if (!(q >= kSmallestDrawnFactor)) continue;
      const std::string hover = "v' = " + std::to_string(a) + ", v'' = " + std::to_string(b) + ": q = " +
                                significant_text(q, 4);
      // The square root keeps weak bands visible: a factor of 0.25 gets opacity 0.5. At the
      // threshold of 1e-4 the root is 0.01, which the clamp raises to 0.02.
      svg.rect({margin + cell * double(b), margin + cell * double(a)}, cell, cell, nullptr,
               Fill{palette::blue, std::clamp(std::sqrt(std::max(q, 0.0)), 0.02, 1.0)}, hover);
    }
  }
  html.open("figure", "chart").markup(svg.finish());
  // The 1e-4 is written out in this text, so a change to kSmallestDrawnFactor needs one here as
  // well. The last words mention Einstein A only when the bands have it.
  html.element("figcaption",
               "Franck\u2013Condon factors |\u27E8v'|v''\u27E9|\u00B2, upper level v' down, lower level v'' "
               "across; the shade grows with the square root of the factor (hover for the value; below 1e-4 the ground). The JSON has "
               "them with the r-centroids" +
                   std::string(bands.einstein_a_s ? ", band origins and the bands' Einstein A." : " and band origins."));
  html.close();
  return html.finish();
}

}  // namespace brevon::outputs
