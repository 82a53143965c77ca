#include "outputs/page/case_charts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "analysis/perturbation.h"
#include "analysis/polynomial.h"
#include "outputs/page/number_text.h"

namespace brevon::outputs {
namespace {

using analysis::CaseAnalysis;
using analysis::CaseInput;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr const char* kAngstrom = "\u00C5";
constexpr const char* kWavenumber = "cm\u207B\u00B9";
constexpr int kCurveSamples = 96;     // over the points' window
constexpr int kBeyondSamples = 16;     // on each side beyond it
constexpr double kBeyondShare = 0.08;  // how far beyond, as a share of the window

struct Window {
  double low_bohr = 0.0, high_bohr = 0.0;
};

std::optional<Window> window_of(const CaseInput& input) {
  std::optional<Window> window;
  for (double r : input.distance_bohr) {
    if (!std::isfinite(r)) continue;
    if (!window) window = Window{r, r};
    window->low_bohr = std::min(window->low_bohr, r);
    window->high_bohr = std::max(window->high_bohr, r);
  }
  return window;
}

// Where the fitted curve has its minimum: the report's final expansion point
// when the run moved it there, else the analysis's minimum of the same model.
std::optional<double> minimum_bohr(const CaseInput& input, const CaseAnalysis& analysis) {
  if (input.nexpnd == 0 && !input.stationary_point_not_found) return input.expansion_point_bohr;
  return analysis.minimum_bohr;
}

double fitted_hartree(const CaseInput& input, double r_bohr) {
  if (input.coefficients.empty()) return kNaN;
  return analysis::evaluate(input.coefficients, r_bohr - input.expansion_point_bohr);
}

// The energy that the charts call zero: the fitted curve at its minimum, or
// the lowest point's energy when there is no minimum.
double reference_hartree(const CaseInput& input, std::optional<double> minimum) {
  if (minimum) {
    const double at_minimum = fitted_hartree(input, *minimum);
    if (std::isfinite(at_minimum)) return at_minimum;
  }
  double lowest = kNaN;
  for (double e : input.energy_hartree)
    if (std::isfinite(e) && !(e >= lowest)) lowest = e;
  return std::isfinite(lowest) ? lowest : 0.0;
}

void append_distance(std::string& out, double r_bohr) {
  append_fixed(out, bohr_to_angstrom(r_bohr), 5);
  out += " \u00C5 (";
  append_fixed(out, r_bohr, 5);
  out += " bohr)";
}

std::string distance_text(double r_bohr) {
  std::string text;
  append_distance(text, r_bohr);
  return text;
}

// "point 3: 0.58209 Å (1.10000 bohr), " as a tooltip begins.
std::string point_hover(std::size_t k, double r_bohr) {
  std::string hover;
  hover.reserve(96);
  hover += "point ";
  hover += std::to_string(k + 1);
  hover += ": ";
  append_distance(hover, r_bohr);
  hover += ", ";
  return hover;
}

AxisSpec distance_axis() { return {"Internuclear distance r", kAngstrom, false, {}, {}}; }

SecondaryAxis bohr_axis() { return {"r", "bohr", 1.0 / physical::kBohrAngstromPrinted}; }

void add_point_notes(const CaseInput& input, ChartSpec& chart) {
  int not_finite = 0;
  for (std::size_t k = 0; k < input.distance_bohr.size(); ++k)
    if (!std::isfinite(input.distance_bohr[k]) || !std::isfinite(input.energy_hartree[k])) ++not_finite;
  if (not_finite > 0)
    chart.notes.push_back(std::to_string(not_finite) + (not_finite == 1 ? " point is" : " points are") +
                          " not a finite number and not drawn.");
}

Series fitted_curve(const CaseInput& input, const Window& window, double zero, bool inside) {
  Series curve;
  curve.colour = palette::vermillion;
  curve.joined = true;
  curve.line_width = 1.8;
  const double width = window.high_bohr - window.low_bohr;
  const double beyond = width > 0.0 ? kBeyondShare * width : 0.05;
  curve.points.reserve(inside ? kCurveSamples + 1 : 2 * kBeyondSamples + 3);
  const auto sample = [&](double from, double to, int count) {
    for (int i = 0; i <= count; ++i) {
      const double r = from + (to - from) * i / count;
      curve.points.push_back({bohr_to_angstrom(r), hartree_to_cm(fitted_hartree(input, r) - zero), 0.0, {}});
    }
  };
  if (inside) {
    curve.legend = "fit over the points' window";
    sample(window.low_bohr, window.high_bohr, kCurveSamples);
  } else {
    curve.legend = "fit beyond the window (extrapolated)";
    curve.dash = Dash::dashed;
    curve.sets_extent = false;
    sample(window.low_bohr - beyond, window.low_bohr, kBeyondSamples);
    curve.points.push_back({kNaN, kNaN, 0.0, {}});  // breaks the line across the window
    sample(window.high_bohr, window.high_bohr + beyond, kBeyondSamples);
  }
  return curve;
}

// The vibrational levels as horizontal segments between their turning
// points: the trusted ones solid, the others faint and dashed (how far the
// curve goes on beyond the window, or how far the fit misses the points where
// they live, moves them by more than the trust bound).
void add_levels(const CaseAnalysis& analysis, ChartSpec& chart) {
  if (!analysis.levels || analysis.levels->levels.empty()) return;
  SegmentSet trusted, doubtful;
  trusted.legend = "vibrational levels";
  doubtful.legend = "levels not trusted (the window or the fit moves them)";
  doubtful.dash = Dash::dashed;
  doubtful.opacity = 0.45;
  for (const analysis::VibrationalLevel& level : analysis.levels->levels) {
    std::string hover = "v = " + std::to_string(level.v) + ": ";
    append_fixed(hover, level.energy_cm, 3);
    hover += " cm\u207B\u00B9 above the minimum, Bv ";
    append_fixed(hover, level.bv_cm, 5);
    hover += " cm\u207B\u00B9, edge error ";
    hover += significant_text(level.edge_error_cm, 2);
    hover += " cm\u207B\u00B9";
    if (level.error_budget_cm) {
      hover += ", error budget ";
      hover += significant_text(level.error_budget_cm, 2);
      hover += " cm\u207B\u00B9";
    }
    (level.trusted ? trusted : doubtful)
        .segments.push_back({bohr_to_angstrom(level.inner_turning_point_bohr),
                             bohr_to_angstrom(level.outer_turning_point_bohr), level.energy_cm, std::move(hover), {}});
  }
  for (SegmentSet* set : {&trusted, &doubtful})
    if (!set->segments.empty()) chart.segment_sets.push_back(std::move(*set));
}

// Above this many points the whole scan's are drawn small.
constexpr std::size_t kManyPoints = 100;

// A chart of the case: its accessible name says which case and what it shows.
ChartSpec case_chart(const CaseInput& input, const std::string& what, double width, double height) {
  ChartSpec chart;
  chart.label = "Case " + std::to_string(input.case_number) + ": " + what;
  chart.width = width;
  chart.height = height;
  return chart;
}

ChartSpec curve_chart(const CaseInput& input, const CaseAnalysis& analysis) {
  ChartSpec chart = case_chart(input, "the points and the fitted curve", 880.0, 400.0);
  chart.x = distance_axis();
  chart.y = {"Energy above the minimum", kWavenumber, false, {}, {}};
  chart.x_top = bohr_axis();

  const std::optional<double> minimum = minimum_bohr(input, analysis);
  const double zero = reference_hartree(input, minimum);
  const std::optional<Window> window = window_of(input);

  Series points;
  points.points.reserve(input.distance_bohr.size());
  points.legend = "points of the deck";
  points.colour = palette::blue;
  points.marker = Marker::dot;
  for (std::size_t k = 0; k < input.distance_bohr.size(); ++k) {
    const double r = input.distance_bohr[k], e = hartree_to_cm(input.energy_hartree[k] - zero);
    std::string hover = point_hover(k, r);
    append_fixed(hover, e, 2);
    hover += " cm\u207B\u00B9";
    points.points.push_back({bohr_to_angstrom(r), e, 0.0, std::move(hover)});
  }
  chart.series.push_back(std::move(points));
  if (window) {
    const double beyond =
        window->high_bohr > window->low_bohr ? kBeyondShare * (window->high_bohr - window->low_bohr) : 0.05;
    chart.x.low = bohr_to_angstrom(window->low_bohr - beyond);
    chart.x.high = bohr_to_angstrom(window->high_bohr + beyond);
    chart.series.push_back(fitted_curve(input, *window, zero, true));
    chart.series.push_back(fitted_curve(input, *window, zero, false));
  }

  if (minimum && window) {
    const bool in_window = *minimum >= window->low_bohr && *minimum <= window->high_bohr;
    const double r_low = *chart.x.low / physical::kBohrAngstromPrinted;
    const double r_high = *chart.x.high / physical::kBohrAngstromPrinted;
    const std::string where = "The fitted minimum, r = " + distance_text(*minimum) + ", lies outside the points' window (" +
                              fixed_text(bohr_to_angstrom(window->low_bohr), 4) + " to " +
                              fixed_text(bohr_to_angstrom(window->high_bohr), 4) + " " + kAngstrom + ")";
    if (*minimum >= r_low && *minimum <= r_high) {
      Series mark;
      mark.legend = "minimum of the fit";
      mark.marker = Marker::cross;
      mark.marker_size = 1.6;
      mark.points.push_back({bohr_to_angstrom(*minimum), 0.0, 0.0, "minimum of the fit: r = " + distance_text(*minimum)});
      chart.series.push_back(std::move(mark));
      if (!in_window) chart.notes.push_back(where + ": the curve there is an extrapolation.");
    } else {
      chart.notes.push_back(where + " and off this chart: it is not marked.");
    }
  } else if (!minimum) {
    chart.notes.push_back("The fitted curve has no minimum near the expansion point: energies are drawn above the "
                          "lowest point's.");
  }
  add_levels(analysis, chart);
  if (input.npts == 1) chart.notes.push_back("One point only: the curve cannot be judged against the data.");
  const auto [lowest, highest] = std::minmax_element(input.energy_hartree.begin(), input.energy_hartree.end());
  if (input.npts > 1 && lowest != input.energy_hartree.end() && *lowest == *highest)
    chart.notes.push_back("All the energies are equal: the curve is flat and has no well to show.");
  add_point_notes(input, chart);
  return chart;
}

// The whole scan: the points, the curve through them and its levels between
// their turning points (trusted solid, the others faint), up to a little
// above the top of the well, so that a steep inner wall does not flatten it.
// Only for a scan with a trusted level: a window around the minimum has its
// own chart, and the warnings say why its levels are not trusted.
// "2nd", "11th", "23rd".
std::string ordinal_text(std::size_t n) {
  const std::size_t last = n % 10, tens = n % 100;
  const char* suffix = (tens >= 11 && tens <= 13) ? "th" : last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

// The most samples of the curve and points of the scan a whole-scan chart draws.
constexpr std::size_t kMostCurveSamples = 4000;
constexpr std::size_t kMostDrawnPoints = 2000;

std::optional<ChartSpec> whole_scan_chart(const CaseInput& input, const CaseAnalysis& analysis) {
  if (!analysis.points_curve_levels || !analysis.points_curve_levels->minimum_hartree || analysis.points_curve_levels->curve.empty()) {
    return std::nullopt;
  }
  const auto& levels = analysis.points_curve_levels->levels;
  if (std::none_of(levels.begin(), levels.end(), [](const auto& level) { return level.trusted; })) return std::nullopt;
  const analysis::PointsCurveLevels& found = *analysis.points_curve_levels;
  ChartSpec chart = case_chart(input, "the whole scan, the curve through its points and its levels", 880.0, 400.0);
  chart.x = distance_axis();
  chart.y = {"Energy above the minimum", kWavenumber, false, {}, {}};
  chart.x_top = bohr_axis();
  const double top = found.top_cm.value_or(0.0);
  double highest = top;
  for (const auto& sample : found.curve) highest = std::max(highest, std::min(sample.energy_cm, 1.25 * top));
  chart.y.low = -0.04 * highest;
  chart.y.high = 1.1 * highest;
  chart.x.low = bohr_to_angstrom(found.curve.front().r_bohr);
  chart.x.high = bohr_to_angstrom(found.curve.back().r_bohr);
  Series curve;
  curve.legend = "curve through the points";
  curve.colour = palette::vermillion;
  curve.joined = true;
  curve.line_width = 1.6;
  curve.sets_extent = false;
  // A scan of many points (brevon-scan takes 100,000 and more) is drawn from
  // every k-th sample and point, at most some thousands: more would write
  // megabytes of SVG that no screen shows. A deck's case (200 points) is
  // drawn whole.
  const std::size_t curve_stride = (found.curve.size() + kMostCurveSamples - 1) / kMostCurveSamples;
  for (std::size_t k = 0; k < found.curve.size(); k += curve_stride) {
    curve.points.push_back({bohr_to_angstrom(found.curve[k].r_bohr), found.curve[k].energy_cm, 0.0, {}});
  }
  if ((found.curve.size() - 1) % curve_stride != 0) {
    curve.points.push_back({bohr_to_angstrom(found.curve.back().r_bohr), found.curve.back().energy_cm, 0.0, {}});
  }
  Series points;
  points.legend = "points of the deck";
  points.colour = palette::blue;
  points.marker = Marker::dot;
  // Many points drawn full size hide the curve and its levels.
  if (input.distance_bohr.size() > kManyPoints) points.marker_size = 0.5;
  points.sets_extent = false;
  const double zero = *found.minimum_hartree;
  const std::size_t count = std::min(input.distance_bohr.size(), input.energy_hartree.size());
  const std::size_t point_stride = std::max<std::size_t>(1, (count + kMostDrawnPoints - 1) / kMostDrawnPoints);
  if (point_stride > 1) {
    chart.notes.push_back("Every " + ordinal_text(point_stride) + " of the " + std::to_string(count) +
                          " points is drawn; the curve goes through all of them.");
  }
  for (std::size_t k = 0; k < count; k += point_stride) {
    const double r = input.distance_bohr[k], e = hartree_to_cm(input.energy_hartree[k] - zero);
    std::string hover = point_hover(k, r);
    append_fixed(hover, e, 2);
    hover += " cm\u207B\u00B9";
    points.points.push_back({bohr_to_angstrom(r), e, 0.0, std::move(hover)});
  }
  chart.series.push_back(std::move(curve));
  // The curve carried beyond the first and last points, dashed.
  for (const auto* samples : {&found.inner_continuation, &found.outer_continuation}) {
    if (samples->empty()) continue;
    Series beyond;
    beyond.legend = samples == &found.inner_continuation ? "carried on beyond the points (dashed)" : "";
    beyond.colour = palette::vermillion;
    beyond.joined = true;
    beyond.dash = Dash::dashed;
    beyond.line_width = 1.4;
    beyond.sets_extent = false;
    for (const auto& sample : *samples) {
      beyond.points.push_back({bohr_to_angstrom(sample.r_bohr), sample.energy_cm, 0.0, {}});
    }
    chart.x.low = std::min(*chart.x.low, beyond.points.front().x);
    chart.x.high = std::max(*chart.x.high, beyond.points.back().x);
    chart.series.push_back(std::move(beyond));
  }
  chart.series.push_back(std::move(points));
  SegmentSet trusted, doubtful;
  trusted.legend = "levels (trusted)";
  doubtful.legend = "levels not trusted (interpolation and extrapolation errors 0.01 cm\u207B\u00B9 or more)";
  doubtful.opacity = 0.35;
  for (const analysis::PointsCurveLevel& level : found.levels) {
    std::string hover = "v = " + std::to_string(level.v) + ": ";
    append_fixed(hover, level.energy_cm, 3);
    hover += " cm\u207B\u00B9 above the minimum, interpolation error ";
    hover += level.interpolation_error_cm ? significant_text(*level.interpolation_error_cm, 2) : std::string("n/a");
    hover += ", extrapolation error ";
    hover += level.extrapolation_error_cm ? significant_text(*level.extrapolation_error_cm, 2) : std::string("n/a");
    hover += " cm\u207B\u00B9";
    // Every level's number up to ten, then every fifth: the rest crowd.
    std::string label = level.v <= 10 || level.v % 5 == 0 ? "v = " + std::to_string(level.v) : std::string();
    (level.trusted ? trusted : doubtful)
        .segments.push_back({bohr_to_angstrom(level.inner_turning_point_bohr),
                             bohr_to_angstrom(level.outer_turning_point_bohr), level.energy_cm, std::move(hover),
                             std::move(label)});
  }
  // The quasibound levels, dotted, from the inner wall a quarter of the
  // chart across (their outer ends lie behind barriers of their own J).
  SegmentSet quasibound;
  quasibound.legend = "quasibound levels (dotted; v and J on hover)";
  quasibound.colour = palette::reddish_purple;
  quasibound.dash = Dash::dotted;
  quasibound.sets_extent = false;
  for (const analysis::QuasiboundLevel& level : found.quasibound) {
    const auto wall = std::find_if(found.curve.begin(), found.curve.end(),
                                   [&](const auto& sample) { return sample.energy_cm < level.energy_cm; });
    const double from = bohr_to_angstrom(wall == found.curve.end() ? found.curve.front().r_bohr : wall->r_bohr);
    std::string hover = "v = " + std::to_string(level.v) + ", J = " + std::to_string(level.j) + ": ";
    append_fixed(hover, level.energy_cm, 3);
    hover += " cm\u207B\u00B9, width " + significant_text(level.width_cm, 3) + " cm\u207B\u00B9, lifetime " +
             significant_text(level.lifetime_s, 3) + " s";
    quasibound.segments.push_back({from, from + 0.25 * (*chart.x.high - *chart.x.low), level.energy_cm,
                                   std::move(hover), {}});
  }
  for (SegmentSet* set : {&trusted, &doubtful, &quasibound})
    if (!set->segments.empty()) chart.segment_sets.push_back(std::move(*set));
  // The dissociation limit, where the points reach it.
  if (found.de_cm) {
    Series asymptote;
    asymptote.legend = "asymptote: De (dissociation energy) " + fixed_text(*found.de_cm, 1) +
                       (found.de_uncertainty_cm && *found.de_uncertainty_cm > 0.0
                            ? " \u00B1 " + significant_text(*found.de_uncertainty_cm, 2)
                            : std::string()) +
                       " " + kWavenumber + (found.asymptote_source == "fitted tail" ? " (fitted tail)" : "");
    asymptote.colour = palette::reddish_purple;
    asymptote.joined = true;
    asymptote.dash = Dash::dotted;
    asymptote.line_width = 1.2;
    asymptote.sets_extent = false;
    asymptote.points = {{*chart.x.low, *found.de_cm, 0.0, {}}, {*chart.x.high, *found.de_cm, 0.0, {}}};
    chart.series.push_back(std::move(asymptote));
  }
  if (found.top_cm) {
    chart.notes.push_back("Drawn up to a little above the top of the well (" + fixed_text(top, 1) + " " + kWavenumber +
                          "); points higher up the inner wall are off the chart.");
  }
  return chart;
}

// The lines of one branch as sticks from 0 to their relative strengths.
Series band_sticks(const std::vector<double>& positions, const std::vector<double>& strengths, bool r_branch) {
  Series sticks;
  sticks.legend = r_branch ? "R branch, R(J) = E(1, J + 1) \u2212 E(0, J)" : "P branch, P(J) = E(1, J \u2212 1) \u2212 E(0, J)";
  sticks.colour = r_branch ? palette::blue : palette::vermillion;
  sticks.joined = true;
  sticks.line_width = 1.4;
  for (std::size_t k = 0; k < positions.size() && k < strengths.size(); ++k) {
    const int j = static_cast<int>(k) + (r_branch ? 0 : 1);
    std::string hover = (r_branch ? "R(" : "P(") + std::to_string(j) + ") = ";
    append_fixed(hover, positions[k], 3);
    hover += " cm\u207B\u00B9, relative strength ";
    hover += significant_text(strengths[k], 3);
    sticks.points.push_back({positions[k], 0.0, 0.0, {}});
    sticks.points.push_back({positions[k], strengths[k], 0.0, std::move(hover)});
    sticks.points.push_back({kNaN, kNaN, 0.0, {}});
  }
  return sticks;
}

// None for a homonuclear molecule, which has no infrared band.
std::optional<ChartSpec> band_chart(const CaseInput& input, const CaseAnalysis& analysis) {
  if (!analysis.points_curve_levels || !analysis.points_curve_levels->fundamental_band) return std::nullopt;
  if (analysis.points_curve_levels->infrared_inactive) return std::nullopt;
  const analysis::BandLines& band = *analysis.points_curve_levels->fundamental_band;
  ChartSpec chart = case_chart(input, "the lines of the fundamental band", 880.0, 280.0);
  chart.x = {"Wavenumber", kWavenumber, false, {}, {}};
  chart.y = {"Strength", "relative", false, 0.0, 1.05};
  // The axis spans the lines a reader can see: those above a thousandth of the strongest.
  double low = std::numeric_limits<double>::infinity(), high = -low;
  for (const auto* branch : {&band.r_branch_cm, &band.p_branch_cm}) {
    const auto& strengths = branch == &band.r_branch_cm ? band.r_branch_strengths : band.p_branch_strengths;
    for (std::size_t k = 0; k < branch->size() && k < strengths.size(); ++k) {
      if (strengths[k] < 1e-3) continue;
      low = std::min(low, (*branch)[k]);
      high = std::max(high, (*branch)[k]);
    }
  }
  if (low < high) {
    const double margin = 0.05 * (high - low);
    chart.x.low = low - margin;
    chart.x.high = high + margin;
  }
  chart.series.push_back(band_sticks(band.r_branch_cm, band.r_branch_strengths, true));
  chart.series.push_back(band_sticks(band.p_branch_cm, band.p_branch_strengths, false));
  const analysis::RotationalReach& reach = analysis.points_curve_levels->reach;
  chart.notes.push_back("Strengths from the H\u00F6nl\u2013London factors and a Boltzmann population at " +
                        significant_text(reach.temperature_k, 6) + " K only: no transition moment is known.");
  if (reach.band_cut_at_jmax) {
    chart.notes.push_back("The band is cut at J = " + std::to_string(reach.jmax) +
                          ", the --jmax given: its lines go on beyond the last one drawn (--jmax auto draws them "
                          "while v = 0 holds 1/1000 of J = 0's population).");
  }
  return chart;
}

ChartSpec residual_chart(const CaseInput& input) {
  ChartSpec chart = case_chart(input, "the residuals of the fit", 880.0, 260.0);
  chart.x = distance_axis();
  chart.y = {"Fit \u2212 point", kWavenumber, false, {}, {}};
  const double sigma = hartree_to_cm(input.sigma_hartree);
  chart.bands.push_back({"\u00B1\u03C3 = \u00B1" + significant_text(sigma, 3) + " " + kWavenumber, -sigma, sigma,
                         palette::sky_blue, 0.3});
  Series residuals;
  residuals.points.reserve(input.residual_hartree.size());
  residuals.legend = "residual of each point";
  residuals.colour = palette::blue;
  residuals.marker = Marker::dot;
  for (std::size_t k = 0; k < input.residual_hartree.size() && k < input.distance_bohr.size(); ++k) {
    const double r = input.distance_bohr[k], d = input.residual_hartree[k];
    // The points outside the band say which they are (the ones a reader
    // looks for); their values are in the report's residual table and in the
    // tooltip of the same point in the curve's chart.
    const bool outside_band = !(std::abs(d) <= input.sigma_hartree);
    residuals.points.push_back({bohr_to_angstrom(r), hartree_to_cm(d), 0.0,
                                outside_band ? "point " + std::to_string(k + 1) : std::string()});
  }
  chart.series.push_back(std::move(residuals));
  add_point_notes(input, chart);
  return chart;
}

// The degrees a scan panel's axis is fitted to: from two below the deck's
// degree up. The lowest degrees are usually far off (a parabola has no
// anharmonicity) and would flatten the convergence that the panel is for;
// the line stops short of them, an arrowhead on the edge marks each, and a
// note names them with their values.
constexpr int kDegreesShownBelowDeck = 2;

// What a panel of the degree scan shows of each row, and of the deck.
struct ScanQuantity {
  std::string name;                  // the symbol
  std::string unit;
  std::optional<Constant> constant;  // a constant of each row; empty: the row's standard deviation
  double scale = 1.0;                // to the panel's unit
  const analysis::Estimate* deck_value = nullptr;  // the deck's own with its error bar; null for none
};

ScanQuantity scan_constant(const ConstantInfo& info, const analysis::ConstantsWithErrors* deck_constants) {
  return {std::string(info.symbol), std::string(info.unit), info.id, 1.0,
          deck_constants ? &(*deck_constants)[info.id] : nullptr};
}

// The rows' series, with what the axis is fitted to and what lies off it.
struct ScanRows {
  Series series;
  double low = std::numeric_limits<double>::infinity(), high = -low;  // the focused rows' extent
  std::vector<std::pair<int, double>> off_axis;  // the unfocused rows' values, for the note
  // The bars of the unfocused rows, which would stretch the axis as much.
  std::vector<std::pair<double, double>> unfocused_bars;

  void include(double value) { low = std::min(low, value), high = std::max(high, value); }
};

ScanRows scan_rows(const CaseInput& input, const CaseAnalysis& analysis, const ScanQuantity& quantity) {
  ScanRows rows;
  Series& scan = rows.series;
  scan.colour = palette::blue;
  scan.joined = true;
  scan.marker = Marker::square;
  scan.off_axis = OffAxis::cut;
  const int first_focused = input.norder - kDegreesShownBelowDeck;
  bool with_bars = false;
  for (const analysis::DegreeScanRow& row : analysis.degree_scan) {
    const std::optional<double> value = quantity.constant ? row.values[*quantity.constant] : row.sigma_hartree;
    if (!value || !std::isfinite(*value)) continue;
    const double shown = *value * quantity.scale;
    // The error bar in the panel's unit; 0 (none) where the row has none.
    double bar = 0.0;
    if (quantity.constant) bar = row.standard_error[*quantity.constant].value_or(0.0) * quantity.scale;
    if (!std::isfinite(bar)) bar = 0.0;
    with_bars = with_bars || bar > 0.0;
    // One string, grown once: a case's scan has some thirty of these.
    std::string hover;
    hover.reserve(96);
    hover += "degree ";
    hover += std::to_string(row.norder);
    hover += ": ";
    hover += quantity.name;
    hover += " = ";
    hover += full_text(shown);
    if (bar > 0.0) {
      hover += " \u00B1 ";
      hover += significant_text(bar);
    }
    hover += ' ';
    hover += quantity.unit;
    scan.points.push_back({double(row.norder), shown, bar, std::move(hover)});
    if (row.norder >= first_focused) {
      rows.include(shown - bar);
      rows.include(shown + bar);
    } else {
      rows.off_axis.emplace_back(row.norder, shown);
      if (bar > 0.0) rows.unfocused_bars.emplace_back(shown - bar, shown + bar);
    }
  }
  scan.legend = with_bars ? "stable refit of each degree \u00B1 standard error" : "stable refit of each degree";
  return rows;
}

// One panel of the degree scan: the quantity of each row against the degree
// with its error bar, the deck's degree marked, and the deck's own value with
// its error bar.
ChartSpec scan_panel(const CaseInput& input, const CaseAnalysis& analysis, const ScanQuantity& quantity) {
  ChartSpec chart = case_chart(input, quantity.name + " against the degree of the fit", 430.0, 290.0);
  chart.x = {"Degree of the fit", "Norder", true, {}, {}};
  chart.y = {quantity.name, quantity.unit, false, {}, {}};
  ScanRows rows = scan_rows(input, analysis, quantity);
  if (rows.series.points.empty()) chart.notes.push_back("No degree gave a value of " + quantity.name + ".");
  chart.series.push_back(std::move(rows.series));
  const analysis::Estimate* deck_value = quantity.deck_value;
  if (deck_value && deck_value->value && std::isfinite(*deck_value->value)) {
    Series deck;
    deck.legend = "the deck's fit \u00B1 standard error";
    deck.colour = palette::vermillion;
    deck.marker = Marker::diamond;
    deck.marker_size = 1.3;
    const double error = deck_value->standard_error.value_or(0.0);
    const double bar = std::isfinite(error) ? error : 0.0;
    deck.points.push_back({double(input.norder), *deck_value->value, bar,
                           "the deck's degree " + std::to_string(input.norder) + ": " + quantity.name + " = " +
                               full_text(deck_value->value) + " \u00B1 " + significant_text(deck_value->standard_error) +
                               " " + quantity.unit});
    rows.include(*deck_value->value - bar);
    rows.include(*deck_value->value + bar);
    chart.series.push_back(std::move(deck));
  }
  const double low = rows.low, high = rows.high;
  const double pad = 0.08 * (high - low);
  const auto on_axis = [&](double value) { return value >= low - pad && value <= high + pad; };
  auto& off_axis = rows.off_axis;
  std::erase_if(off_axis, [&](const auto& row) { return on_axis(row.second); });
  const bool bar_beyond = std::any_of(rows.unfocused_bars.begin(), rows.unfocused_bars.end(),
                                      [&](const auto& bar) { return !on_axis(bar.first) || !on_axis(bar.second); });
  if (low <= high && (!off_axis.empty() || bar_beyond)) {
    // Only rows that would stretch the axis make it worth fixing the extent;
    // their bars are drawn clipped at its edge.
    chart.y.low = low - pad;
    chart.y.high = high + pad;
  }
  if (low <= high && !off_axis.empty()) {
    std::string note = "Off the axis (arrowheads at the edge): ";
    for (std::size_t i = 0; i < off_axis.size(); ++i)
      note += (i ? ", degree " : "degree ") + std::to_string(off_axis[i].first) + " (" +
              significant_text(off_axis[i].second, 6) + ")";
    chart.notes.push_back(note + ".");
  }
  chart.rules.push_back({double(input.norder), "deck: " + std::to_string(input.norder), palette::vermillion, Dash::dashed});
  return chart;
}

std::vector<ChartSpec> scan_charts(const CaseInput& input, const CaseAnalysis& analysis) {
  if (analysis.degree_scan.empty()) return {};
  const bool has_frequencies =
      std::any_of(analysis.degree_scan.begin(), analysis.degree_scan.end(),
                  [](const analysis::DegreeScanRow& row) { return row.values.omega_e_cm.has_value(); });
  const analysis::ConstantsWithErrors* constants = analysis.constants ? &*analysis.constants : nullptr;
  // Built in place: a braced list would copy each panel with all its points.
  std::vector<ChartSpec> panels;
  panels.reserve(2);
  if (has_frequencies) {
    for (Constant id : {Constant::omega_e, Constant::omega_e_x_e})
      panels.push_back(scan_panel(input, analysis, scan_constant(constant_info(id), constants)));
  } else {
    panels.push_back(scan_panel(input, analysis, scan_constant(constant_info(Constant::re), nullptr)));
    panels.push_back(
        scan_panel(input, analysis, {"\u03C3", kWavenumber, std::nullopt, physical::kReportCmPerHartree, nullptr}));
  }
  return panels;
}

}  // namespace

double hartree_to_cm(double hartree) { return hartree * physical::kReportCmPerHartree; }
double bohr_to_angstrom(double bohr) { return bohr * physical::kBohrAngstromPrinted; }

CaseCharts case_charts(const CaseInput& input, const CaseAnalysis& analysis) {
  return {curve_chart(input, analysis), residual_chart(input), scan_charts(input, analysis),
          whole_scan_chart(input, analysis), band_chart(input, analysis)};
}

CaseCharts points_curve_charts(const CaseInput& input, const CaseAnalysis& analysis) {
  CaseCharts charts;
  charts.whole_scan = whole_scan_chart(input, analysis);
  charts.band = band_chart(input, analysis);
  return charts;
}

}  // namespace brevon::outputs
