/*
 * Refits a case's polynomial, finds its minimum and derives constants, error bars, Dunham terms
 * and levels from it, putting each doubt into words as a warning. analyse_case builds a Work that
 * refers to the input and the output, and passes it from step to step. The stable fit and its
 * minimum come first because later steps read them; the degree scan comes next, since the
 * residual, convergence, recommendation and level steps use its fits or rows. Steps that need a
 * reduced mass run only when the case has constants, and a whole-scan case then gets just the
 * levels of the curve through its points. Warnings keep the order in which the steps find them.
 */
#include "analysis/case_analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/degree_convergence.h"
#include "analysis/degree_scan.h"
#include "analysis/dunham.h"
#include "analysis/error_propagation.h"
#include "analysis/finite.h"
#include "analysis/level_trust.h"
#include "analysis/perturbation.h"
#include "analysis/polynomial.h"
#include "analysis/recommended_values.h"
#include "analysis/residual_waves.h"
#include "analysis/sentence_text.h"
#include "analysis/stable_fit.h"
#include "spectro/unit_slips.h"

namespace brevon::analysis {
namespace {

// Copies the coefficients out of Eigen's contiguous storage, so the result does not depend on the
// fit's lifetime; a vector of size 0 gives an empty result.
std::vector<double> as_vector(const Eigen::VectorXd& v) { return {v.data(), v.data() + v.size()}; }

// Everything the steps share: the case, the displacements from its final
// expansion point and what the earlier steps found.
struct Work {
  // Both are references, so a Work must not outlive the analyse_case call that owns the output and
  // was given the input.
  const CaseInput& input;
  CaseAnalysis& out;
  std::vector<double> x;
  // Empty until analyse_stable_fit has run, and still empty afterwards when the refit is not
  // possible; a step that reads it tests it first.
  std::optional<PolynomialFit> fit;
  std::optional<double> minimum_displacement;  // of the stable fit, from the expansion point
  // An entry can be empty where a degree has no fit, so both the index and the entry need a test
  // before use.
  std::vector<std::optional<DegreeFit>> scanned_fits;  // the degree scan's, index = degree

