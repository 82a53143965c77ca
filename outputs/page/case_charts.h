// The charts of one case, described in the units a reader wants (cm-1 above
// the minimum, angstrom with bohr beside it) from the report's values and the
// analysis. What is drawn comes from there: the fitted curve is the report's
// polynomial evaluated along r, the rest are the case's own numbers
// converted. Notes say what is odd about the data (one point, all energies
// equal, a minimum outside the window).
#pragma once

#include <optional>
#include <vector>

#include "analysis/case_analysis.h"
#include "analysis/case_input.h"
#include "outputs/chart/chart.h"

namespace brevon::outputs {

// The factors of the report's own constants: hartree to cm-1 and bohr to
// angstrom as its printed r_e uses them, so the charts agree with its figures.
double hartree_to_cm(double hartree);
double bohr_to_angstrom(double bohr);

struct CaseCharts {
  ChartSpec curve;      // the points and the fitted curve, the minimum and the levels
  ChartSpec residuals;  // fit minus point, with the band of plus and minus sigma
  // The constants against the degree of the fit, one panel each (omega_e and
  // omega_e x_e; r_e and sigma when the case has no isotopes). Empty when the
  // degree scan has no rows.
  std::vector<ChartSpec> degree_scan;
  // The whole scan with the curve through the points and its levels, and
  // the fundamental band's lines: each when the analysis has them.
  std::optional<ChartSpec> whole_scan;
  std::optional<ChartSpec> band;
};

CaseCharts case_charts(const analysis::CaseInput& input, const analysis::CaseAnalysis& analysis);

// The charts of the curve through the points alone (whole_scan and band),
// for points whose analysis holds only that curve's levels.
CaseCharts points_curve_charts(const analysis::CaseInput& input, const analysis::CaseAnalysis& analysis);

}  // namespace brevon::outputs
