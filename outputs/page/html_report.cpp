/*
 * Builds the HTML of the fit page: one section for each fitted case, one for points that have only
 * a curve through them, and the run's last section. Each section is written into its own
 * HtmlBuilder by small helpers that append a table, a box or a figure in reading order, skipping
 * or explaining what the analysis does not have. The charts are computed once for a section and
 * handed to the helpers, and their presence also decides which levels table leads. The only state
 * kept between calls is the list filled by list_case, which closing turns into the table of cases,
 * so cases have to be listed before the run is closed.
 */
#include "outputs/page/html_report.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "analysis/level_trust.h"
#include "outputs/chart/chart_drawing.h"
#include "outputs/chart/markup_text.h"
#include "outputs/page/case_charts.h"
#include "outputs/page/html_builder.h"
#include "outputs/page/html_page.h"
#include "outputs/page/isotope_text.h"
#include "outputs/page/number_text.h"
#include "textio/fields.h"

namespace brevon::outputs {
namespace {

using analysis::CaseAnalysis;
using analysis::CaseInput;

// Kept as a view, so it is wrapped in std::string wherever it is joined with +, which does not
// take a string and a view together.
constexpr std::string_view kWavenumber = "cm\u207B\u00B9";

// A report field without its leading blanks: "   .01728" shows as ".01728".
std::string printed(std::string field) {
  // A field of blanks alone finds npos, and substr(npos) would throw, so that case returns an
  // empty string.
  const std::size_t first = field.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : field.substr(first);
}

// The number is first laid out as a field of the given width and then loses its padding. With the
// 9 columns the constants table passes, the page shows the same figure as the report's F9 field.
std::string printed_fixed(double value, int width, int decimals) {
  return printed(fixed_field(value, width, decimals, 0));
}

// Both the id of a case's section and the link to it in the closing table come from here. Build
// neither by hand, or the links stop finding their sections.
std::string case_anchor(int case_number) { return "case-" + std::to_string(case_number); }

// The final close ends the tr, since element closes its own cell. Label and value are both
// escaped, so callers pass plain text and no entities.
void row(HtmlBuilder& html, std::string_view label, std::string_view value, std::string_view value_class = {}) {
  html.open("tr").element("th", label).element("td", value, value_class).close();
}

// Only the masses row, at the end, needs the spectroscopic constants, so the table also serves a
// case without isotopes or masses.
void facts_table(HtmlBuilder& html, const CaseInput& input, const CaseAnalysis& analysis) {
  html.open("table", "facts").open("tbody");
  row(html, "Control values",
      "Npts " + std::to_string(input.npts) + ", Norder " + std::to_string(input.norder) + ", Nexpnd " +
          std::to_string(input.nexpnd) + ", Npert " + std::to_string(input.npert));
  row(html, "Initial expansion point", printed_fixed(input.initial_shift_bohr, 10, 6) + " bohr");
  // Nexpnd 0 asks for the expansion point to be moved, and only then does the flag for a minimum
  // not found matter. With Nexpnd 1 the text is that the deck's point is kept, whatever the flag
  // says.
  row(html, "Final expansion point",
      printed_fixed(input.expansion_point_bohr, 10, 6) + " bohr = " +
          fixed_text(bohr_to_angstrom(input.expansion_point_bohr), 6) + " \u00C5" +
          (input.nexpnd == 0 ? (input.stationary_point_not_found ? " (no minimum found: the deck's point kept)"
                                                                 : " (moved to the fitted minimum)")
                             : " (the deck's point, kept)"));
  row(html, "Standard deviation \u03C3",
      printed(exponent_field(input.sigma_hartree, 14, 3, 1)) + " hartree = " +
          significant_text(hartree_to_cm(input.sigma_hartree), 3) + " " + std::string(kWavenumber) +
          " (sum of squares " + printed(exponent_field(input.sum_of_squares, 14, 3, 1)) + ")");
  // The largest residual in size, and where it is.
  std::size_t largest = input.residual_hartree.size();
  // The index equal to the size stands for nothing found yet, so the first residual is taken
  // without a comparison. The strict comparison keeps the earliest of equal sizes: residuals 1e-6,
  // -3e-6 and 3e-6 give index 1, shown as point 2.
  for (std::size_t k = 0; k < input.residual_hartree.size(); ++k)
    if (largest == input.residual_hartree.size() ||
        std::abs(input.residual_hartree[k]) > std::abs(input.residual_hartree[largest]))
      largest = k;
  // With no residuals the index still equals the size and the row is left out. The same index
  // reads distance_bohr, so the two vectors have to run in parallel.
  if (largest < input.residual_hartree.size()) {
    // The sign is kept here although the search went by size, so the reader sees on which side of
    // the point the fit lies.
    const double d = input.residual_hartree[largest];
    row(html, "Largest residual",
        significant_text(d, 3) + " hartree = " + significant_text(hartree_to_cm(d), 3) + " " +
            std::string(kWavenumber) + " at point " + std::to_string(largest + 1) + " (r = " +
            fixed_text(input.distance_bohr[largest], 4) + " bohr)");
  }
  // Without a stable refit the value is empty, and the row is still written with whatever
  // significant_text gives for an empty value. The comparison with the report's curve is added
  // only when the refit carries one.
  const std::optional<double> condition = analysis.stable_fit ? analysis.stable_fit->condition_number : std::nullopt;
  row(html, "Condition number",
      significant_text(condition, 3) + " (the scaled design matrix of the stable refit" +
          (analysis.stable_fit && analysis.stable_fit->max_relative_difference
               ? "; it differs from the report's curve by " +
                     significant_text(analysis.stable_fit->max_relative_difference, 2) + " of its rise"
               : std::string()) +
          ")");
  if (input.constants) {
    const analysis::ReportedConstants& c = *input.constants;
    // Masses of --masses have no isotope label.
    const bool given = c.isotope_a.label.empty() && c.isotope_b.label.empty();
    // The pieces switch together to make one of two sentences: "--masses m1 u and m2 u; reduced
    // mass ..." or "A (m1 u) and B (m2 u); reduced mass ...". The first form needs both labels
    // empty; a single label is enough for the second. Changing one piece means changing its
    // partner, or the brackets no longer pair.
    row(html, given ? "Masses" : "Isotopes",
        (given ? std::string("--masses ") : isotope_text(c.isotope_a.label) + " (") +
            printed_fixed(c.isotope_a.mass_u, 10, 6) + (given ? " u and " : " u) and ") +
            (given ? std::string() : isotope_text(c.isotope_b.label) + " (") +
            printed_fixed(c.isotope_b.mass_u, 10, 6) + (given ? " u" : " u)") + "; reduced mass " +
            full_text(c.reduced_mass_u) + " u");
  }
  html.close().close();
}

// An empty list gets a sentence of its own, so that a case without warnings can be told from one
// whose warnings were not shown.
void warnings_box(HtmlBuilder& html, const std::vector<std::string>& warnings) {
  if (warnings.empty()) {
    html.element("p", "No warnings: nothing in this case's checks calls for care.", "no-warnings");
    return;
  }
  // The sign is an entity and has to go through markup, because text would escape its ampersand.
  // The count goes through text. The h3 is closed before the ul opens, so the list sits beside the
  // heading inside the div.
  html.open("div", "warnings").open("h3").markup("&#9888; ")
      .text(std::to_string(warnings.size()) + (warnings.size() == 1 ? " warning" : " warnings"))
      .close()
      .open("ul");
  for (const std::string& warning : warnings) html.element("li", warning);
  html.close().close();
}

// The SVG is passed through unescaped while the caption is escaped, so a caption must hold
// characters and not entities.
void figure(HtmlBuilder& html, const ChartSpec& chart, std::string_view caption) {
  html.open("figure", "chart").markup(chart_svg(chart)).element("figcaption", caption).close();
}

void charts(HtmlBuilder& html, const CaseCharts& case_charts) {
  figure(html, case_charts.curve,
         "The deck's points and the report's fitted polynomial, solid over the points' window and dashed a little "
         "beyond it, with the minimum marked and the vibrational levels between their turning points (faint where "
         "the window cannot hold them); energies above the fitted minimum, r in \u00E5ngstr\u00F6m (bohr on the top "
         "axis; hover over a point or a level for its values).");
  figure(html, case_charts.residuals,
         "Residuals of the report's fit (fit minus point) against r, with the band of \u00B1\u03C3 (the report's "
         "standard deviation).");
  // Returning before the figure is opened keeps an empty frame with a caption off the page when
  // the scan has no rows.
  if (case_charts.degree_scan.empty()) return;
  // All the panels share one figure and one caption. The inner div holds only the panels.
  html.open("figure", "chart pair").open("div", "pair");
  for (const ChartSpec& panel : case_charts.degree_scan) html.markup(chart_svg(panel));
  // This close ends the div, which makes the caption a child of the figure itself; the close after
  // it ends the figure.
  html.close().element("figcaption",
                       "The constants of the stable refit of each degree, moved to its minimum (the degree scan), "
                       "each with its standard error as a bar; the dashed line marks the deck's degree, and the "
                       "diamond the report's value with its standard error.")
      .close();
}

// "2173.150 ± 0.028": the value to the last digit of the uncertainty's two
// significant ones.
std::string recommended_text(const analysis::RecommendedValue* r) {
  // A value without an uncertainty also reads n/a, because the number of decimals below is derived
  // from the uncertainty.
  if (!r || !r->value || !r->uncertainty) return "n/a";
  // An uncertainty below the double's own digits: the value as it is.
  if (!(*r->uncertainty > 1e-15 * std::fabs(*r->value))) {
    // Zero and NaN uncertainties come here too, since the test is a negated comparison. They must
    // not reach the logarithm: log10(0) is minus infinity, and converting that to int is
    // undefined. For a value of 2000 the limit is 2e-12.
    return full_text(r->value) + " \u00B1 " + significant_text(r->uncertainty);
  }
  // For 0.028 the logarithm is about -1.55, its floor -2, and so 3 decimals: 2173.150. For 40 the
  // floor is 1 and no decimals remain. For 400 the result would be -1, which max raises to 0, so
  // the value is never rounded to tens.
  const int decimals = std::max(0, 1 - int(std::floor(std::log10(*r->uncertainty))));
  return fixed_text(*r->value, decimals) + " \u00B1 " + significant_text(r->uncertainty);
}

// Degrees 4, 5 and 6 read "4, 5, 6". No recommendation, or one without degrees, gives an empty
// cell.
std::string degrees_text(const analysis::RecommendedValue* r) {
  if (!r || r->degrees.empty()) return "";
  std::string text;
  for (int degree : r->degrees) text += (text.empty() ? "" : ", ") + std::to_string(degree);
  return text;
}

// Writes two cells even for a null pointer, so the Recommended and Norder columns stay under their
// headings.
void recommended_cells(HtmlBuilder& html, const analysis::RecommendedValue* r) {
  html.element("td", recommended_text(r), r && r->value ? "number" : "missing");
  html.element("td", degrees_text(r), "number");
}

void constants_table(HtmlBuilder& html, const CaseInput& input, const CaseAnalysis& analysis) {
  // The report's constants decide whether there is a table at all. The standard errors and the
  // recommended values are optional on their own, and their absence only changes cells.
  if (!input.constants) return;
  // Both pointers look into the analysis passed in and own nothing; null means that part was not
  // computed.
  const analysis::ConstantsWithErrors* e = analysis.constants ? &*analysis.constants : nullptr;
  const analysis::RecommendedConstants* k = analysis.recommended ? &*analysis.recommended : nullptr;
  html.element("h3", "Spectroscopic constants (second-order perturbation theory)");
  html.open("table", "constants").open("thead").open("tr");
  for (std::string_view heading : {"Constant", "Report", "Full value", "Standard error", "Recommended", "Norder", "Unit"})
    html.element("th", heading);
  html.close().close().open("tbody");
  // Leaves the tr open: its two closes end the em and the th. Each loop below closes the row after
  // the unit cell, so a new column goes before that last close.
  const auto name_cell = [&html](const ConstantInfo& info) {
    html.open("tr").open("th").text(info.name).text(" ").open("em").text(info.symbol).close().close();
  };
  // The constants the report prints, in its order, then those it does not.
  for (const ConstantInfo& info : kConstants) {
    // A negative number of decimals marks a constant the report does not print. This loop and the
    // next test opposite sides of zero, so no constant appears in both.
    if (info.printed_decimals < 0) continue;
    const double reported = input.constants->values[info.id];
    const analysis::Estimate* estimate = e ? &(*e)[info.id] : nullptr;
    name_cell(info);
    html.element("td", printed_fixed(reported, 9, info.printed_decimals), "printed");
    // Without estimates the report's own double stands in as the full value, and the standard
    // error is passed on as empty. The row keeps its seven cells either way.
    html.element("td", full_text(estimate ? estimate->value : std::optional<double>(reported)), "number");
    html.element("td", significant_text(estimate ? estimate->standard_error : std::nullopt), "number");
    recommended_cells(html, k ? &(*k)[info.id] : nullptr);
    html.element("td", info.unit).close();
  }
  for (const ConstantInfo& info : kConstants) {
    // A constant the report does not print has no value but the estimate's, so without estimates
    // the row is dropped instead of being filled from the report.
    if (info.printed_decimals >= 0 || !e) continue;
    name_cell(info);
    html.element("td", "not printed", "missing").element("td", full_text((*e)[info.id].value), "number");
    html.element("td", significant_text((*e)[info.id].standard_error), "number");
    recommended_cells(html, k ? &(*k)[info.id] : nullptr);
    html.element("td", info.unit).close();
  }
  html.close().close();
  html.element("p",
               "Report: the figure as the report prints it (its F9 field). Full value: the same double before "
               "rounding. Standard error: propagated from the stable refit's covariance. Recommended: the value "
               "of the degree the Akaike criterion (AICc) prefers, with an uncertainty that covers its standard "
               "error and the spread over the degrees that fit as well (Norder: those degrees).",
               "lead");
}

void dunham_table(HtmlBuilder& html, const CaseAnalysis& analysis) {
  if (!analysis.dunham) return;
  const analysis::DunhamConstants& d = *analysis.dunham;
  // The value member is a reference into the analysis, which outlives this table, so nothing is
  // copied. The order here is the order on the page.
  const struct {
    std::string_view name, meaning;
    const std::optional<double>& value;
  } rows[] = {
      {"Y00", "the zero-point correction term: G(0) = Y00 + Y10/2 + Y20/4 + \u2026", d.y00},
      {"Y10", "\u2248 \u03C9e", d.y10},
      {"Y20", "\u2248 \u2212\u03C9exe", d.y20},
      {"Y30", "\u2248 \u03C9eye", d.y30},
      {"Y01", "\u2248 Be", d.y01},
      {"Y11", "\u2248 \u2212\u03B1e", d.y11},
      {"Y21", "\u2248 \u03B3e", d.y21},
      {"Y02", "\u2248 \u2212De (centrifugal distortion)", d.y02},
      {"Y12", "\u2248 \u2212\u03B2e", d.y12},
      {"G(1) \u2212 G(0)", "the fundamental from the Dunham series", d.fundamental_cm},
      {"\u03C9e \u2212 2\u03C9exe", "the fundamental to second order", d.second_order_fundamental_cm},
  };
  html.element("h3", "Dunham constants (cm\u207B\u00B9)");
  html.open("table", "dunham").open("thead").open("tr");
  for (std::string_view heading : {"Constant", "Value", "Meaning"}) html.element("th", heading);
  html.close().close().open("tbody");
  for (const auto& r : rows) {
    html.open("tr").element("th", r.name);
    // A constant the fit could not give keeps its row, with the reason in place of the number, so
    // the table has the same rows for each case that has one.
    if (r.value) {
      html.element("td", full_text(r.value), "number");
    } else {
      html.element("td", "n/a (the degree is too low)", "missing");
    }
    html.element("td", r.meaning).close();
  }
  html.close().close();
}

// The row of level i opened, and its cells from v to the edge error: the
// columns the levels of either curve, the fitted polynomial's or the one
// through the points, share.
template <typename Level>
void level_row_cells(HtmlBuilder& html, const std::vector<Level>& levels, std::size_t i,
                     const std::optional<double>& edge_error_cm) {
  // Leaves the tr open so that the caller can add its own last cells and close it. The edge error
  // is a parameter because the two level types keep it under different names.
  const Level& level = levels[i];
  html.open("tr", level.trusted ? "" : "untrusted").element("td", std::to_string(level.v), "number");
  html.element("td", fixed_text(level.energy_cm, 4), "number");
  // The spacing is taken to the next entry of the vector, so it equals G(v + 1) - G(v) only while
  // the levels are in order of v without gaps. Energies of 1000, 3000 and 5000 give 2000, 2000 and
  // an empty cell, which holds the column for the last level.
  if (i + 1 < levels.size()) {
    html.element("td", fixed_text(levels[i + 1].energy_cm - level.energy_cm, 4), "number");
  } else {
    html.element("td", "", "missing");
  }
  html.element("td", fixed_text(level.bv_cm, 6), "number");
  html.element("td", significant_text(level.dv_cm, 4), "number");
  // The turning points are stored in bohr and shown in angstrom with the charts' factor: 1.27 and
  // 1.55 bohr become "0.6721 to 0.8202".
  html.element("td", fixed_text(bohr_to_angstrom(level.inner_turning_point_bohr), 4) + " to " +
                         fixed_text(bohr_to_angstrom(level.outer_turning_point_bohr), 4),
               "number");
  // The polynomial's levels pass a plain double, which is always present here; n/a can arise only
  // for levels of the curve through the points.
  if (edge_error_cm) {
    html.element("td", significant_text(*edge_error_cm, 2), "number");
  } else {
    html.element("td", "n/a", "missing");
  }
}

std::string cm_cell(double cm) { return significant_text(cm, 2) + " " + std::string(kWavenumber); }

// Why a level of the fitted polynomial is not trusted: the first of its
// rules it breaks, with the number that broke it.
std::string why_not(const analysis::VibrationalLevel& level) {
  // The trusted flag is decided elsewhere and only explained here, so the tests below have to
  // follow the same rules and limits as the code that sets it.
  if (level.trusted) return "yes";
  // Written as a negated comparison so that a NaN error, or one exactly at the limit, counts as
  // breaking the rule.
  if (!(level.edge_error_cm < analysis::kTrustedEdgeErrorCm)) {
    return "no: the curve beyond the window moves it by " + cm_cell(level.edge_error_cm) + " (edge error)";
  }
  if (!level.error_budget_cm) return "no: no point where it lives, or no such level at a higher degree";
  // The allowance is a function of the level's energy, so the text prints the limit of this level
  // instead of a fixed number.
  const double allowed = analysis::trusted_error_budget_cm(level.energy_cm);
  if (!(*level.error_budget_cm < allowed)) {
    std::string why = "no: error budget " + cm_cell(*level.error_budget_cm) + ", above " + cm_cell(allowed);
    // The bracket is opened by whichever cause comes first and closed once. A fit miss alone gives
    // "(the fit misses the points by 0.25 cm⁻¹)"; with a degree move as well, a comma joins the
    // two; with neither there is no bracket.
    if (level.fit_miss_cm) why += " (the fit misses the points by " + cm_cell(*level.fit_miss_cm);
    if (level.degree_move_cm) why += std::string(level.fit_miss_cm ? ", " : " (") + "the higher degrees move it by " + cm_cell(*level.degree_move_cm);
    if (level.fit_miss_cm || level.degree_move_cm) why += ")";
    return why;
  }
  // Reached only when the rules above hold, so the Bv error is named by elimination and not
  // compared with its limit here. An error of 0.003 on a Bv of 60 is shown as the ratio 5e-05.
  if (level.bv_error_cm) {
    return "no: Bv uncertain by " + significant_text(*level.bv_error_cm / level.bv_cm, 2) + " of Bv, above 1e−5";
  }
  return "no";
}

// The same for a level of the curve through the points.
std::string why_not(const analysis::PointsCurveLevel& level) {
  if (level.trusted) return "yes";
  // Tested first because the sum below needs this error; without it there is nothing to add or
  // compare.
  if (!level.interpolation_error_cm) return "no: no second curve to compare (fewer than 9 points there)";
  // A missing extrapolation error counts as zero, so the interpolation error alone then decides.
  const double beyond = level.extrapolation_error_cm.value_or(0.0);
  const double sum = beyond + *level.interpolation_error_cm;
  if (!(sum < analysis::kTrustedEdgeErrorCm)) {
    // The larger part is named as the cause, and a tie goes to the extrapolation. Errors of 0.006
    // and 0.006 are each below 0.01, yet their sum of 0.012 is not, which is why the text gives
    // the sum as well.
    const bool outside = beyond >= *level.interpolation_error_cm;
    // The limit is written out in this text while the test uses kTrustedEdgeErrorCm, so the two
    // have to be changed together.
    return "no: " + std::string(outside ? "extrapolation error " : "interpolation error ") +
           cm_cell(outside ? beyond : *level.interpolation_error_cm) +
           (outside ? " (the curve beyond the points)" : " (another order of the curve and the energies' rounding)") +
           ", together " + cm_cell(sum) + ", not below 0.01";
  }
  if (level.bv_error_cm) {
    return "no: Bv uncertain by " + significant_text(*level.bv_error_cm / level.bv_cm, 2) + " of Bv, above 1e−5";
  }
  return "no";
}

void levels_table(HtmlBuilder& html, const CaseAnalysis& analysis, bool folded) {
  // Leaves before the heading and before the details element is opened, so a case without levels
  // adds nothing to the page.
  if (!analysis.levels || analysis.levels->levels.empty()) return;
  const analysis::VibrationalLevels& levels = *analysis.levels;
  // Beside the curve through the points' table, this one is folded away: one levels table a scan.
  if (folded) {
    // The details element stays open around the paragraph, the table and the summary line, and is
    // closed at the end of the function under the same condition.
    html.open("details", "polynomial-levels").element("summary", "The fitted polynomial's levels over the window (J = 0)");
  } else {
    html.element("h3", "Vibrational levels (J = 0)");
  }
  html.element("p",
               "G above the fitted minimum; \u0394G = G(v + 1) \u2212 G(v). A level is trusted when the curve's "
               "continuation beyond the points' window moves it by less than 0.01 cm\u207B\u00B9 (the edge error), "
               "the fit follows the points where it lives, and its Bv's error stays within 1e\u22125 of Bv; Trusted "
               "says which bound a level breaks.",
               "lead");
  html.open("table", "levels").open("thead").open("tr");
  for (std::string_view heading : {"v", "G (cm\u207B\u00B9)", "\u0394G (cm\u207B\u00B9)", "Bv (cm\u207B\u00B9)",
                                   "Dv (cm\u207B\u00B9)", "Turning points (\u00C5)", "Edge error (cm\u207B\u00B9)",
                                   "Trusted"})
    html.element("th", heading);
  html.close().close().open("tbody");
  for (std::size_t i = 0; i < levels.levels.size(); ++i) {
    const analysis::VibrationalLevel& level = levels.levels[i];
    level_row_cells(html, levels.levels, i, level.edge_error_cm);
    // This close ends the row that level_row_cells left open.
    html.element("td", why_not(level)).close();
  }
  html.close().close();
  // The units are part of the present value only; a missing one carries its reason instead, and
  // the three summaries are still all listed.
  const auto summary = [&](std::string_view name, const std::optional<double>& value) {
    return std::string(name) + (value ? " " + fixed_text(*value, 4) + " cm\u207B\u00B9" : " not given (no trusted level)");
  };
  html.element("p", summary("Zero-point energy", levels.zero_point_energy_cm) + "; " +
                        summary("fundamental G(1) \u2212 G(0)", levels.fundamental_cm) + "; " +
                        summary("B0", levels.b0_cm) + ".",
               "lead");
  if (folded) html.close();
}

// The levels of the curve through the points, with the whole scan's chart,
// both error estimates, the summaries and the band's stick chart.
void points_curve_levels_section(HtmlBuilder& html, const CaseAnalysis& analysis, const CaseCharts& case_charts) {
  // The analysis is dereferenced just below without a test of its own: a whole_scan chart is drawn
  // only from those levels, so its presence stands for theirs.
  if (!case_charts.whole_scan) return;
  const analysis::PointsCurveLevels& found = *analysis.points_curve_levels;
  html.element("h3", "Every level of the scan (the curve through the points)");
  html.element("p",
               "From a " + found.method +
                   ". G above that curve's minimum; a level is trusted when its interpolation error (another "
                   "order of the curve, and the rounding of the energies) and its extrapolation error (a second "
                   "continuation beyond the points) together stay below 0.01 cm\u207B\u00B9; the edge error is the bound of the points alone (the curve held flat "
                   "beyond them against hard walls there). The JSON has each level's centrifugal constants (Bv to "
                   "Mv) and its rotational terms E(v, J), from its centrifugal series where that holds, each with "
                   "its own trust.",
               "lead");
  figure(html, *case_charts.whole_scan,
         "The whole scan: the deck's points, the curve through them, and its levels between their turning "
         "points (trusted solid, the others faint); energies above the curve's minimum, r in "
         "\u00E5ngstr\u00F6m (bohr on the top axis).");
  html.open("table", "levels interpolated").open("thead").open("tr");
  for (std::string_view heading : {"v", "G (cm\u207B\u00B9)", "\u0394G (cm\u207B\u00B9)", "Bv (cm\u207B\u00B9)",
                                   "Dv (cm\u207B\u00B9)", "Turning points (\u00C5)", "Edge error (cm\u207B\u00B9)",
                                   "Interpolation error (cm\u207B\u00B9)", "Extrapolation error (cm\u207B\u00B9)",
                                   "Trusted"})
    html.element("th", heading);
  html.close().close().open("tbody");
  for (std::size_t i = 0; i < found.levels.size(); ++i) {
    const analysis::PointsCurveLevel& level = found.levels[i];
    level_row_cells(html, found.levels, i, level.points_edge_error_cm);
    // The order of this list has to match the two headings, interpolation before extrapolation. A
    // missing error still writes a cell, so Trusted stays in the last column.
    for (const auto& error : {level.interpolation_error_cm, level.extrapolation_error_cm}) {
      if (error) {
        html.element("td", significant_text(*error, 2), "number");
      } else {
        html.element("td", "n/a", "missing");
      }
    }
    html.element("td", why_not(level)).close();
  }
  html.close().close();
  const auto summary = [&](std::string_view name, const std::optional<double>& value) {
    return std::string(name) + (value ? " " + fixed_text(*value, 4) + " cm\u207B\u00B9" : " not given");
  };
  html.element("p", summary("Zero-point energy", found.zero_point_energy_cm) + "; " +
                        summary("fundamental G(1) \u2212 G(0)", found.fundamental_cm) + "; " +
                        summary("B0", found.b0_cm) + "; " +
                        summary("well depth to the dissociation limit", found.well_depth_cm) + "; " +
                        summary("De (dissociation energy)", found.de_cm) + "; " + summary("D0", found.d0_cm) + ".",
               "lead");
  // Most of this section is written whatever was found, but the quasibound heading and table
  // appear only when there is at least one such level.
  if (!found.quasibound.empty()) {
    html.element("h4", "Quasibound levels (above the asymptote, behind the centrifugal barrier)");
    html.open("table", "quasibound").open("thead").open("tr");
    for (std::string_view heading : {"v", "J", "E (cm\u207B\u00B9)", "Error (cm\u207B\u00B9)", "Width (cm\u207B\u00B9)",
                                     "Lifetime (s)", "Barrier (cm\u207B\u00B9)"})
      html.element("th", heading);
    html.close().close().open("tbody");
    for (const analysis::QuasiboundLevel& level : found.quasibound) {
      html.open("tr").element("td", std::to_string(level.v), "number").element("td", std::to_string(level.j), "number");
      html.element("td", fixed_text(level.energy_cm, 4), "number");
      html.element("td", significant_text(level.energy_error_cm, 2), "number");
      html.element("td", significant_text(level.width_cm, 3), "number");
      html.element("td", significant_text(level.lifetime_s, 3), "number");
      html.element("td", fixed_text(level.barrier_cm, 2), "number").close();
    }
    html.close().close();
  }
  // The lines of the band may have been computed even though the molecule does not show them. In
  // that case the band chart is absent, and this paragraph tells the reader why.
  if (found.infrared_inactive && found.fundamental_band) {
    html.element("p",
                 "The molecule is homonuclear: it has no infrared band (its fundamental is infrared-inactive, "
                 "Raman only) and no pure rotational spectrum in the infrared or microwave, so none is drawn; the "
                 "JSON gives where the levels put the R and P lines.",
                 "lead");
  }
  if (case_charts.band) {
    figure(html, *case_charts.band,
           std::string("The fundamental band v = 1 \u2190 0: its R and P lines from the rotational terms E(v, J) "
                       "of the radial equation, with relative strengths from the H\u00F6nl\u2013London factors "
                       "and a Boltzmann population at " + significant_text(found.reach.temperature_k, 6) +
                       " K (no transition moment is known)."));
  }
}

// The decimals of a constant in the degree scan's table.
int scan_decimals(Constant id) {
  // A constant added to kDegreeScanShown without a case here is shown with one decimal.
  switch (id) {
    case Constant::re: return 6;
    case Constant::omega_e: return 3;
    case Constant::omega_e_x_e: return 4;
    case Constant::alpha_e: return 6;
    default: return 1;
  }
}

// norder is the deck's degree and serves only to mark its row; if the scan has no such degree, no
// row is marked.
void degree_scan_table(HtmlBuilder& html, const CaseAnalysis& analysis, int norder) {
  if (analysis.degree_scan.empty()) return;
  html.element("h3", "Degree scan");
  html.element("p",
               "The stable refit of each degree, moved to its minimum, each value \u00B1 its standard error "
               "propagated from that degree's covariance; the deck's degree in bold.",
               "lead");
  html.open("table", "degree-scan").open("thead").open("tr");
  html.element("th", "Norder").element("th", "\u03C3 (cm\u207B\u00B9)");
  // The headings and the cells of each row loop over the same kDegreeScanShown, which keeps the
  // columns and their values together when that list changes.
  for (Constant id : analysis::kDegreeScanShown) {
    const ConstantInfo& info = constant_info(id);
    html.element("th", std::string(info.symbol) + " (" + std::string(info.unit) + ")");
  }
  html.close().close().open("tbody");
  // A missing value hides its error too, while a value without an error is shown alone.
  const auto cell = [&](std::optional<double> value, std::optional<double> error, int decimals) {
    if (!value) {
      html.element("td", "n/a", "missing");
      return;
    }
    // The error in small print under the value, so that the columns stay
    // narrow (a case's table holds some sixty).
    html.open("td", "number").text(fixed_text(*value, decimals));
    if (error) html.element("small", " \u00B1 " + significant_text(error));
    html.close();
  };
  for (const analysis::DegreeScanRow& r : analysis.degree_scan) {
    html.open("tr", r.norder == norder ? "deck" : "").element("td", std::to_string(r.norder), "number");
    // Converted only when present. The explicit optional gives both branches one type, since a
    // double and nullopt have none in common.
    html.element("td", significant_text(r.sigma_hartree ? std::optional<double>(hartree_to_cm(*r.sigma_hartree))
                                                        : std::nullopt,
                                        3),
                 "number");
    for (Constant id : analysis::kDegreeScanShown) cell(r.values[id], r.standard_error[id], scan_decimals(id));
    html.close();
  }
  html.close().close();
}

}  // namespace

// Ends inside the open main element, so the sections go after it and closing() has to come last.
std::string HtmlReport::opening() const { return page_opening("brevon 1.0"); }

// Copies the number, the trimmed title and the count of warnings, so the case itself need not
// outlive the call. The table at the end shows the cases in the order of these calls; case_section
// does not add to it.
void HtmlReport::list_case(const CaseInput& input, const CaseAnalysis& analysis) {
  listed_.push_back({input.case_number, std::string(trim_trailing_blanks(input.title)), analysis.warnings.size()});
}

std::string HtmlReport::case_section(const CaseInput& input, const CaseAnalysis& analysis) const {
  const std::string title(trim_trailing_blanks(input.title));
  HtmlBuilder html(64 * 1024);
  html.open("section", "case", case_anchor(input.case_number));
  html.open("h2").text("Case " + std::to_string(input.case_number) + ": ").text(title).close();
  facts_table(html, input, analysis);
  warnings_box(html, analysis.warnings);
  // Drawn once and shared by the sections below, so the charts and the choice of the levels table
  // rest on the same result.
  const CaseCharts drawn = case_charts(input, analysis);
  charts(html, drawn);
  constants_table(html, input, analysis);
  points_curve_levels_section(html, analysis, drawn);
  // The polynomial's table is folded only when the whole scan is drawn. Without a trusted level of
  // the curve through the points there is no such chart, and this table then stands open on its
  // own.
  levels_table(html, analysis, drawn.whole_scan.has_value());
  dunham_table(html, analysis);
  degree_scan_table(html, analysis, input.norder);
  return html.finish();
}

std::string HtmlReport::points_curve_section(std::string_view anchor, std::string_view heading,
                                             const std::vector<std::pair<std::string, std::string>>& facts,
                                             const std::vector<std::string>& warnings, const CaseInput& points,
                                             const CaseAnalysis& curve) const {
  // The size is only reserved ahead to spare reallocations; a longer section still fits.
  HtmlBuilder html(64 * 1024);
  html.open("section", "case scan", anchor);
  html.open("h2").text(heading).close();
  html.open("table", "facts").open("tbody");
  for (const auto& [label, value] : facts) row(html, label, value);
  html.close().close();
  warnings_box(html, warnings);
  // Asks for the charts of the curve through the points alone, since there is no fitted polynomial
  // here to draw or to take residuals from.
  const CaseCharts drawn = points_curve_charts(points, curve);
  if (drawn.whole_scan) {
    points_curve_levels_section(html, curve, drawn);
  } else if (curve.points_curve_levels) {
    // The sentence points to the warnings above, so the warnings box has to be written before it.
    // When no such curve was analysed at all, nothing is said here.
    html.element("p", "No level of the curve through the points is trusted: the warnings above say why.", "lead");
  }
  return html.finish();
}

// Reads the list that list_case filled and changes nothing. A failed run gets the same table of
// cases as a normal one.
std::string HtmlReport::closing(const RunSummary& ending) const {
  HtmlBuilder html;
  html.open("section", ending.normal ? "run-end" : "run-end error", "run-end");
  if (ending.normal) {
    html.element("h2", "The run ended normally");
    html.element("p", std::to_string(ending.cases_completed) +
                          (ending.cases_completed == 1 ? " case" : " cases") + " completed; exit status " +
                          std::to_string(ending.exit_status) + ".");
  } else {
    // A case number above zero means the run stopped inside that case; zero means it had not begun
    // one.
    const std::string where = ending.case_in_progress > 0 ? "in case " + std::to_string(ending.case_in_progress)
                                                          : "before its first case";
    html.open("h2").markup("&#9888; ").text("The run ended with an error " + where).close();
    html.open("p").text("The report that ended it: ").open("strong", "printed").text(ending.error.value_or("unknown")).close().text(".")
        .close();
    html.element("p", std::to_string(ending.cases_completed) +
                          (ending.cases_completed == 1 ? " case was" : " cases were") +
                          " completed before it and stand above; exit status " + std::to_string(ending.exit_status) +
                          ".");
  }
  // A run that listed no case has no table, so its last section is only the message.
  if (!listed_.empty()) {
    html.open("table", "cases").open("thead").open("tr");
    for (std::string_view heading : {"Case", "Title", "Warnings"}) html.element("th", heading);
    html.close().close().open("tbody");
    for (const Listed& listed : listed_) {
      // The cell stays open after the link because link closes only its own element; the first
      // close on the next line ends the cell, and the last one ends the row.
      html.open("tr").open("td", "number").link(case_anchor(listed.case_number), std::to_string(listed.case_number));
      html.close().element("td", listed.title).element("td", std::to_string(listed.warnings), "number").close();
    }
    html.close().close();
  }
  // finish() has to run first: it closes the section still open, and page_closing() then ends main
  // and the document around it.
  return html.finish() + page_closing();
}

}  // namespace brevon::outputs
