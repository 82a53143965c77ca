#include "outputs/page/case_charts.h"

#include <gtest/gtest.h>

#include <string>

#include "outputs/page/test_cases.h"

namespace brevon::outputs {
namespace {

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

}  // namespace
}  // namespace brevon::outputs
