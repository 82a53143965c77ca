#include "analysis/case_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "analysis/degree_scan.h"
#include "analysis/given_masses.h"
#include "analysis/level_trust.h"
#include "analysis/levels.h"
#include "analysis/perturbation.h"
#include "analysis/polynomial.h"
#include "analysis/residual_waves.h"
#include "analysis/stable_fit.h"
#include "spectro/constants.h"

namespace brevon::analysis {
namespace {

// A curve V(r) = De (1 - exp(-a (r - re)))^2 - De + quartic (r - re)^4 on
// evenly spaced points, and a case as the report would hand it over: the
// report's fit about its final point and its constants.
struct Curve {
  double depth = 0.41, range = 1.21, re = 2.132;  // hartree, 1/bohr, bohr (CO-like)
  double quartic = 0.0;                           // hartree/bohr^4 added to the Morse curve
  double first = 1.9, spacing = 0.02;             // bohr
  int points = 31;
  int norder = 8, nexpnd = 0, npert = 0;
  double shift = 2.14;
  double mass_a = 12.0, mass_b = 15.99491463;
  std::vector<double> noise;  // added to the energy of each point, when given

  double energy(double r) const {
    const double decay = 1.0 - std::exp(-range * (r - re));
    const double y = r - re;
    return depth * decay * decay - depth + quartic * y * y * y * y;
  }
};

CaseInput reported_case(const Curve& curve) {
  CaseInput in;
  in.case_number = 1;
  in.title = std::string("Test curve").append(70, ' ');
  in.npts = curve.points;
  in.norder = curve.norder;
  in.nexpnd = curve.nexpnd;
  in.npert = curve.npert;
  in.initial_shift_bohr = curve.shift;
  for (int k = 0; k < curve.points; ++k) {
    in.distance_bohr.push_back(curve.first + curve.spacing * k);
    in.energy_hartree.push_back(curve.energy(in.distance_bohr.back()) +
                                (curve.noise.empty() ? 0.0 : curve.noise[std::size_t(k)]));
  }
  // The report's fit, moved to its minimum when Nexpnd is 0.
  auto fit_about = [&](double point) {
    std::vector<double> x;
    for (double r : in.distance_bohr) x.push_back(r - point);
    const auto fit = fit_polynomial(x, in.energy_hartree, curve.norder);
    EXPECT_TRUE(fit) << "a test curve the report could fit";
    if (!fit) return std::vector<double>(std::size_t(curve.norder) + 1, 0.0);
    return std::vector<double>(fit->coefficients.data(), fit->coefficients.data() + fit->coefficients.size());
  };
  in.expansion_point_bohr = curve.shift;
  in.coefficients = fit_about(curve.shift);
  if (curve.nexpnd == 0) {
    const double move = *find_minimum(in.coefficients);
    in.expansion_point_bohr = curve.shift + move;
    in.coefficients = shifted(in.coefficients, move);
  }
  for (int k = 0; k < curve.points; ++k) {
    const double fitted = evaluate(in.coefficients, in.distance_bohr[std::size_t(k)] - in.expansion_point_bohr);
    in.fitted_hartree.push_back(fitted);
    in.residual_hartree.push_back(fitted - in.energy_hartree[std::size_t(k)]);
    in.sum_of_squares += in.residual_hartree.back() * in.residual_hartree.back();
  }
  in.sigma_hartree = std::sqrt(in.sum_of_squares / curve.points);
  if (curve.npert == 0) {
    std::vector<double> c = in.coefficients;
    c.resize(std::max<std::size_t>(c.size(), 5), 0.0);
    const SpectroscopicConstants report = spectroscopic_constants(
        {c[0], c[2], c[3], c[4], in.expansion_point_bohr, in.energy_hartree.front(), in.energy_hartree.back()},
        curve.mass_a, curve.mass_b);
    in.constants = report;
    in.constants->isotope_a = {12, curve.mass_a, "^12C  "};
    in.constants->isotope_b = {16, curve.mass_b, "^16O  "};
  }
  return in;
}

std::string joined(const std::vector<std::string>& warnings) {
  std::string text;
  for (const auto& w : warnings) text += w + "\n";
  return text;
}

// The Morse curve's own constants: the perturbation formulas on its exact
// Taylor coefficients De a^2, -De a^3, 7/12 De a^4 about re.
ConstantSet<double> morse_constants(const Curve& m) {
  const double a2 = m.range * m.range;
  return perturbation_constants(m.depth * a2, -m.depth * a2 * m.range, 7.0 / 12.0 * m.depth * a2 * a2, m.re,
                                m.mass_a * m.mass_b / (m.mass_a + m.mass_b));
}

// The warnings other than the levels' own: a window that fixes the constants
// is far too narrow to trust a level (the levels' tests check those).
std::vector<std::string> warnings_but_the_levels(const CaseAnalysis& analysis) {
  std::vector<std::string> rest;
  for (const auto& w : analysis.warnings) {
    const auto& theirs = analysis.levels ? analysis.levels->warnings : std::vector<std::string>{};
    const auto& curve_warnings = analysis.points_curve_levels ? analysis.points_curve_levels->warnings : std::vector<std::string>{};
    if (std::find(theirs.begin(), theirs.end(), w) == theirs.end() &&
        std::find(curve_warnings.begin(), curve_warnings.end(), w) == curve_warnings.end()) {
      rest.push_back(w);
    }
  }
  return rest;
}

TEST(CaseAnalysis, WellSampledMorseCurveHasItsOwnConstantsAndNoWarning) {
  const Curve curve;
  const CaseAnalysis analysis = analyse_case(reported_case(curve));
  EXPECT_EQ(joined(warnings_but_the_levels(analysis)), "");
  ASSERT_TRUE(analysis.stable_fit && analysis.constants && analysis.dunham && analysis.minimum_bohr);
  EXPECT_NEAR(*analysis.minimum_bohr, curve.re, 1e-7);
  const auto& stable = *analysis.stable_fit;
  EXPECT_EQ(stable.coefficients.size(), 9u);
  EXPECT_LT(*stable.max_relative_difference, 1e-12);
  EXPECT_GT(*stable.condition_number, 1.0);
  EXPECT_LT(*stable.condition_number, 1e4);

  const auto exact = morse_constants(curve);
  const auto& k = *analysis.constants;
  EXPECT_NEAR(*k.omega_e_cm.value, exact.omega_e_cm, 1e-5 * exact.omega_e_cm);
  EXPECT_NEAR(*k.omega_e_x_e_cm.value, exact.omega_e_x_e_cm, 1e-3 * exact.omega_e_x_e_cm);
  EXPECT_NEAR(*k.be_cm.value, exact.be_cm, 1e-6 * exact.be_cm);
  // Model error of a degree-8 fit to an exact curve: tiny, not zero.
  EXPECT_GT(*k.omega_e_cm.standard_error, 0.0);
  EXPECT_LT(*k.omega_e_cm.standard_error, 1e-3);

  // Dunham on the Morse curve: Y10 = we, Y20 = -wexe, Y30 = 0, Y11 = -alpha_e.
  const auto& y = *analysis.dunham;
  ASSERT_TRUE(y.y10 && y.y20 && y.y30 && y.y11 && y.fundamental_cm && y.second_order_fundamental_cm);
  EXPECT_NEAR(*y.y10, exact.omega_e_cm, 1e-4 * exact.omega_e_cm);
  EXPECT_NEAR(*y.y20, -exact.omega_e_x_e_cm, 1e-3 * exact.omega_e_x_e_cm);
  EXPECT_LT(std::fabs(*y.y30), 1e-3);
  EXPECT_NEAR(*y.y11, -exact.alpha_e_cm, 1e-3 * exact.alpha_e_cm);
  EXPECT_NEAR(*y.fundamental_cm, *y.second_order_fundamental_cm, 0.05);

  // Degrees 2 to 13; from degree 6 on the constants sit on the curve's.
  ASSERT_EQ(analysis.degree_scan.size(), 12u);
  EXPECT_EQ(analysis.degree_scan.front().norder, 2);
  EXPECT_EQ(analysis.degree_scan.back().norder, 13);
  for (const DegreeScanRow& row : analysis.degree_scan) {
    ASSERT_TRUE(row.sigma_hartree && row.values.re_angstrom && row.values.omega_e_cm && row.values.be_mhz) << row.norder;
    // alpha_e reads c3 and omega_e x_e c3 and c4: nothing of them below.
    EXPECT_EQ(row.values.alpha_e_cm.has_value(), row.norder >= 3) << row.norder;
    EXPECT_EQ(row.values.omega_e_x_e_cm.has_value(), row.norder >= 4) << row.norder;
    if (row.norder >= 6) {
      EXPECT_NEAR(*row.values.omega_e_cm, exact.omega_e_cm, 1e-4 * exact.omega_e_cm) << row.norder;
    }
    // Every value has its error bar, and a missing value none.
    const auto& se = row.standard_error;
    EXPECT_TRUE(se.re_angstrom && se.omega_e_cm && se.be_mhz) << row.norder;
    EXPECT_EQ(se.alpha_e_cm.has_value(), row.values.alpha_e_cm.has_value()) << row.norder;
    EXPECT_EQ(se.omega_e_x_e_cm.has_value(), row.values.omega_e_x_e_cm.has_value()) << row.norder;
  }
  EXPECT_GT(*analysis.degree_scan[0].sigma_hartree, *analysis.degree_scan[6].sigma_hartree);
}

TEST(CaseAnalysis, WarnsWhatACarefulUserWouldWantToKnow) {
  struct Row {
    const char* what;
    std::function<void(Curve&)> curve;
    std::function<void(CaseInput&)> input;
    const char* expected;
  };
  const auto none = [](auto&) {};
  const Row rows[] = {
      {"narrow window", [](Curve& c) { c.first = 2.10; c.spacing = 0.004; c.points = 17; c.norder = 4; }, none,
       "too narrow to fix omega_e x_e"},
      {"minimum beyond the points", [](Curve& c) { c.first = 2.2; c.shift = 2.3; c.norder = 4; }, none,
       "outside the points' range"},
      {"two points on a side", [](Curve& c) { c.first = 2.095; c.norder = 6; }, none,
       "Only 2 points lie below and 29 above"},
      {"search gave up", [](Curve&) {}, [](CaseInput& in) { in.stationary_point_not_found = true; },
       "did not converge"},
      {"degree too low to converge", [](Curve& c) { c.norder = 2; }, none,
       "have not converged with the degree"},
      {"lost digits", [](Curve&) {}, [](CaseInput& in) { in.coefficients[4] *= 1.0 + 1e-6; },
       "lost more than half of the digits"},
      {"Dunham beyond the degree", [](Curve& c) { c.norder = 4; }, none,
       "too low for Dunham's Y01, Y21 (degree 5), Y10, Y30 and the Dunham fundamental (degree 6)"},
      {"no freedom left", [](Curve& c) { c.points = 9; }, none, "the standard errors are null"},
      {"top of the scan", [](Curve& c) { c.norder = 13; }, none, "no degree above the deck's Norder 13"},
      {"scan beyond the distinct points", [](Curve& c) { c.points = 8; c.norder = 2; },
       [](CaseInput& in) {
         for (std::size_t k = 1; k < in.distance_bohr.size(); k += 2) {
           in.distance_bohr[k] = in.distance_bohr[k - 1];
           in.energy_hartree[k] = in.energy_hartree[k - 1];
         }
       },
       "The degree scan has null values at Norder 4 (no fit), 5 (no fit), 6 (no fit)."},
      {"expansion point kept", [](Curve& c) { c.nexpnd = 1; }, none, "taken at the deck's expansion point"},
      {"second order falls short",
       [](Curve& c) { c.depth = 0.17; c.range = 1.03; c.re = 1.40; c.shift = 1.4; c.first = 1.1; c.quartic = 0.3;
                      c.mass_a = c.mass_b = 1.007825035; },
       none, "second-order perturbation theory falls short"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Curve curve;
    row.curve(curve);
    CaseInput input = reported_case(curve);
    row.input(input);
    const std::string warnings = joined(analyse_case(input).warnings);
    EXPECT_NE(warnings.find(row.expected), std::string::npos) << warnings;
  }
}

// A fit of degree 2 has no c3 and c4, one of degree 3 no c4: the constants
// whose formulas read them are null, value and error bar, with a warning
// that the report's figure takes them as 0; the others are the report's.
TEST(CaseAnalysis, ConstantsBeyondTheFittedDegreeAreNullNotMadeFromZero) {
  struct Row {
    int norder;
    bool alpha, anharmonicity;
    const char* warning;
  };
  const Row rows[] = {
      {2, false, false,
       "Norder 2 is too low for alpha_e, which needs the cubic coefficient (Norder 3), and omega_e x_e, which "
       "needs the cubic and quartic coefficients (Norder 4): they are null here; the report's figures take the "
       "cubic and quartic coefficients as 0."},
      {3, true, false,
       "Norder 3 is too low for omega_e x_e, which needs the cubic and quartic coefficients (Norder 4): it is "
       "null here; the report's figure takes the quartic coefficient as 0."},
      {4, true, true, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.norder);
    Curve curve;
    curve.norder = row.norder;
    const CaseInput input = reported_case(curve);
    const CaseAnalysis analysis = analyse_case(input);
    ASSERT_TRUE(analysis.constants && analysis.dunham);
    const auto& k = *analysis.constants;
    for (const Estimate* present : {&k.re_angstrom, &k.be_mhz, &k.be_cm, &k.de_khz, &k.omega_e_cm}) {
      EXPECT_TRUE(present->value && present->standard_error);
    }
    EXPECT_EQ(*k.omega_e_cm.value, input.constants->values.omega_e_cm);
    EXPECT_EQ(k.alpha_e_cm.value.has_value(), row.alpha);
    EXPECT_EQ(k.alpha_e_cm.standard_error.has_value(), row.alpha);
    EXPECT_EQ(k.omega_e_x_e_cm.value.has_value(), row.anharmonicity);
    EXPECT_EQ(k.omega_e_x_e_cm.standard_error.has_value(), row.anharmonicity);
    if (row.alpha) {
      EXPECT_EQ(*k.alpha_e_cm.value, input.constants->values.alpha_e_cm);
    }
    // omega_e - 2 omega_e x_e needs omega_e x_e.
    EXPECT_EQ(analysis.dunham->second_order_fundamental_cm.has_value(), row.anharmonicity);
    const std::string warnings = joined(analysis.warnings);
    if (row.warning) {
      EXPECT_NE(warnings.find(row.warning), std::string::npos) << warnings;
    } else {
      EXPECT_EQ(warnings.find("is too low for omega_e x_e"), std::string::npos) << warnings;
    }
    EXPECT_EQ(warnings.find("not finite"), std::string::npos) << warnings;
  }
}

// A constant over noisy refits: its spread (the sample standard deviation)
// and the mean of its reported standard error.
struct SpreadAndError {
  int count = 0;
  double sum = 0.0, squares = 0.0, errors = 0.0;

  void add(double value, double error) {
    ++count;
    sum += value;
    squares += value * value;
    errors += error;
  }
  double spread() const {
    const double mean = sum / count;
    return std::sqrt(std::max(0.0, (squares - count * mean * mean) / (count - 1)));
  }
  double mean_error() const { return errors / count; }
};

std::vector<double> gaussian_noise(std::mt19937_64& generator, double deviation, int points) {
  std::normal_distribution<double> gaussian(0.0, deviation);
  std::vector<double> noise;
  for (int k = 0; k < points; ++k) noise.push_back(gaussian(generator));
  return noise;
}

// The whole road from a deck to its error bars: an exact Morse curve plus
// Gaussian noise on the energies, analysed a few hundred times as the run
// hands it over. The spread of each reported constant agrees with the mean
// of its standard error within 20 %, with the expansion point moved to the
// minimum and kept; a kept point moves r_e and B_e not at all.
TEST(CaseAnalysis, ErrorBarsOfTheReportsConstantsMatchTheSpreadOfNoisyDecks) {
  std::mt19937_64 generator(20261224);
  constexpr int kDecks = 300;
  for (const int nexpnd : {0, 1}) {
    SCOPED_TRACE(nexpnd);
    const char* names[] = {"re", "be_mhz", "be_cm", "alpha_e", "de", "omega_e", "omega_e_x_e"};
    SpreadAndError constants[7];
    for (int trial = 0; trial < kDecks; ++trial) {
      Curve curve;
      curve.norder = 6;
      curve.nexpnd = nexpnd;
      curve.first = 1.92;
      curve.spacing = 0.018;
      curve.noise = gaussian_noise(generator, 2e-6, curve.points);
      const CaseAnalysis analysis = analyse_case(reported_case(curve));
      ASSERT_TRUE(analysis.constants);
      const auto& k = *analysis.constants;
      const Estimate* estimates[] = {&k.re_angstrom, &k.be_mhz, &k.be_cm, &k.alpha_e_cm,
                                     &k.de_khz,      &k.omega_e_cm, &k.omega_e_x_e_cm};
      for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(estimates[i]->value && estimates[i]->standard_error) << names[i];
        constants[i].add(*estimates[i]->value, *estimates[i]->standard_error);
      }
    }
    for (int i = 0; i < 7; ++i) {
      const double spread = constants[i].spread(), mean_error = constants[i].mean_error();
      if (nexpnd != 0 && i < 3) {
        EXPECT_EQ(mean_error, 0.0) << names[i];  // r_e is the deck's point, B_e follows it
        continue;
      }
      EXPECT_NEAR(spread / mean_error, 1.0, 0.2) << names[i] << ": spread " << spread << ", mean error "
                                                  << mean_error;
    }
  }
}

TEST(CaseAnalysis, WithoutIsotopesTheScanHoldsTheFitOnly) {
  Curve curve;
  curve.npert = 1;
  curve.points = 8;
  curve.norder = 4;
  const CaseAnalysis analysis = analyse_case(reported_case(curve));
  EXPECT_FALSE(analysis.constants);
  EXPECT_FALSE(analysis.dunham);
  ASSERT_EQ(analysis.degree_scan.size(), 5u);  // degrees 2 to 6 for 8 points
  for (const DegreeScanRow& row : analysis.degree_scan) {
    EXPECT_TRUE(row.sigma_hartree && row.values.re_angstrom);
    EXPECT_FALSE(row.values.omega_e_cm || row.values.omega_e_x_e_cm || row.values.alpha_e_cm || row.values.be_mhz);
    // r_e, the fit's minimum, has its error bar without a mass.
    const auto& se = row.standard_error;
    EXPECT_TRUE(se.re_angstrom) << row.norder;
    EXPECT_FALSE(se.omega_e_cm || se.omega_e_x_e_cm || se.alpha_e_cm || se.be_mhz) << row.norder;
  }
}

// brevon-deck's whole-scan case, with masses: the curve through the points'
// levels, and none of the polynomial's constants.
TEST(CaseAnalysis, TheWholeScanHasTheCurveThroughThePointsOnly) {
  Curve curve;
  curve.npert = 1;
  curve.nexpnd = 1;
  curve.first = 1.6;
  curve.points = 120;
  CaseInput in = reported_case(curve);
  in.title = std::string("co.txt, 1.6 to 4 bohr, 12C 16O, whole scan").append(38, ' ');
  CaseInput window = in;
  window.title = std::string("co.txt, 1.6 to 4 bohr").append(59, ' ');
  give_masses(in, curve.mass_a, curve.mass_b);
  give_masses(window, curve.mass_a, curve.mass_b);
  EXPECT_TRUE(is_whole_scan_case(in));
  EXPECT_FALSE(is_whole_scan_case(window));
  const CaseAnalysis whole = analyse_case(in);
  EXPECT_FALSE(whole.constants || whole.recommended || whole.dunham || whole.levels);
  ASSERT_TRUE(whole.points_curve_levels);
  EXPECT_FALSE(whole.points_curve_levels->levels.empty());
  const std::string said = joined(whole.warnings);
  EXPECT_NE(said.find("This case is brevon-deck's whole scan: a polynomial carried over a whole curve is not the "
                      "molecule's"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("The constants, Dunham's constants and levels take"), std::string::npos) << said;
  EXPECT_TRUE(analyse_case(window).constants);
  // The ending alone is not enough: a case whose expansion point moves is fitted as any other.
  in.nexpnd = 0;
  EXPECT_FALSE(is_whole_scan_case(in));
}

// A case that nothing gives masses says what it lacks and how to give it.
TEST(CaseAnalysis, WithoutMassesTheCaseNamesTheOption) {
  Curve curve;
  curve.npert = 1;
  CaseInput in = reported_case(curve);
  in.case_number = 3;
  const std::string said = joined(analyse_case(in).warnings);
  EXPECT_NE(said.find("no masses were given, so it has no spectroscopic constants, recommended values, Dunham "
                      "constants or levels: give the atoms' masses with --masses A,B (in u; --masses 3:A,B for this "
                      "case alone)."),
            std::string::npos)
      << said;
  curve.npert = 0;
  EXPECT_EQ(joined(analyse_case(reported_case(curve)).warnings).find("--masses"), std::string::npos);
}

// Energies in eV read as hartree: a CO-like curve 27.2 times too deep has a
// force constant no molecule has (2 De a^2 = 32.7 hartree/bohr^2, 509
// mdyn/A), which the analysis says whether or not masses are known; with
// atoms of 127 u its omega_e (about 3700 cm-1) passes the omega_e rule.
TEST(CaseAnalysis, AForceConstantNoMoleculeHasIsAUnitSlip) {
  Curve curve;
  curve.depth *= 27.211386245988;
  curve.mass_a = curve.mass_b = 126.904473;
  for (int npert : {0, 1}) {
    curve.npert = npert;
    const std::string said = joined(analyse_case(reported_case(curve)).warnings);
    EXPECT_NE(said.find("mdyn/A at the minimum (k = mu omega_e^2 = V''(re)), above any diatomic molecule's"),
              std::string::npos)
        << said;
  }
  EXPECT_EQ(joined(analyse_case(reported_case(Curve{})).warnings).find("mdyn/A"), std::string::npos);
}

// With Nexpnd 0 the constants are those of the deck's stable refit at its
// minimum, which is the scan's fit of the deck's degree: the same error bars
// (to rounding; two factorisations of the same matrix).
TEST(CaseAnalysis, TheScanAtTheDecksDegreeHasTheConstantsErrorBars) {
  for (int norder : {4, 6, 8}) {
    SCOPED_TRACE(norder);
    Curve curve;
    curve.norder = norder;
    std::mt19937_64 generator(20261225);
    curve.noise = gaussian_noise(generator, 1e-6, curve.points);
    const CaseAnalysis analysis = analyse_case(reported_case(curve));
    ASSERT_TRUE(analysis.constants);
    const auto& k = *analysis.constants;
    const auto row = std::find_if(analysis.degree_scan.begin(), analysis.degree_scan.end(),
                                  [&](const DegreeScanRow& r) { return r.norder == norder; });
    ASSERT_NE(row, analysis.degree_scan.end());
    const struct {
      const char* name;
      std::optional<double> scan, constants;
    } pairs[] = {{"re", row->standard_error.re_angstrom, k.re_angstrom.standard_error},
                 {"omega_e", row->standard_error.omega_e_cm, k.omega_e_cm.standard_error},
                 {"omega_e x_e", row->standard_error.omega_e_x_e_cm, k.omega_e_x_e_cm.standard_error},
                 {"alpha_e", row->standard_error.alpha_e_cm, k.alpha_e_cm.standard_error},
                 {"B_e", row->standard_error.be_mhz, k.be_mhz.standard_error}};
    for (const auto& pair : pairs) {
      ASSERT_TRUE(pair.scan && pair.constants) << pair.name;
      EXPECT_GT(*pair.constants, 0.0) << pair.name;
      EXPECT_NEAR(*pair.scan, *pair.constants, 1e-9 * *pair.constants) << pair.name;
    }
  }
}

// An exact Morse curve plus Gaussian noise on the energies, analysed a couple
// of hundred times with the deck's degree 8: at degree 6 the spread of each
// constant over the refits agrees with the mean of its scan error bar within
// 20 %.
TEST(CaseAnalysis, ScanErrorBarsMatchTheSpreadOfNoisyRefits) {
  constexpr int kRefits = 200, kDegree = 6, kChecked = 5;
  const char* names[kChecked] = {"re", "omega_e", "omega_e x_e", "alpha_e", "B_e"};
  SpreadAndError constants[kChecked];
  std::mt19937_64 generator(20261222);
  for (int trial = 0; trial < kRefits; ++trial) {
    Curve curve;
    curve.noise = gaussian_noise(generator, 2e-6, curve.points);
    const CaseAnalysis analysis = analyse_case(reported_case(curve));
    ASSERT_EQ(analysis.degree_scan[kDegree - 2].norder, kDegree);
    const DegreeScanRow& row = analysis.degree_scan[kDegree - 2];
    const std::optional<double> values[kChecked] = {row.values.re_angstrom, row.values.omega_e_cm, row.values.omega_e_x_e_cm,
                                                      row.values.alpha_e_cm, row.values.be_mhz};
    const std::optional<double> errors[kChecked] = {row.standard_error.re_angstrom, row.standard_error.omega_e_cm,
                                                      row.standard_error.omega_e_x_e_cm,
                                                      row.standard_error.alpha_e_cm, row.standard_error.be_mhz};
    for (int i = 0; i < kChecked; ++i) {
      ASSERT_TRUE(values[i] && errors[i]) << names[i];
      constants[i].add(*values[i], *errors[i]);
    }
  }
  for (int i = 0; i < kChecked; ++i) {
    const double spread = constants[i].spread(), mean_error = constants[i].mean_error();
    EXPECT_NEAR(spread / mean_error, 1.0, 0.2) << names[i] << ": spread " << spread << ", mean error " << mean_error;
  }
}

TEST(CaseAnalysis, CaseWithoutPointsHasNoFitAndThrowsNothing) {
  CaseInput input;
  input.norder = 2;
  const CaseAnalysis analysis = analyse_case(input);
  EXPECT_FALSE(analysis.stable_fit);
  EXPECT_TRUE(analysis.degree_scan.empty());
  EXPECT_NE(joined(analysis.warnings).find("not possible"), std::string::npos);
}

// Residuals of n = 40 points in `runs` runs of one sign, as even in length as
// they come, alternating |1| and |0.1| within a run (so that Durbin-Watson's
// d stays near 2 and the runs test alone decides), the largest `largest_cm`.
// Runs 11: 22 positive, 18 negative, mean 20.8 runs, z = -3.17; runs 12:
// 20 and 20, z = -2.88 (worked out by hand from the runs test's mean and
// variance).
std::vector<double> residuals_in_runs(int runs, double largest_cm) {
  constexpr int n = 40;
  std::vector<double> e;
  double sign = 1.0;
  for (int run = 0; run < runs; ++run) {
    const int length = n / runs + (run < n % runs ? 1 : 0);
    for (int j = 0; j < length; ++j) e.push_back(sign * (j % 2 == 0 ? 1.0 : 0.1) * largest_cm / physical::kReportCmPerHartree);
    sign = -sign;
  }
  return e;
}

// sin(2 pi i / period + 0.3) of 0.5 cm-1 at 40 points: period 6.0 gives
// d = 0.9955 and period 5.95 d = 1.0125, both with 14 runs (z = -2.23).
std::vector<double> sampled_wave(double period) {
  std::vector<double> e;
  for (int i = 0; i < 40; ++i) e.push_back(0.5 / physical::kReportCmPerHartree * std::sin(2.0 * physical::kPi * i / period + 0.3));
  return e;
}

bool residuals_run_in_waves(const std::vector<double>& residual, int coefficients) {
  std::vector<double> r;
  for (std::size_t i = 0; i < residual.size(); ++i) r.push_back(2.0 + 0.01 * double(i));
  const auto waves = residual_waves(r, residual, coefficients);
  return waves && waves->waves;
}

// The case analysis's scatter rule: the deck's degree (8) leaves a scatter
// `ratio` times the highest scanned degree's (13), on 30 points 0.01 bohr
// apart of the Morse curve (which degree 8 follows to far below the noise)
// plus a fixed noise of about 0.02 cm-1 plus a multiple of the part of t^13
// that no lower degree holds (13 sign changes: neither the runs test nor d
// calls it a wave). The multiple is found here by bisection on the ratio of
// least-squares fits of our own.
bool scatter_rule_warns(double ratio) {
  Curve curve;
  curve.points = 30;
  curve.spacing = 0.01;
  curve.first = 2.0;
  const int n = curve.points;
  std::vector<double> t, base;
  std::uint32_t state = 12345;
  for (int k = 0; k < n; ++k) {
    const double r = curve.first + curve.spacing * k;
    t.push_back((r - (curve.first + curve.spacing * (n - 1) / 2.0)) / (curve.spacing * (n - 1) / 2.0));
    state = state * 1664525u + 1013904223u;  // a fixed sequence, spread evenly
    base.push_back(curve.energy(r) + (double(state) / 4294967296.0 - 0.5) * 0.07 / physical::kReportCmPerHartree);
  }
  const auto design = [&](int degree) {
    Eigen::MatrixXd a(n, degree + 1);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= degree; ++j) a(i, j) = std::pow(t[std::size_t(i)], j);
    return a;
  };
  const auto residual_of = [&](int degree, const Eigen::VectorXd& y) -> Eigen::VectorXd {
    const Eigen::MatrixXd a = design(degree);
    return y - a * a.colPivHouseholderQr().solve(y);
  };
  Eigen::VectorXd power(n);
  for (int i = 0; i < n; ++i) power(i) = std::pow(t[std::size_t(i)], 13);
  const Eigen::VectorXd shape = residual_of(12, power);
  const Eigen::VectorXd y0 = Eigen::Map<const Eigen::VectorXd>(base.data(), n);
  const double least = std::sqrt(residual_of(13, y0).squaredNorm() / (n - 14));
  const auto own = [&](double amount) {
    return std::sqrt(residual_of(8, y0 + amount * shape / shape.cwiseAbs().maxCoeff()).squaredNorm() / (n - 9));
  };
  double lo = 0.0, hi = 1e-4;
  for (int k = 0; k < 200; ++k) (own(0.5 * (lo + hi)) < ratio * least ? lo : hi) = 0.5 * (lo + hi);
  const Eigen::VectorXd noise = y0 + lo * shape / shape.cwiseAbs().maxCoeff();
  for (int k = 0; k < n; ++k) curve.noise.push_back(noise(k) - curve.energy(curve.first + curve.spacing * k));
  const CaseInput input = reported_case(curve);
  // The statistics alone must not call it a wave: the scatter rule decides.
  const Eigen::VectorXd left = residual_of(8, noise);
  const auto statistics = residual_waves(input.distance_bohr, std::vector<double>(left.data(), left.data() + n), 9);
  EXPECT_TRUE(statistics && !statistics->waves && statistics->largest_cm >= kWaveSmallestCm);
  return joined(analyse_case(input).warnings).find("leaves a scatter of") != std::string::npos;
}

// A harmonic well of CO's reduced mass at 41 points re -+ 0.4 bohr, the
// point at re + bump_at_bohr raised by bump_cm, and the deck's fit (Norder 2)
// the curve itself: the misses are the bump alone. `higher` is the scan's
// fit of Norder 3, when given.
struct TrustDeck {
  std::vector<double> r, energy;
  LevelsInput levels;
  std::vector<std::optional<DegreeFit>> fits;
  VibrationalLevels judged() const {
    return judge_level_trust(vibrational_levels(levels), {r, energy, levels, 2, fits});
  }
};

TrustDeck trust_deck(double k, double bump_at_bohr, double bump_cm, std::optional<std::vector<double>> higher = {}) {
  constexpr double re = 2.13;
  TrustDeck deck;
  deck.levels.coefficients = {-1.17, 0.0, 0.5 * k};
  for (int i = 0; i <= 40; ++i) {
    const double x = -0.4 + 0.02 * i;
    deck.r.push_back(re + x);
    deck.energy.push_back(evaluate(deck.levels.coefficients, x) +
                          (std::fabs(x - bump_at_bohr) < 1e-9 ? bump_cm / physical::kReportConstantsCmPerHartree : 0.0));
  }
  deck.levels.expansion_point_bohr = re;
  deck.levels.window_min_bohr = deck.r.front();
  deck.levels.window_max_bohr = deck.r.back();
  deck.levels.first_point_energy_hartree = deck.energy.front();
  deck.levels.last_point_energy_hartree = deck.energy.back();
  deck.levels.reduced_mass_u = 6.856;
  deck.fits.resize(higher ? 4 : 3);
  if (higher) deck.fits[3] = DegreeFit{*higher, 0.0, std::nullopt};
  return deck;
}

// The bump at the minimum that leaves level v of the well with k a budget
// `by` cm-1 below (by < 0: above) what it may have.
bool level_trusted_with_room(double k, int v, double by) {
  const VibrationalLevels window = vibrational_levels(trust_deck(k, 0.0, 0.0).levels);
  const VibrationalLevel& level = window.levels.at(std::size_t(v));
  const double allowed = std::max(0.01, 1e-5 * level.energy_cm);
  const VibrationalLevels judged = trust_deck(k, 0.0, allowed - level.edge_error_cm - by).judged();
  return judged.levels.at(std::size_t(v)).trusted;
}

// Each verdict's threshold from both sides, by the smallest input just inside
// it and just outside.
TEST(CaseAnalysis, EachVerdictsThresholdFromBothSides) {
  struct Row {
    const char* what;
    std::function<bool()> verdict;
    bool expected;
  };
  // 1.22 hartree/bohr^2: v = 0 at 1084 cm-1, its budget 1e-5 of that;
  // 0.5: v = 0 at 694 cm-1, its budget 0.01 cm-1.
  constexpr double stiff = 1.22, soft = 0.5;
  // A well whose own levels stop below v = 1 (its ends 1.0 hbar omega up).
  const std::vector<double> shallow = {-1.17, 0.0, 0.5 * 0.0125, 0.0};
  const std::vector<double> same = {-1.17, 0.0, 0.5 * stiff, 0.0};
  const Row rows[] = {
      {"runs test: z = -3.17 is a wave", [] { return residuals_run_in_waves(residuals_in_runs(11, 0.5), 3); }, true},
      {"runs test: z = -2.88 is not", [] { return residuals_run_in_waves(residuals_in_runs(12, 0.5), 3); }, false},
      {"Durbin-Watson: d = 0.9955 is a wave", [] { return residuals_run_in_waves(sampled_wave(6.0), 3); }, true},
      {"Durbin-Watson: d = 1.0125 is not", [] { return residuals_run_in_waves(sampled_wave(5.95), 3); }, false},
      {"smallest wave: 0.0101 cm-1 counts", [] { return residuals_run_in_waves(residuals_in_runs(11, 0.0101), 3); },
       true},
      {"smallest wave: 0.0099 cm-1 does not", [] { return residuals_run_in_waves(residuals_in_runs(11, 0.0099), 3); },
       false},
      {"10 residuals beyond the coefficients judge", [] { return residuals_run_in_waves(residuals_in_runs(11, 0.5), 30); },
       true},
      {"9 do not", [] { return residuals_run_in_waves(residuals_in_runs(11, 0.5), 31); }, false},
      {"scatter 3.1 times the highest degree's is a wave", [] { return scatter_rule_warns(3.1); }, true},
      {"2.9 times is not", [] { return scatter_rule_warns(2.9); }, false},
      {"budget 2e-5 cm-1 inside 1e-5 of 1084 cm-1: trusted", [] { return level_trusted_with_room(stiff, 0, 2e-5); },
       true},
      {"2e-5 cm-1 beyond it: not", [] { return level_trusted_with_room(stiff, 0, -2e-5); }, false},
      {"budget 2e-5 cm-1 inside 0.01 cm-1 at 694 cm-1: trusted", [] { return level_trusted_with_room(soft, 0, 2e-5); },
       true},
      {"2e-5 cm-1 beyond it: not", [] { return level_trusted_with_room(soft, 0, -2e-5); }, false},
      {"v = 1 held by the higher degree: trusted",
       [&] { return trust_deck(stiff, 0.0, 0.0, same).judged().levels.at(1).trusted; }, true},
      {"v = 1 missing in the higher degree: no budget, not trusted",
       [&] {
         const VibrationalLevel level = trust_deck(stiff, 0.0, 0.0, shallow).judged().levels.at(1);
         return level.trusted || level.error_budget_cm.has_value();
       },
       false},
      {"v = 0 and v = 1 trusted: the fundamental", [] { return trust_deck(stiff, 0.18, 0.0).judged().fundamental_cm.has_value(); },
       true},
      {"v = 0 trusted, v = 1 not (0.05 cm-1 at re + 0.18 bohr): no fundamental",
       [] {
         const VibrationalLevels judged = trust_deck(stiff, 0.18, 0.05).judged();
         EXPECT_TRUE(judged.levels.at(0).trusted && !judged.levels.at(1).trusted);
         EXPECT_TRUE(judged.zero_point_energy_cm && judged.b0_cm);
         return judged.fundamental_cm.has_value();
       },
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.verdict(), row.expected);
  }
}

}  // namespace
}  // namespace brevon::analysis
