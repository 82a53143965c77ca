// What a careful user checks before trusting a case's constants: a refit by a
// stable factorisation with standard errors and the conditioning, the
// constants with error bars, the constants against the degree of the fit and
// Dunham's higher constants, with warnings in plain sentences.
//
// analyse_case is a pure function: a case in, an analysis out. It keeps no
// state, reads and writes nothing, and never throws for any input. A value
// that does not exist (a degree too low, too few points) or comes out
// non-finite is an empty optional, and every empty optional that a user
// would look for has a warning sentence saying why.
//
// Units: distances in bohr unless a name says angstrom, energies in hartree,
// coefficients in hartree/bohr^k, spectroscopic constants in the units their
// names give (cm-1, MHz, kHz).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_records.h"
#include "analysis/case_input.h"
#include "analysis/points_curve_levels.h"
#include "analysis/levels.h"

namespace brevon::analysis {

struct CaseAnalysis {
  std::optional<StableFit> stable_fit;  // empty when the design matrix is rank deficient
  std::optional<double> minimum_bohr;   // the stable fit's minimum, as a distance
  std::vector<DegreeScanRow> degree_scan;  // Norder 2 .. min(Npts - 2, 13)
  std::optional<ConstantsWithErrors> constants;  // exactly when Npert is 0
  std::optional<DunhamConstants> dunham;         // exactly when Npert is 0
  std::optional<RecommendedConstants> recommended;  // exactly when Npert is 0
  // The J = 0 levels of the stable refit (of the report's curve when there
  // is none), exactly when Npert is 0; their warnings are in `warnings`.
  std::optional<VibrationalLevels> levels;
  // Every bound level of the curve through the points, with rotational
  // terms and band, when the molecule's masses are known (Npert 0); its
  // warnings are in `warnings`.
  std::optional<PointsCurveLevels> points_curve_levels;
  std::vector<std::string> warnings;             // whole sentences, in the order found
};

// What the command line asks of the analysis.
struct AnalysisOptions {
  std::optional<int> jmax;  // the highest J of the rotational terms; empty: auto (points_curve_levels.h)
  double temperature_k = kBandTemperatureKelvin;  // of the band's strengths and the auto jmax
  std::optional<double> asymptote_hartree;  // the curve's dissociation limit, when the user gives it
};

// brevon-deck's whole-scan case: every point of a scan in one case, its
// title ending in ", whole scan", its expansion point held (Nexpnd not 0)
// and no isotopes asked of the report (Npert not 0). A polynomial carried
// over a whole curve is not the molecule's: such a case has the levels of
// the curve through the points only (with masses), no constants,
// recommended values, Dunham constants or polynomial levels, which come
// from its window's case.
inline constexpr std::string_view kWholeScanTitleEnd = ", whole scan";
bool is_whole_scan_case(const CaseInput& input);

CaseAnalysis analyse_case(const CaseInput& input, const AnalysisOptions& options = {});

// Every bound level of the curve through these points (bohr, hartree, any
// order and any count) for the molecule whose atoms `molecule` names (its
// reduced mass; both atoms the same isotope: homonuclear), as analyse_case
// gives a case's points_curve_levels; its warnings, the homonuclear band's
// among them, are the result's. Pure, as analyse_case.
PointsCurveLevels levels_of_points(std::vector<double> distance_bohr, std::vector<double> energy_hartree,
                                   const ReportedConstants& molecule, const AnalysisOptions& options = {});

}  // namespace brevon::analysis