  // A sentence is said once a case, whichever steps come to it.
  void warn(std::string sentence) {
    // The comparison is of the whole text: two sentences that differ in one printed digit are both
    // kept. The first occurrence sets the position in the list.
    if (std::find(out.warnings.begin(), out.warnings.end(), sentence) != out.warnings.end()) return;
    out.warnings.push_back(std::move(sentence));
  }
};

// A warning of the run as the analysis' warnings read: its words as on
// standard error ("points 3 and 4 are at the same distance (1.400000 bohr)"),
// begun with a capital and ended with a full stop.
std::string run_warning_sentence(const std::string& warning) {
  std::string sentence = warning;
  // The range test changes only the letters a to z, whatever the locale; a warning that begins
  // with a digit or a capital stays as it is. The empty test must come first, because front() of
  // an empty string is undefined.
  if (!sentence.empty() && sentence.front() >= 'a' && sentence.front() <= 'z') {
    sentence.front() = static_cast<char>(sentence.front() - 'a' + 'A');
  }
  if (!sentence.empty() && sentence.back() != '.' && sentence.back() != '?' && sentence.back() != '!') {
    sentence += '.';
  }
  return sentence;
}

// The report's curve against the stable one, term by term over the window.
std::optional<double> max_relative_difference(const std::vector<double>& report, const PolynomialFit& fit) {
  // The two curves can be compared term by term only when they have the same number of
  // coefficients; otherwise there is no figure at all, rather than one over the common terms.
  const auto n = static_cast<std::size_t>(fit.coefficients.size());
  if (report.size() != n) return std::nullopt;
  double largest_term = 0.0, largest_difference = 0.0, power = 1.0;
  for (std::size_t k = 0; k < n; ++k) {
    // The constant term is left out of the scale: it is the energy offset, usually far larger than
    // the curve's rise, and would hide a real difference. It still counts in the difference. With
    // stable coefficients -1, 0, 0.5, a report that has 0.501 for the last and h = 0.4, the scale
    // is 0.5 * 0.16 = 0.08, the difference 0.001 * 0.16 = 0.00016 and the result 0.002.
    if (k >= 1) largest_term = std::max(largest_term, std::fabs(fit.coefficients[Eigen::Index(k)]) * power);
    largest_difference = std::max(largest_difference, std::fabs(report[k] - fit.coefficients[Eigen::Index(k)]) * power);
    power *= fit.half_window;
  }
  // A flat curve has a largest term of 0, and the division then gives infinity or NaN, which
  // finite() is there to turn into an empty value.
  return finite(largest_difference / largest_term);
}

// Fills out.stable_fit, work.fit and the minimum in both its forms. On failure it leaves them all
// empty and warns once, so the later steps can return silently when they find no fit.
void analyse_stable_fit(Work& work) {
  const CaseInput& in = work.input;
  // One more than the degree, for the constant term: Norder 4 has 5 coefficients.
  const int n = in.norder + 1;
  work.fit = fit_polynomial(work.x, in.energy_hartree, in.norder);
  if (!work.fit) {
    work.warn("The stable refit of degree " + std::to_string(in.norder) + " is not possible: the " +
              counted(in.npts, "point") + " give fewer distinct distances than its " + counted(n, "coefficient") +
              ", so it has no standard errors or Dunham constants.");
    return;
  }
  const PolynomialFit& fit = *work.fit;
  StableFit stable;
  stable.coefficients = as_vector(fit.coefficients);
  stable.half_window_bohr = fit.half_window;
  stable.variance_hartree2 = fit.variance;
  // The resize makes n empty optionals, which stay empty when there is no covariance, so the list
  // keeps the length of the coefficients in either case.
  stable.standard_errors.resize(std::size_t(n));
  if (fit.covariance) {
    for (int k = 0; k < n; ++k) stable.standard_errors[std::size_t(k)] = finite(std::sqrt((*fit.covariance)(k, k)));
  } else {
    work.warn("With " + counted(in.npts, "point") + " for " + counted(n, "coefficient") +
              " no degree of freedom is left to estimate the scatter: the standard errors are null.");
  }
  stable.condition_number = fit.condition_number;
  // Both coefficient sets are in powers of the displacement from the same expansion point; about
  // different points the comparison would mean nothing.
  stable.max_relative_difference = max_relative_difference(in.coefficients, fit);
  // Half of a double's digits: the normal equations square the condition.
  const double half_the_digits = std::sqrt(std::numeric_limits<double>::epsilon());
  // The limit is about 1.5e-8, the square root of 2.2e-16. A missing difference gives no warning
  // here.
  if (stable.max_relative_difference && *stable.max_relative_difference > half_the_digits) {
    work.warn("The report's fit by the normal equations lost more than half of the digits: its curve differs "
              "from the stable refit by up to " + text(*stable.max_relative_difference) +
              " of the curve's rise over the window.");
  }
  work.out.stable_fit = std::move(stable);

  // The search works in displacements, so its result is relative to the expansion point: a
  // displacement of 0.002 from 1.4 bohr is a minimum at 1.402 bohr. Both forms are kept, since
  // shifting the polynomial needs the first and comparing with the points needs the second.
  work.minimum_displacement = find_minimum(as_vector(fit.coefficients));
  if (work.minimum_displacement) {
    work.out.minimum_bohr = in.expansion_point_bohr + *work.minimum_displacement;
  } else {
    work.warn("The stable refit has no minimum that Newton's method reaches from the expansion point.");
  }
}

// Asks whether the points enclose the minimum well enough to fix it. It says nothing without a
// minimum, as analyse_stable_fit has then already said why.
void check_points_around_minimum(Work& work) {
  if (!work.out.minimum_bohr) return;
  const double minimum = *work.out.minimum_bohr;
  const auto& r = work.input.distance_bohr;
  if (r.empty()) return;
  // The points may be in any order, so the range is searched for and not read from the first and
  // last.
  const auto [lowest, highest] = std::minmax_element(r.begin(), r.end());
  if (minimum < *lowest || minimum > *highest) {
    work.warn("The minimum of the fit, " + text(minimum, 6) + " bohr, lies outside the points' range (" +
              text(*lowest, 6) + " to " + text(*highest, 6) + " bohr): the constants come from extrapolation.");
    // One warning is enough: outside the range one side has no points, and the count below would
    // complain of the same thing again.
    return;
  }
  // A point exactly at the minimum counts on neither side. Points at 1.2, 1.3, 1.4, 1.5 and 1.6
  // with a minimum at 1.41 give 3 below and 2 above, which is warned of. A minimum exactly on an
  // end point passes the range test but has 0 on one side here.
  const auto below = std::count_if(r.begin(), r.end(), [&](double d) { return d < minimum; });
  const auto above = std::count_if(r.begin(), r.end(), [&](double d) { return d > minimum; });
  if (below < 3 || above < 3) {
    work.warn("Only " + counted(below, "point") + (below == 1 ? " lies" : " lie") + " below and " +
              std::to_string(above) +
              " above the minimum of the fit: fewer than three on a side leave that side of the well to the "
              "polynomial's guess.");
  }
}

// Residuals that keep their sign over long stretches, or that the highest
// degree of the scan brings far below: the polynomial misses the curve's
// shape by more than the points scatter.
void check_residual_waves(Work& work) {
  const CaseInput& in = work.input;
  // Without a stable fit the report's own coefficients are judged; both are polynomials in x, so
  // evaluate takes either.
  const std::vector<double>& c = work.out.stable_fit ? work.out.stable_fit->coefficients : in.coefficients;
  if (c.empty()) return;
  const std::size_t n = work.x.size();
  std::vector<double> residual;
  double squares = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    residual.push_back(in.energy_hartree[k] - evaluate(c, work.x[k]));
    squares += residual.back() * residual.back();
  }
  const auto waves = residual_waves(std::span(in.distance_bohr).first(n), residual, int(c.size()));
  if (!waves) return;
  // The scatter s = sqrt(SS / (n - p)) of the deck's degree and of the highest.
  const int highest = int(work.scanned_fits.size()) - 1;
  // Stays empty unless the highest degree fits far better, and so serves both as a clause of the
  // sentence and as the flag tested below.
  std::string beyond;
  // The order of the tests matters: with no scan, highest is -1 and must fail before it is used as
  // an index. The counts are compared as doubles because an unsigned difference would wrap round
  // when the points are fewer than the coefficients.
  if (highest > in.norder && work.scanned_fits[std::size_t(highest)] &&
      double(n) - double(highest + 1) >= kWaveFewestFreeResiduals && double(n) > double(c.size())) {
    // Dividing by the free residuals makes the two degrees comparable, as a higher degree lowers
    // the plain sum anyway. With 12 points, Norder 4 divides by 12 - 5 = 7 and Norder 8 by 12 - 9
    // = 3.
    const double own = std::sqrt(squares / (double(n) - double(c.size()))) * physical::kReportCmPerHartree;
    const double least = std::sqrt(work.scanned_fits[std::size_t(highest)]->sum_of_squares /
                                   (double(n) - double(highest + 1))) * physical::kReportCmPerHartree;
    if (own > kWaveShapeOverScatter * least) {
      beyond = "; Norder " + std::to_string(highest) + " leaves a scatter of " + text(least, 2) +
               " cm-1 where this one leaves " + text(own, 2);
    }
  }
  // Either sign is enough: the test of runs and correlation by itself, or the much better higher
  // degree, though the latter only when the waves are large enough in cm-1 to matter.
  if (!(waves->waves || (!beyond.empty() && waves->largest_cm >= kWaveSmallestCm))) return;
  work.warn("The residuals of Norder " + std::to_string(in.norder) + " run in waves of up to " +
            text(waves->largest_cm, 3) + " cm-1, well above their noise (from point to point about " +
            text(waves->point_to_point_noise_cm, 2) + " cm-1" + beyond + "; " + std::to_string(waves->runs) +
            " runs of one sign in " + counted(waves->points, "point") + ", where chance gives about " +
            text(waves->expected_runs, 2) + ": z = " + text(waves->runs_z, 2) + "; Durbin-Watson d = " +
            text(waves->durbin_watson, 2) +
            "): the polynomial misses the curve's shape; try a higher Norder or a narrower window.");
}

// The two cases exclude each other, and a search that did not converge takes precedence. Otherwise
// only an expansion point held by the deck (Nexpnd not 0) can be off the minimum by choice, and
// 1e-6 bohr is the distance below which that is ignored.
void check_expansion_point(Work& work) {
  const CaseInput& in = work.input;
  if (in.stationary_point_not_found) {
    work.warn("The search for the minimum did not converge; the report kept the expansion point " +
              text(in.expansion_point_bohr, 8) + " bohr, so its constants are not taken at a minimum.");
  } else if (in.nexpnd != 0 && in.constants && work.minimum_displacement &&
             std::fabs(*work.minimum_displacement) > 1e-6) {
    work.warn("With Nexpnd " + std::to_string(in.nexpnd) + " the constants are taken at the deck's expansion point, " +
              text(std::fabs(*work.minimum_displacement), 3) + " bohr from the minimum of the fit.");
  }
}

// Rows of the scan whose values are null, named in one sentence.
void check_degree_scan_rows(Work& work) {
  std::string degrees;
  for (const DegreeScanRow& row : work.out.degree_scan) {
    const bool fitted = row.sigma_hartree.has_value();
    const bool minimum = row.values.re_angstrom.has_value();
    // A constant that the row's degree is too low for counts as given, since its null is expected:
    // a row of Norder 3 is not listed for lacking omega_e x_e, which needs Norder 4.
    const auto given = [&row](Constant id) {
      return row.norder < constant_info(id).lowest_degree || row.values[id].has_value();
    };
    // Without a reduced mass the rows cannot have these constants, so only the fit and the minimum
    // are checked then.
    const bool constants = !work.input.constants || (given(Constant::omega_e) && given(Constant::be_mhz) &&
                                                     given(Constant::alpha_e) && given(Constant::omega_e_x_e));
    if (fitted && minimum && constants) continue;
    // The earliest cause is named, because a missing fit also leaves no minimum and no constants.
    // The list reads like "8 (no fit), 9 (no minimum)".
    degrees += (degrees.empty() ? "" : ", ") + std::to_string(row.norder) +
               (!fitted ? " (no fit)" : !minimum ? " (no minimum)" : " (constants not finite)");
  }
  if (!degrees.empty()) work.warn("The degree scan has null values at Norder " + degrees + ".");
}

// The constants: the report's values, the stable fit's error bars.
void analyse_constants(Work& work) {
  // The case must have constants: they are read here without a test, and analyse_case calls this
  // step only when they are present.
  const CaseInput& in = work.input;
  const ReportedConstants& reported = *in.constants;
  // The report's values, B_e in cm-1 (which it does not print) among them.
  ConstantsWithErrors constants =
      transformed(reported.values, [](const ConstantInfo&, double value) { return Estimate{finite(value), {}}; });

  if (work.fit) {
    // True only when the report searched for the minimum and found it, so that its expansion point
    // follows from the fit and is not a fixed number.
    const bool moved = in.nexpnd == 0 && !in.stationary_point_not_found;
    const auto propagated = propagate_constants(work.fit->coefficients, work.fit->covariance,
                                                in.expansion_point_bohr, moved, reported.reduced_mass_u);
    // A fit without a covariance passes through silently, because analyse_stable_fit has already
    // warned that no scatter can be estimated.
    if (!propagated) {
      work.warn("The error bars of the constants need a minimum of the stable refit; there is none, so they are null.");
    } else if (work.fit->covariance) {
      // Collected over the whole set, so several missing errors give one sentence.
      bool all = true;
      for_each_constant(
          [&all](const ConstantInfo&, Estimate& estimate, const std::optional<double>& error) {
            estimate.standard_error = error;
            all = all && error;
          },
          constants, propagated->standard_error);
      if (!all) work.warn("Some standard errors of the constants are not finite numbers and are null.");
    }
  }
  bool all_values = true;
  for_each_constant([&all_values](const ConstantInfo&, const Estimate& e) { all_values = all_values && e.value; },
                    constants);
  if (!all_values) work.warn("Some constants of the report are not finite numbers and are null.");
  // Below their degrees the report's alpha_e and omega_e x_e are made from
  // coefficients the fit does not have, taken as 0: no value, no error bar.
  const bool without_alpha = in.norder < constant_info(Constant::alpha_e).lowest_degree;
  // Assigning {} clears the value and the standard error together, so no error bar is left beside
  // a null value. Norder 3 keeps alpha_e and loses omega_e x_e; Norder 2 loses both.
  const bool without_anharmonicity = in.norder < constant_info(Constant::omega_e_x_e).lowest_degree;
  if (without_alpha) constants.alpha_e_cm = {};
  if (without_anharmonicity) constants.omega_e_x_e_cm = {};
  if (without_anharmonicity) {
    work.warn("Norder " + std::to_string(in.norder) + " is too low for " +
              (without_alpha ? "alpha_e, which needs the cubic coefficient (Norder 3), and " : "") +
              "omega_e x_e, which needs the cubic and quartic coefficients (Norder 4): " +
              (without_alpha ? "they are null here; the report's figures take the cubic and quartic coefficients"
                             : "it is null here; the report's figure takes the quartic coefficient") +
              " as 0.");
  }
  work.out.constants = constants;
}

// The window's ends against the harmonic quantum: ωexe is the curvature of
// the levels, which a window that barely reaches v = 0 cannot show.
void check_window_height(Work& work) {
  // Heights are measured from the fitted minimum and not from the lowest point, which may lie
  // beside it.
  const CaseInput& in = work.input;
  if (!work.fit || !work.minimum_displacement || in.distance_bohr.empty()) return;
  const double omega_e = in.constants->values.omega_e_cm;
  const double bottom = evaluate(as_vector(work.fit->coefficients), *work.minimum_displacement);
  const auto& r = in.distance_bohr;
  const auto [lowest, highest] = std::minmax_element(r.begin(), r.end());
  for (auto end : {lowest, highest}) {
    // The iterator's offset finds the energy that belongs to this distance, as the extreme points
    // can be anywhere in the list.
    const double energy = in.energy_hartree[std::size_t(end - r.begin())];
    const double height = (energy - bottom) * physical::kReportCmPerHartree / omega_e;
    // The test for a finite height covers an omega_e of 0 or NaN. An end 0.01 hartree up is about
    // 2195 cm-1: with omega_e 2500 cm-1 the height is 0.88 and is warned of, with 2000 cm-1 it is
    // 1.10 and is not. Each end is judged alone, so a case can get two of these warnings.
    if (std::isfinite(height) && height < 1.0) {
      work.warn("The point at " + text(*end, 6) + " bohr lies only " + text(height, 2) +
                " omega_e above the minimum: a window whose ends stay below about one omega_e is too narrow to "
                "fix omega_e x_e.");
    }
  }
}

// Works from the stable fit about its own minimum, wherever the report took its constants, so its
// figures can differ from the report's. Without a fit or a minimum it leaves the Dunham constants
// empty, the reason having been given earlier.
void analyse_dunham(Work& work) {
  if (!work.fit || !work.minimum_displacement) return;
  const CaseInput& in = work.input;
  const double re_bohr = in.expansion_point_bohr + *work.minimum_displacement;
  // Rewrites the polynomial in powers of the distance from the minimum, where the linear term
  // vanishes: 0.005 - 0.1 x + 0.5 x^2 shifted by 0.1 becomes 0.5 x^2.
  std::vector<double> c = shifted(as_vector(work.fit->coefficients), *work.minimum_displacement);
  // The zeros serve only the second-order formulas, which take three coefficients whatever the
  // degree. The Dunham series gets the unpadded c, so that a coefficient the fit lacks stays
  // missing and is not taken as 0.
  std::vector<double> padded = c;
  padded.resize(std::max<std::size_t>(padded.size(), 5), 0.0);
  const auto at_minimum =
      perturbation_constants(padded[2], padded[3], padded[4], re_bohr, in.constants->reduced_mass_u);
  const auto y = dunham_series(at_minimum.be_cm, at_minimum.omega_e_cm, dunham_a(c, re_bohr, 4));
  // Tells two kinds of null apart: a term absent because of the degree leaves this false, while a
  // computed term that is not finite sets it. They get different warnings below.
  bool lost_one = false;
  auto checked = [&lost_one](std::optional<double> v) {
    if (v && !std::isfinite(*v)) lost_one = true;
    return v ? finite(*v) : std::nullopt;
  };
  // The values are matched by position, so this order must follow the members of DunhamConstants;
  // the last two, the fundamentals, are filled in below.
  DunhamConstants dunham{checked(y.y00), checked(y.y10), checked(y.y20), checked(y.y30), checked(y.y01),
                         checked(y.y11), checked(y.y21), checked(y.y02), checked(y.y12), {}, {}};
  if (dunham.y10 && dunham.y20 && dunham.y30) {
    // The factors are differences of powers of v + 1/2 between v = 1 and v = 0: 9/4 - 1/4 = 2 and
    // 27/8 - 1/8 = 3.25. With Y10 = 2170, Y20 = -13.3 and Y30 = 0.01 the result is 2170 - 26.6 +
    // 0.0325 = 2143.4325 cm-1.
    dunham.fundamental_cm = finite(*dunham.y10 + 2.0 * *dunham.y20 + 3.25 * *dunham.y30);
  }
  const int degree = in.norder;
  const bool with_anharmonicity = degree >= constant_info(Constant::omega_e_x_e).lowest_degree;
  // Below this degree omega_e x_e would rest on padded zeros, so the second-order fundamental
  // stays empty.
  if (with_anharmonicity) {
    dunham.second_order_fundamental_cm = finite(at_minimum.omega_e_cm - 2.0 * at_minimum.omega_e_x_e_cm);
  }
  if (lost_one || (with_anharmonicity && !dunham.second_order_fundamental_cm)) {
    work.warn("Some of Dunham's constants are not finite numbers for this fit and are null.");
  }

  // The list grows as the degree falls: Norder 5 names only the last group, Norder 4 adds Y01 and
  // Y21, and Norder 2 names them all.
  if (degree < 6) {
    std::string missing = degree < 3 ? "Y11 (degree 3), " : "";
    if (degree < 4) missing += "Y00, Y20, Y12 (degree 4), ";
    if (degree < 5) missing += "Y01, Y21 (degree 5), ";
    missing += "Y10, Y30 and the Dunham fundamental (degree 6)";
    if (!with_anharmonicity) missing += ", and for the second-order fundamental omega_e - 2 omega_e x_e (degree 4)";
    work.warn("Norder " + std::to_string(degree) + " is too low for Dunham's " + missing +
              ": they are null, not computed with the missing a_n taken as 0.");
  }
  // Both fundamentals must exist, so this can speak only from degree 6 on. The figure printed is
  // signed, second order minus Dunham: 2141.9 against 2143.4 reads as -1.5.
  if (dunham.fundamental_cm && dunham.second_order_fundamental_cm &&
      std::fabs(*dunham.fundamental_cm - *dunham.second_order_fundamental_cm) > 1.0) {
    work.warn("The second-order fundamental omega_e - 2 omega_e x_e differs from the Dunham series' G(1) - G(0) by " +
              text(*dunham.second_order_fundamental_cm - *dunham.fundamental_cm, 3) +
              " cm-1: second-order perturbation theory falls short for this molecule.");
  }
  work.out.dunham = dunham;
}

// The vibrational levels of the fitted curve over the points' window.
void analyse_levels(Work& work) {
  const CaseInput& in = work.input;
  // The shorter list sets the count, so that each distance used has an energy; the minimum and
  // maximum below are taken over the same points.
  const std::size_t points = std::min(in.distance_bohr.size(), in.energy_hartree.size());
  if (points == 0) return;
  LevelsInput levels;
  levels.coefficients = work.out.stable_fit ? work.out.stable_fit->coefficients : in.coefficients;
  levels.expansion_point_bohr = in.expansion_point_bohr;
  const auto [lowest, highest] = std::minmax_element(in.distance_bohr.begin(), in.distance_bohr.begin() + points);
  levels.window_min_bohr = *lowest;
  levels.window_max_bohr = *highest;
  levels.first_point_energy_hartree = in.energy_hartree.front();
  levels.last_point_energy_hartree = in.energy_hartree[points - 1];
  levels.reduced_mass_u = in.constants->reduced_mass_u;
  const LevelTrustInput trust{std::span(in.distance_bohr).first(points), std::span(in.energy_hartree).first(points),
                              levels, in.norder, work.scanned_fits};
  // The judgement reads the degree scan's fits, so fit_scanned_degrees must have run before this
  // step.
  work.out.levels = judge_level_trust(vibrational_levels(levels), trust);
  for (const std::string& sentence : work.out.levels->warnings) work.warn(sentence);
}

// Every level of the curve through the points, with the case's reduced mass.
void analyse_points_curve_levels(Work& work, const AnalysisOptions& options) {
  const CaseInput& in = work.input;
  const std::size_t points = std::min(in.distance_bohr.size(), in.energy_hartree.size());
  // The points are copied because levels_of_points takes its vectors by value and moves them on,
  // while the case's input must stay as it is.
  work.out.points_curve_levels = levels_of_points(
      std::vector<double>(in.distance_bohr.begin(), in.distance_bohr.begin() + std::ptrdiff_t(points)),
      std::vector<double>(in.energy_hartree.begin(), in.energy_hartree.begin() + std::ptrdiff_t(points)),
      *in.constants, options);
  for (const std::string& sentence : work.out.points_curve_levels->warnings) work.warn(sentence);
}

// Reads the finished rows of the degree scan, so it belongs after scan_degrees; the warnings are a
// temporary list and can be moved from.
void check_degree_convergence(Work& work) {
  for (std::string& sentence : degree_convergence_warnings(work.out.degree_scan, work.input.norder)) {
    work.warn(std::move(sentence));
  }
}

void recommend_constants(Work& work) {
  const CaseInput& in = work.input;
  const std::size_t points = work.x.size();
  Recommendation recommendation =
      recommended_values({std::span(in.distance_bohr).first(points), work.x, std::span(in.energy_hartree).first(points),
                          work.scanned_fits, work.out.degree_scan, in.norder});
  work.out.recommended = recommendation.constants;
  for (std::string& sentence : recommendation.warnings) work.warn(std::move(sentence));
}

// The run's advisory of a unit slip, where the run could not give it: when
// the constants come from --masses (the run had no omega_e nor atoms; the
// atoms are inferred from the masses). Then the force constant at the
// stable fit's minimum, which no molecule exceeds: energies in eV read as
// hartree pass rule 2 for heavy molecules and not this.
void check_unit_slip(Work& work) {
  // A slip seen from the masses ends the step, so a case does not get two warnings about its
  // units.
  if (const std::optional<std::string> slip = unit_slip_warning_from_masses(work.input)) {
    work.warn(run_warning_sentence(*slip));
    return;
  }
  if (!work.fit || !work.out.minimum_bohr || work.input.distance_bohr.empty() || is_whole_scan_case(work.input)) return;
  const auto [lowest, highest] = std::minmax_element(work.input.distance_bohr.begin(), work.input.distance_bohr.end());
  // A minimum on an end point counts as outside here, because the curvature there is not supported
  // by points on both sides.
  if (*work.out.minimum_bohr <= *lowest || *work.out.minimum_bohr >= *highest) return;
  const std::vector<double> at_minimum = shifted(as_vector(work.fit->coefficients), *work.minimum_displacement);
  if (at_minimum.size() < 3) return;
  // The force constant is the second derivative at the minimum, twice the quadratic coefficient:
  // 0.18 gives 0.36 hartree/bohr^2. The size test above keeps out fits below degree 2, which have
  // no such coefficient.
  if (const auto stiff = force_constant_warning(2.0 * at_minimum[2])) {
    work.warn(run_warning_sentence(*stiff + ": energies in eV, or in another unit than hartree, read as hartree give "
                                            "this (brevon-deck --e-unit)"));
  }
}

// A case whose deck names no isotopes and that no --masses reaches: nothing
// in it can have constants or levels, which a user should not find out from
// their absence alone.
void say_what_needs_masses(Work& work) {
  const CaseInput& in = work.input;
  // Silent when the case has constants, and when Npert is 0: the deck then asks for isotopes
  // itself, and advice to give masses would not fit.
  if (in.constants || in.npert == 0) return;
  if (is_whole_scan_case(in)) {
    work.warn("This case is brevon-deck's whole scan and no masses were given, so it has no levels of the curve "
              "through the points: give the atoms' masses with --masses " + std::to_string(in.case_number) +
              ":A,B (in u).");
    return;
  }
  work.warn("The deck names no isotopes for this case (Npert " + std::to_string(in.npert) +
            ") and no masses were given, so it has no spectroscopic constants, recommended values, Dunham constants "
            "or levels: give the atoms' masses with --masses A,B (in u; --masses " + std::to_string(in.case_number) +
            ":A,B for this case alone).");
}

// The masses of --masses: what they gave the case, or why not.
void say_where_the_masses_come_from(Work& work) {
  // A case marked as used must have its constants filled, since the masses are read from them
  // without a test. The whole-scan case comes first because only its levels through the points use
  // the masses.
  const CaseInput& in = work.input;
  if (in.given_masses == CaseInput::MassesUse::used && is_whole_scan_case(in)) {
    work.warn("The levels of the curve through the points take the atomic masses of --masses, " +
              text(in.constants->isotope_a.mass_u, 12) + " u and " + text(in.constants->isotope_b.mass_u, 12) +
              " u (reduced mass " + text(in.constants->reduced_mass_u, 12) + " u).");
  } else if (in.given_masses == CaseInput::MassesUse::used) {
    work.warn("The constants, Dunham's constants and levels take the atomic masses of --masses, " +
              text(in.constants->isotope_a.mass_u, 12) + " u and " + text(in.constants->isotope_b.mass_u, 12) +
              " u (reduced mass " + text(in.constants->reduced_mass_u, 12) +
              " u): the deck names no isotopes, so the report has no constants.");
  } else if (in.given_masses == CaseInput::MassesUse::not_used) {
    work.warn("The deck names the isotopes of this case, so its constants take the isotope table's masses, as the "
              "report's do; --masses is not used for it.");
  }
}

// Both atoms the same isotope: a homonuclear molecule, whose fundamental
// band is infrared-inactive.
bool homonuclear(const ReportedConstants& molecule) {
  // Both parts must agree: atoms with the same number but different masses are not taken as
  // homonuclear. The masses are compared exactly, so a difference in the last digit counts.
  return molecule.isotope_a.number == molecule.isotope_b.number && molecule.isotope_a.mass_u == molecule.isotope_b.mass_u;
}

}  // namespace

