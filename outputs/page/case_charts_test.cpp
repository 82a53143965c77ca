#include "outputs/page/case_charts.h"

#include <gtest/gtest.h>

#include <string>

#include "outputs/page/html_report.h"
#include "outputs/page/test_cases.h"

namespace brevon::outputs {
namespace {

using analysis::CaseInput;
using test_cases::parabola;

const Series* series_named(const ChartSpec& chart, const std::string& legend) {
  for (const Series& series : chart.series)
    if (series.legend == legend) return &series;
  return nullptr;
}

bool has_note(const ChartSpec& chart, const std::string& part) {
  for (const std::string& note : chart.notes)
    if (note.find(part) != std::string::npos) return true;
  return false;
}

TEST(CaseCharts, PointsInWavenumbersAboveTheFittedMinimumAndAngstrom) {
  const CaseCharts charts = case_charts(parabola(), {});
  const Series* points = series_named(charts.curve, "points of the deck");
  ASSERT_NE(points, nullptr);
  ASSERT_EQ(points->points.size(), 7u);
  // Point 1: 0.5 * 0.3^2 hartree above the minimum = 0.045 * 219474.59375 cm-1
  // = 9876.35671875; r = 1.1 * 0.5291772484779358 = 0.58209497... angstrom.
  EXPECT_NEAR(points->points[0].y, 9876.35671875, 1e-6);
  EXPECT_NEAR(points->points[0].x, 0.5820949733257294, 1e-12);
  EXPECT_NEAR(points->points[3].y, 0.0, 1e-9);
  const Series* minimum = series_named(charts.curve, "minimum of the fit");
  ASSERT_NE(minimum, nullptr);
  EXPECT_NEAR(minimum->points[0].x, 1.4 * 0.5291772484779358, 1e-12);
  EXPECT_TRUE(charts.curve.notes.empty());
  // The window is 0.6 bohr; the chart reaches 8 % of it beyond either end.
  EXPECT_NEAR(*charts.curve.x.low, (1.1 - 0.048) * 0.5291772484779358, 1e-12);
  EXPECT_NEAR(*charts.curve.x.high, (1.7 + 0.048) * 0.5291772484779358, 1e-12);
}

TEST(CaseCharts, AMinimumOutsideTheWindowIsSaid) {
  // Nexpnd 1 keeps the deck's point; the analysis found the minimum at 1.72
  // bohr, just beyond the last point but on the chart, then at 3 bohr, off it.
  analysis::CaseInput in = parabola();
  in.nexpnd = 1;
  analysis::CaseAnalysis near;
  near.minimum_bohr = 1.72;
  const CaseCharts beside = case_charts(in, near);
  EXPECT_NE(series_named(beside.curve, "minimum of the fit"), nullptr);
  EXPECT_TRUE(has_note(beside.curve, "outside the points' window")) << beside.curve.notes.size();
  EXPECT_TRUE(has_note(beside.curve, "extrapolation"));
  analysis::CaseAnalysis far;
  far.minimum_bohr = 3.0;
  const CaseCharts away = case_charts(in, far);
  EXPECT_EQ(series_named(away.curve, "minimum of the fit"), nullptr);
  EXPECT_TRUE(has_note(away.curve, "off this chart"));
  const CaseCharts none = case_charts(in, {});
  EXPECT_TRUE(has_note(none.curve, "no minimum"));
}

TEST(CaseCharts, OnePointAndEqualEnergiesAreSaid) {
  analysis::CaseInput one = parabola();
  one.npts = 1;
  one.norder = 0;
  one.coefficients = {-1.0};
  one.distance_bohr = {1.4};
  one.energy_hartree = {-1.0};
  one.fitted_hartree = {-1.0};
  one.residual_hartree = {0.0};
  EXPECT_TRUE(has_note(case_charts(one, {}).curve, "One point only"));
  analysis::CaseInput flat = parabola();
  flat.nexpnd = 1;
  flat.energy_hartree.assign(7, -1.0);
  EXPECT_TRUE(has_note(case_charts(flat, {}).curve, "All the energies are equal"));
}

TEST(CaseCharts, TheDegreeScanAxisFollowsTheDegreesNearTheDecksAndNamesTheRest) {
  analysis::CaseInput in = parabola();
  in.norder = 6;
  analysis::CaseAnalysis analysis;
  const double omega[] = {2089.0, 2217.0, 2178.1, 2172.78, 2173.08, 2173.13, 2173.13};
  for (int degree = 2; degree <= 8; ++degree) {
    analysis::DegreeScanRow row;
    row.norder = degree;
    row.values.omega_e_cm = omega[degree - 2];
    row.values.omega_e_x_e_cm = 13.0;
    analysis.degree_scan.push_back(row);
  }
  const CaseCharts charts = case_charts(in, analysis);
  ASSERT_EQ(charts.degree_scan.size(), 2u);
  const ChartSpec& panel = charts.degree_scan[0];
  ASSERT_TRUE(panel.y.low && panel.y.high);
  // Degrees 4 and up (from two below the deck's 6) set the axis; 2 and 3 are
  // named, 4 is on it.
  EXPECT_LT(*panel.y.low, 2172.78);
  EXPECT_GT(*panel.y.high, 2178.1);
  ASSERT_EQ(panel.notes.size(), 1u);
  EXPECT_EQ(panel.notes[0], "Off the axis (arrowheads at the edge): degree 2 (2089), degree 3 (2217).");
  // The line stops at the values on the axis instead of running to its edge.
  EXPECT_EQ(panel.series[0].off_axis, OffAxis::cut);
  ASSERT_EQ(panel.rules.size(), 1u);
  EXPECT_EQ(panel.rules[0].x, 6.0);
  // All omega_e x_e alike: the axis is left to the layout, nothing is off it.
  EXPECT_FALSE(charts.degree_scan[1].y.low);
  EXPECT_TRUE(charts.degree_scan[1].notes.empty());
}

// Every degree with a standard error has its bar; the bars of the degrees
// near the deck's set the axis, a far one's does not stretch it.
TEST(CaseCharts, TheDegreeScanDrawsTheErrorBarOfEveryDegree) {
  analysis::CaseInput in = parabola();
  in.norder = 6;
  analysis::CaseAnalysis analysis;
  const struct {
    int norder;
    double omega, error;
  } rows[] = {{2, 2174.0, 40.0}, {4, 2173.5, 0.5}, {5, 2173.2, 0.0}, {6, 2173.1, 0.02}, {7, 2173.12, 0.01}};
  for (const auto& r : rows) {
    analysis::DegreeScanRow row;
    row.norder = r.norder;
    row.values.omega_e_cm = r.omega;
    if (r.error > 0.0) row.standard_error.omega_e_cm = r.error;
    analysis.degree_scan.push_back(row);
  }
  const ChartSpec panel = case_charts(in, analysis).degree_scan.at(0);
  const Series* scan = series_named(panel, "stable refit of each degree \u00B1 standard error");
  ASSERT_TRUE(scan);
  ASSERT_EQ(scan->points.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(scan->points[i].error, rows[i].error) << rows[i].norder;
  EXPECT_NE(scan->points[3].hover.find("= 2173.1 \u00B1 0.02 cm"), std::string::npos) << scan->points[3].hover;
  EXPECT_EQ(scan->points[2].hover.find("\u00B1"), std::string::npos) << scan->points[2].hover;
  // Degree 4's bar (2173.0 to 2174.0) is inside the axis; degree 2's value
  // is on it but its bar of 40 is not, and is clipped.
  ASSERT_TRUE(panel.y.low && panel.y.high);
  EXPECT_LT(*panel.y.low, 2173.0);
  EXPECT_GT(*panel.y.high, 2174.0);
  EXPECT_LT(*panel.y.high, 2175.0);
  EXPECT_TRUE(panel.notes.empty());
}

TEST(CaseCharts, LevelsAreSegmentsBetweenTheirTurningPointsTrustedOnesSolid) {
  analysis::CaseAnalysis analysis;
  analysis.levels.emplace();
  for (int v = 0; v < 3; ++v) {
    analysis::VibrationalLevel level;
    level.v = v;
    level.energy_cm = 1000.0 + 2000.0 * v;
    level.inner_turning_point_bohr = 1.3 - 0.03 * v;
    level.outer_turning_point_bohr = 1.5 + 0.05 * v;
    level.trusted = v < 2;
    analysis.levels->levels.push_back(level);
  }
  const ChartSpec chart = case_charts(parabola(), analysis).curve;
  ASSERT_EQ(chart.segment_sets.size(), 2u);
  const SegmentSet& trusted = chart.segment_sets[0];
  const SegmentSet& doubtful = chart.segment_sets[1];
  ASSERT_EQ(trusted.segments.size(), 2u);
  ASSERT_EQ(doubtful.segments.size(), 1u);
  EXPECT_EQ(trusted.dash, Dash::solid);
  EXPECT_EQ(trusted.opacity, 1.0);
  EXPECT_EQ(doubtful.dash, Dash::dashed);
  EXPECT_LT(doubtful.opacity, 1.0);
  EXPECT_NEAR(trusted.segments[1].x_from, 1.27 * 0.5291772484779358, 1e-12);
  EXPECT_NEAR(trusted.segments[1].x_to, 1.55 * 0.5291772484779358, 1e-12);
  EXPECT_EQ(trusted.segments[1].y, 3000.0);
  EXPECT_EQ(doubtful.segments[0].y, 5000.0);
  EXPECT_EQ(doubtful.segments[0].hover.rfind("v = 2: 5000.000 cm", 0), 0u) << doubtful.segments[0].hover;
}

// The band's chart says its temperature, and that a given --jmax cut it.
TEST(CaseCharts, TheBandSaysItsTemperatureAndWhereAGivenJmaxCutIt) {
  analysis::CaseAnalysis analysis;
  analysis.points_curve_levels.emplace();
  auto& found = *analysis.points_curve_levels;
  found.fundamental_band = analysis::BandLines{{2000.0, 2010.0}, {0.5, 1.0}, {1990.0}, {0.4}};
  found.reach = {1, true, 77.0, true};
  const auto band = case_charts(parabola(), analysis).band;
  ASSERT_TRUE(band);
  EXPECT_TRUE(has_note(*band, "a Boltzmann population at 77 K only"));
  EXPECT_TRUE(has_note(*band, "The band is cut at J = 1, the --jmax given"));
  found.reach = {1, false, 296.0, false};
  const auto whole = case_charts(parabola(), analysis).band;
  ASSERT_TRUE(whole);
  EXPECT_TRUE(has_note(*whole, "a Boltzmann population at 296 K only"));
  EXPECT_FALSE(has_note(*whole, "cut"));
}

// The curve through a parabola's points with `count` trusted levels 500
// cm-1 apart from 200 cm-1.
analysis::CaseAnalysis whole_scan_levels(int count) {
  analysis::CaseAnalysis analysis;
  analysis.points_curve_levels.emplace();
  auto& found = *analysis.points_curve_levels;
  found.minimum_hartree = -1.0;
  found.minimum_bohr = 1.4;
  found.top_cm = 9000.0;
  for (double r = 1.1; r <= 1.7; r += 0.05) found.curve.push_back({r, 0.5 * (r - 1.4) * (r - 1.4) * 219474.6});
  for (int v = 0; v < count; ++v) {
    analysis::PointsCurveLevel level;
    level.v = v;
    level.energy_cm = 200.0 + 500.0 * v;
    level.bv_cm = 60.0;
    level.inner_turning_point_bohr = 1.35 - 0.01 * v;
    level.outer_turning_point_bohr = 1.45 + 0.01 * v;
    level.trusted = true;
    level.edge_error_cm = 1e-6;
    level.interpolation_error_cm = 0.001;
    found.levels.push_back(level);
  }
  return analysis;
}

// The whole scan's chart for a new reader: each level's v up to ten, then
// every fifth; the points small when there are more than 100; the asymptote
// with De (dissociation energy) where the points reach it. A homonuclear
// molecule has no band chart.
TEST(CaseCharts, TheWholeScanLabelsItsLevelsAndMarksTheAsymptote) {
  CaseInput many = parabola();
  many.distance_bohr.clear();
  many.energy_hartree.clear();
  for (int k = 0; k < 120; ++k) {
    const double x = -0.3 + 0.005 * k;
    many.distance_bohr.push_back(1.4 + x);
    many.energy_hartree.push_back(-1.0 + 0.5 * x * x);
  }
  analysis::CaseAnalysis analysis = whole_scan_levels(17);
  auto& found = *analysis.points_curve_levels;
  const auto labels = [](const ChartSpec& chart) {
    std::vector<std::string> shown;
    for (const SegmentSet& set : chart.segment_sets)
      for (const Segment& segment : set.segments)
        if (!segment.label.empty()) shown.push_back(segment.label);
    return shown;
  };
  auto chart = case_charts(many, analysis).whole_scan;
  ASSERT_TRUE(chart);
  EXPECT_EQ(labels(*chart), (std::vector<std::string>{"v = 0", "v = 1", "v = 2", "v = 3", "v = 4", "v = 5", "v = 6",
                                                      "v = 7", "v = 8", "v = 9", "v = 10", "v = 15"}));
  const Series* points = series_named(*chart, "points of the deck");
  ASSERT_NE(points, nullptr);
  EXPECT_LT(points->marker_size, 1.0);
  EXPECT_EQ(parabola().distance_bohr.size(), 7u);
  EXPECT_EQ(series_named(*case_charts(parabola(), analysis).whole_scan, "points of the deck")->marker_size, 1.0);
  for (const Series& series : chart->series) EXPECT_EQ(series.legend.find("asymptote"), std::string::npos);

  found.de_cm = 8000.0;
  chart = case_charts(many, analysis).whole_scan;
  const Series* asymptote = series_named(*chart, "asymptote: De (dissociation energy) 8000.0 cm\u207B\u00B9");
  ASSERT_NE(asymptote, nullptr);
  ASSERT_EQ(asymptote->points.size(), 2u);
  EXPECT_EQ(asymptote->points[0].y, 8000.0);
  EXPECT_EQ(asymptote->points[1].y, 8000.0);

  found.fundamental_band = analysis::BandLines{{2000.0}, {1.0}, {1990.0}, {0.5}};
  EXPECT_TRUE(case_charts(many, analysis).band);
  found.infrared_inactive = true;
  EXPECT_FALSE(case_charts(many, analysis).band);
}

// One levels table a case: the curve through the points', each level not
// trusted saying why not; the polynomial's folded into a details element.
TEST(CasePage, OneLevelsTableWithWhyNotAndThePolynomialsFolded) {
  analysis::CaseAnalysis analysis = whole_scan_levels(2);
  auto& found = *analysis.points_curve_levels;
  found.levels[1].trusted = false;
  found.levels[1].extrapolation_error_cm = 0.5;
  analysis.levels.emplace();
  analysis::VibrationalLevel polynomial;
  polynomial.energy_cm = 200.0;
  polynomial.edge_error_cm = 0.002;
  polynomial.error_budget_cm = 0.3;
  polynomial.fit_miss_cm = 0.25;
  analysis.levels->levels.push_back(polynomial);
  const std::string page = HtmlReport().case_section(parabola(), analysis);
  EXPECT_NE(page.find("<td>no: extrapolation error 0.5 cm\u207B\u00B9 (the curve beyond the points), together 0.5 "
                      "cm\u207B\u00B9, not below 0.01</td>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<td>no: error budget 0.3 cm\u207B\u00B9, above 0.01 cm\u207B\u00B9 (the fit misses the "
                      "points by 0.25 cm\u207B\u00B9)</td>"),
            std::string::npos);
  const std::size_t folded = page.find("<details class=\"polynomial-levels\">");
  ASSERT_NE(folded, std::string::npos);
  EXPECT_LT(page.find("<table class=\"levels interpolated\">"), folded);
  EXPECT_GT(page.find("<table class=\"levels\">"), folded);
  // Without a trusted level of the curve through the points, the polynomial's table stands alone.
  found.levels[0].trusted = false;
  EXPECT_EQ(HtmlReport().case_section(parabola(), analysis).find("<details"), std::string::npos);
}

}  // namespace
}  // namespace brevon::outputs