// Depends on its arguments alone and not on a Work, so it can be called for points that belong to
// no case; its warnings stay in the result for the caller to pass on.
PointsCurveLevels levels_of_points(std::vector<double> distance_bohr, std::vector<double> energy_hartree,
                                   const ReportedConstants& molecule, const AnalysisOptions& options) {
  PointsCurveLevelsInput levels;
  levels.distance_bohr = std::move(distance_bohr);
  levels.energy_hartree = std::move(energy_hartree);
  levels.reduced_mass_u = molecule.reduced_mass_u;
  levels.jmax = options.jmax;
  levels.temperature_k = options.temperature_k;
  levels.asymptote_hartree = options.asymptote_hartree;
  PointsCurveLevels out = points_curve_levels(levels);
  // Set after the levels are computed, since it marks the finished result and leaves the band's
  // lines in place. The warning is added only if there is a band to explain.
  out.infrared_inactive = homonuclear(molecule);
  if (out.infrared_inactive && out.fundamental_band) {
    out.warnings.push_back(
        "The molecule is homonuclear: it has no infrared band (Raman only) nor pure rotational lines, so the page "
        "draws none; the JSON's band lines are where the levels put them, with the populations at " +
        text(options.temperature_k, 6) + " K.");
  }
  return out;
}

CaseAnalysis analyse_case(const CaseInput& input, const AnalysisOptions& options) {
  CaseAnalysis out;
  // The empty braces follow the order of Work's members: displacements, fit, minimum and scanned
  // fits. The output is declared first because Work refers to it.
  Work work{input, out, {}, {}, {}, {}};
  // The run's own warnings about the case come first.
  for (const std::string& warning : input.warnings) work.warn(run_warning_sentence(warning));
  // Points beyond the shorter list are dropped, so work.x never has more entries than there are
  // energies.
  const std::size_t points = std::min({input.distance_bohr.size(), input.energy_hartree.size()});
  for (std::size_t k = 0; k < points; ++k) work.x.push_back(input.distance_bohr[k] - input.expansion_point_bohr);

  analyse_stable_fit(work);
  check_points_around_minimum(work);
  check_expansion_point(work);
  say_where_the_masses_come_from(work);
  say_what_needs_masses(work);
  check_unit_slip(work);
  const bool with_constants = input.constants.has_value();
  std::optional<double> reduced_mass;
  if (with_constants) reduced_mass = input.constants->reduced_mass_u;
  // Fitted once and kept in Work, because four later steps use the same fits. The scan runs with
  // or without masses; an empty reduced mass is passed on when the case has no constants.
  work.scanned_fits = fit_scanned_degrees(work.x, std::span(input.energy_hartree).first(points));
  out.degree_scan = scan_degrees(work.scanned_fits, points, input.expansion_point_bohr, reduced_mass);
  check_degree_scan_rows(work);
  check_residual_waves(work);
  // A whole-scan case has Npert not 0, so constants here mean that masses were given. Without them
  // neither branch runs, and say_what_needs_masses has already told the user.
  if (with_constants && is_whole_scan_case(input)) {
    work.warn("This case is brevon-deck's whole scan: a polynomial carried over a whole curve is not the "
              "molecule's, so it gives no constants, recommended values, Dunham constants or levels of its own; "
              "those come from the window's case, and the levels here are those of the curve through the points.");
    analyse_points_curve_levels(work, options);
  } else if (with_constants) {
    // The steps here read in.constants without testing it, so they must stay inside this branch.
    analyse_constants(work);
    check_window_height(work);
    analyse_dunham(work);
    check_degree_convergence(work);
    recommend_constants(work);
    analyse_levels(work);
    analyse_points_curve_levels(work, options);
  }
  return out;
}

bool is_whole_scan_case(const CaseInput& input) {
  // A view into the input's title, so trimming the blanks at its end copies nothing and leaves the
  // title unchanged; a padded title still matches.
  std::string_view title = input.title;
  while (!title.empty() && title.back() == ' ') title.remove_suffix(1);
  // The title alone does not decide: a case whose title ends the same way but has Nexpnd 0 or
  // Npert 0 is analysed as an ordinary one.
  return input.nexpnd != 0 && input.npert != 0 && title.ends_with(kWholeScanTitleEnd);
}

}  // namespace brevon::analysis
