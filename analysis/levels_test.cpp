#include "analysis/levels.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/level_solver.h"

namespace brevon::analysis {
namespace {

// Exact Morse curves in atomic units, their closed-form levels, and
// polynomials of them about re.
struct Morse {
  const char* name;
  double depth_hartree, range_per_bohr, re_bohr, reduced_mass_u;
  double mass_me() const { return reduced_mass_u * physical::kReportConstantsElectronMassesPerU; }
  double operator()(double r) const {
    const double e = std::exp(-range_per_bohr * (r - re_bohr));
    return depth_hartree * (1.0 - e) * (1.0 - e);
  }
  double omega() const { return range_per_bohr * std::sqrt(2.0 * depth_hartree / mass_me()); }
  double omega_x() const { return range_per_bohr * range_per_bohr / (2.0 * mass_me()); }
  // E(v) = we (v + 1/2) - wexe (v + 1/2)^2 in cm-1.
  double level_cm(int v) const {
    const double x = v + 0.5;
    return (omega() * x - omega_x() * x * x) * physical::kReportConstantsCmPerHartree;
  }
  // Where the curve stands at fraction f of the depth, inside and outside.
  double inner_at(double f) const { return re_bohr - std::log(1.0 + std::sqrt(f)) / range_per_bohr; }
  double outer_at(double f) const { return re_bohr - std::log(1.0 - std::sqrt(f)) / range_per_bohr; }
  // The Taylor polynomial about re: c_k = De (-a)^k (2^k - 2) / k!.
  std::vector<double> taylor(int degree) const {
    std::vector<double> c(degree + 1, 0.0);
    double term = 1.0;  // (-a)^k / k!
    for (int k = 1; k <= degree; ++k) {
      term *= -range_per_bohr / k;
      c[k] = depth_hartree * term * (std::pow(2.0, k) - 2.0);
    }
    return c;
  }
};

// CO-like (12C16O: omega_e 2169.8, omega_e x_e 13.288 cm-1) and I2-like
// (127I2: 214.5 and 0.6147 cm-1) curves, and the H2-like one of the bench.
const Morse kCo{"CO-like", 0.40359, 1.23017, 2.132, 6.856209};
const Morse kIodine{"I2-like", 0.085258, 0.80486, 5.039, 63.4522};
const Morse kHydrogen{"H2-like", 0.1745, 1.03, 1.40, 1.007825035 / 2.0};

// Least squares of degree `degree` in x = r - centre, solved by Householder
// QR on x scaled by the half-window and unscaled afterwards.
std::vector<double> least_squares(const std::vector<double>& r, const std::vector<double>& energy, double centre,
                                  int degree) {
  double half = 0.0;
  for (double x : r) half = std::max(half, std::abs(x - centre));
  Eigen::MatrixXd design(r.size(), degree + 1);
  Eigen::VectorXd rhs(r.size());
  for (std::size_t i = 0; i < r.size(); ++i) {
    const double t = (r[i] - centre) / half;
    double power = 1.0;
    for (int k = 0; k <= degree; ++k, power *= t) design(i, k) = power;
    rhs(i) = energy[i];
  }
  const Eigen::VectorXd scaled = design.colPivHouseholderQr().solve(rhs);
  std::vector<double> c(degree + 1);
  for (int k = 0; k <= degree; ++k) c[k] = scaled(k) / std::pow(half, k);
  return c;
}

// The levels of a curve known as points from f De inside to f De outside.
LevelsInput fitted_window(const Morse& morse, double fraction, int points, int degree) {
  std::vector<double> r, energy;
  const double from = morse.inner_at(fraction), to = morse.outer_at(fraction);
  for (int i = 0; i < points; ++i) {
    r.push_back(from + (to - from) * i / (points - 1));
    energy.push_back(morse(r.back()));
  }
  LevelsInput input;
  input.coefficients = least_squares(r, energy, morse.re_bohr, degree);
  input.expansion_point_bohr = morse.re_bohr;
  input.window_min_bohr = from;
  input.window_max_bohr = to;
  input.first_point_energy_hartree = energy.front();
  input.last_point_energy_hartree = energy.back();
  input.reduced_mass_u = morse.reduced_mass_u;
  return input;
}

// A curve given exactly by its coefficients over [from, to], with the
// curve's values there as the end-point energies.
LevelsInput exact_window(std::vector<double> coefficients, double centre, double from, double to,
                         double reduced_mass_u) {
  LevelsInput input;
  input.coefficients = std::move(coefficients);
  input.expansion_point_bohr = centre;
  input.window_min_bohr = from;
  input.window_max_bohr = to;
  const auto value = [&](double r) {
    double sum = 0.0;
    for (std::size_t k = input.coefficients.size(); k-- > 0;) sum = sum * (r - centre) + input.coefficients[k];
    return sum;
  };
  input.first_point_energy_hartree = value(from);
  input.last_point_energy_hartree = value(to);
  input.reduced_mass_u = reduced_mass_u;
  return input;
}

bool any_warning_has(const VibrationalLevels& result, const std::string& text) {
  for (const std::string& sentence : result.warnings) {
    if (sentence.find(text) != std::string::npos) return true;
  }
  return false;
}

std::string all_warnings(const VibrationalLevels& result) {
  std::string text;
  for (const std::string& sentence : result.warnings) text += sentence + "\n";
  return text;
}

struct WindowCase {
  const Morse* morse;
  double fraction;  // of the depth, at both ends of the window
};

const WindowCase kFittedWindows[] = {{&kCo, 0.2}, {&kCo, 0.3}, {&kIodine, 0.2}, {&kIodine, 0.3}};

// Every level of a polynomial fit (40 points, degree 12) is within its edge
// error of the closed form, up to 1e-4 cm-1 of fit and grid; every trusted
// one within 0.02 cm-1; and the fundamental, where given, is we - 2 wexe.
TEST(Levels, TrustedLevelsOfMorseFitsMatchTheClosedFormAndTheEdgeErrorBoundsEveryError) {
  for (const WindowCase& window : kFittedWindows) {
    const Morse& morse = *window.morse;
    const VibrationalLevels result = vibrational_levels(fitted_window(morse, window.fraction, 40, 12));
    const std::string label = std::string(morse.name) + " to " + std::to_string(window.fraction) + " De";
    ASSERT_FALSE(result.levels.empty()) << label;
    ASSERT_TRUE(result.levels.front().trusted) << label << "\n" << all_warnings(result);
    for (const VibrationalLevel& level : result.levels) {
      const double error = level.energy_cm - morse.level_cm(level.v);
      EXPECT_LE(std::abs(error), level.edge_error_cm + 1e-4) << label << " v = " << level.v;
      EXPECT_EQ(level.trusted, level.edge_error_cm < 0.01) << label << " v = " << level.v;
      if (level.trusted) {
        EXPECT_LT(std::abs(error), 0.02) << label << " v = " << level.v;
      }
      EXPECT_NEAR(level.term_cm, level.energy_cm - result.levels.front().energy_cm, 1e-9);
      EXPECT_LT(level.energy_cm, *result.well_top_cm) << label;
    }
    if (result.fundamental_cm) {
      const double second_order = (morse.omega() - 2.0 * morse.omega_x()) * physical::kReportConstantsCmPerHartree;
      EXPECT_NEAR(*result.fundamental_cm, second_order, 0.04) << label;
    }
    ASSERT_TRUE(result.zero_point_energy_cm.has_value()) << label;
    EXPECT_NEAR(*result.zero_point_energy_cm, morse.level_cm(0), 0.02) << label;
  }
}

// With the curve exact inside the window (a Taylor polynomial of degree 30,
// exact to rounding there), the edge error alone bounds the error, also where
// it is hundreds of cm-1 (the light molecule).
TEST(Levels, TheEdgeErrorBoundsTheErrorOfEveryLevelOfAnExactCurve) {
  for (const WindowCase& window : {WindowCase{&kHydrogen, 0.3}, WindowCase{&kHydrogen, 0.6},
                                   WindowCase{&kCo, 0.15}, WindowCase{&kIodine, 0.3}}) {
    const Morse& morse = *window.morse;
    const VibrationalLevels result =
        vibrational_levels(exact_window(morse.taylor(30), morse.re_bohr, morse.inner_at(window.fraction),
                                        morse.outer_at(window.fraction), morse.reduced_mass_u));
    ASSERT_FALSE(result.levels.empty()) << morse.name;
    for (const VibrationalLevel& level : result.levels) {
      EXPECT_LE(std::abs(level.energy_cm - morse.level_cm(level.v)), level.edge_error_cm + 1e-4)
          << morse.name << " to " << window.fraction << " De, v = " << level.v;
    }
  }
}

// B0 of the fits against v = 0 of the whole Morse curve (wide range, a four
// times finer step) and against the closed form Be - alpha_e / 2 with
// Pekeris's alpha_e = 6 Be^2 (a re - 1) / we.
TEST(Levels, B0OfAFitMatchesTheWholeCurvesAndPekerisWithinATenThousandth) {
  for (const WindowCase& window : {WindowCase{&kCo, 0.3}, WindowCase{&kIodine, 0.3}}) {
    const Morse& morse = *window.morse;
    const VibrationalLevels result = vibrational_levels(fitted_window(morse, window.fraction, 40, 12));
    ASSERT_TRUE(result.b0_cm.has_value()) << morse.name;

    RadialProblem whole;
    whole.mass_me = morse.mass_me();
    whole.first_bohr = morse.inner_at(3.0 * 3.0);  // 9 De up the inner wall
    const double to = morse.re_bohr + 8.0 / morse.range_per_bohr;
    const double top = 0.5 * morse.depth_hartree;
    const auto intervals = static_cast<std::size_t>((to - whole.first_bohr) / (numerov_step(whole.mass_me, top) / 4.0));
    whole.step_bohr = (to - whole.first_bohr) / static_cast<double>(intervals);
    for (std::size_t i = 0; i <= intervals; ++i) whole.potential_hartree.push_back(morse(whole.first_bohr + i * whole.step_bohr));
    const double ground = *level_energy(whole, 0, 0.0, top);
    const double b0_whole = mean_centrifugal(whole, ground, level_wavefunction(whole, ground)) *
                            physical::kReportConstantsCmPerHartree;
    EXPECT_NEAR(*result.b0_cm / b0_whole, 1.0, 1e-4) << morse.name;

    const double be = 1.0 / (2.0 * morse.mass_me() * morse.re_bohr * morse.re_bohr);
    const double alpha = 6.0 * be * be * (morse.range_per_bohr * morse.re_bohr - 1.0) / morse.omega();
    EXPECT_NEAR(*result.b0_cm / ((be - 0.5 * alpha) * physical::kReportConstantsCmPerHartree), 1.0, 1e-4) << morse.name;
  }
}

TEST(Levels, HalvingTheGridStepMovesNoLevelByMoreThanATenThousandthOfAWavenumber) {
  for (const WindowCase& window : {WindowCase{&kCo, 0.3}, WindowCase{&kIodine, 0.3}, WindowCase{&kHydrogen, 0.3}}) {
    LevelsInput input = fitted_window(*window.morse, window.fraction, 40, 12);
    const VibrationalLevels coarse = vibrational_levels(input);
    input.grid_refinement = 2.0;
    const VibrationalLevels fine = vibrational_levels(input);
    ASSERT_EQ(coarse.levels.size(), fine.levels.size()) << window.morse->name;
    for (std::size_t v = 0; v < coarse.levels.size(); ++v) {
      EXPECT_NEAR(coarse.levels[v].energy_cm, fine.levels[v].energy_cm, 1e-4) << window.morse->name << " v = " << v;
      EXPECT_NEAR(coarse.levels[v].edge_error_cm, fine.levels[v].edge_error_cm, 1e-4) << window.morse->name;
      EXPECT_NEAR(coarse.levels[v].bv_cm / fine.levels[v].bv_cm, 1.0, 1e-7) << window.morse->name;
    }
  }
}

// The points of examples/h2.deck (1.1 to 1.9 bohr), fitted with degree 8.
TEST(Levels, TheH2ExampleWindowTrustsNoLevelAndNamesTheWindow) {
  const std::vector<double> r = {1.10, 1.20, 1.25, 1.30, 1.32, 1.34, 1.36, 1.38, 1.39, 1.40, 1.41,
                                 1.42, 1.44, 1.46, 1.48, 1.50, 1.55, 1.60, 1.70, 1.80, 1.90};
  const std::vector<double> energy = {
      -1.1500573677385650, -1.1649352434403099, -1.1694196273909022, -1.1723471490380904, -1.1731387363334793,
      -1.1737348749583451, -1.1741484985704193, -1.1743916836322532, -1.1744529172784574, -1.1744757142204434,
      -1.1744613708706800, -1.1744111412392317, -1.1742078365850950, -1.1738750427492034, -1.1734214182920817,
      -1.1728550795785838, -1.1709949198970180, -1.1685833733714593, -1.1624587268984588, -1.1550687376116094,
      -1.1468506970296887};
  LevelsInput input;
  input.coefficients = least_squares(r, energy, 1.40, 8);
  input.expansion_point_bohr = 1.40;
  input.window_min_bohr = 1.10;
  input.window_max_bohr = 1.90;
  input.first_point_energy_hartree = energy.front();
  input.last_point_energy_hartree = energy.back();
  input.reduced_mass_u = 1.007825035 / 2.0;
  const VibrationalLevels result = vibrational_levels(input);
  ASSERT_FALSE(result.levels.empty());
  for (const VibrationalLevel& level : result.levels) EXPECT_FALSE(level.trusted) << "v = " << level.v;
  EXPECT_FALSE(result.zero_point_energy_cm.has_value());
  EXPECT_FALSE(result.fundamental_cm.has_value());
  EXPECT_FALSE(result.b0_cm.has_value());
  EXPECT_TRUE(any_warning_has(result, "No vibrational level is trusted")) << all_warnings(result);
  EXPECT_TRUE(any_warning_has(result, "(1.1 to 1.9 bohr)")) << all_warnings(result);
  // v = 0 is the BO value, 2170 cm-1 above the minimum, within its edge error.
  EXPECT_NEAR(result.levels[0].energy_cm, 2170.0, result.levels[0].edge_error_cm + 5.0);
}

// A harmonic curve (the bench molecule's force constant, 1H1H) whose window
// is then widened to the energy the warning names: v = 0 is then just trusted.
TEST(Levels, TheReachTheWarningNamesMakesTheGroundLevelOfAHarmonicCurveTrusted) {
  const double k = 0.37, centre = 1.4, mass_u = 1.007825035 / 2.0;
  const auto harmonic = [&](double half_width) {
    return exact_window({-1.0, 0.0, 0.5 * k}, centre, centre - half_width, centre + half_width, mass_u);
  };
  const VibrationalLevels narrow = vibrational_levels(harmonic(0.4));
  ASSERT_FALSE(narrow.levels.empty());
  ASSERT_FALSE(narrow.levels[0].trusted);
  const std::string marker = "would need points up to about ";
  double reach_cm = 0.0;
  for (const std::string& sentence : narrow.warnings) {
    if (const auto at = sentence.find(marker); at != std::string::npos) reach_cm = std::stod(sentence.substr(at + marker.size()));
  }
  ASSERT_GT(reach_cm, 0.0) << all_warnings(narrow);
  const double half_width = std::sqrt(2.0 * reach_cm / physical::kReportConstantsCmPerHartree / k);
  const VibrationalLevels wide = vibrational_levels(harmonic(half_width));
  EXPECT_GT(wide.levels[0].edge_error_cm, 0.008);
  EXPECT_LT(wide.levels[0].edge_error_cm, 0.0125);
}

TEST(Levels, EachFailureReachesTheUserAsAWarning) {
  const double mass_u = 1.007825035 / 2.0;
  struct Case {
    const char* what;
    LevelsInput input;
    const char* sentence;
  };
  std::vector<Case> cases;
  // The minimum of 0.05 x + 0.02 x^2 about 1 bohr is at -0.25 bohr.
  cases.push_back({"no minimum", exact_window({-1.0, 0.05, 0.02}, 1.0, 1.0, 2.0, mass_u),
                   "no minimum inside the points' window (1 to 2 bohr)"});
  // End-point energies of 500 cm-1 on a well whose v = 0 lies near 2200 cm-1.
  LevelsInput shallow = exact_window({-1.0, 0.0, 0.185}, 1.4, 1.0, 1.8, mass_u);
  shallow.first_point_energy_hartree = shallow.last_point_energy_hartree =
      -1.0 + 500.0 / physical::kReportConstantsCmPerHartree;
  cases.push_back({"window too small", shallow, "the window is too small for v = 0"});
  LevelsInput massless = exact_window({-1.0, 0.0, 0.185}, 1.4, 1.0, 1.8, 0.0);
  cases.push_back({"no mass", massless, "not computed: the reduced mass is not positive"});
  LevelsInput broken = exact_window({-1.0, 0.0, 0.185}, 1.4, 1.0, 1.8, mass_u);
  broken.coefficients[1] = std::nan("");
  cases.push_back({"not a number", broken, "not a finite number"});
  cases.push_back({"a straight line", exact_window({-1.0, 0.1}, 1.4, 1.0, 1.8, mass_u), "degree below 2"});
  LevelsInput backwards = exact_window({-1.0, 0.0, 0.185}, 1.4, 1.8, 1.0, mass_u);
  cases.push_back({"empty window", backwards, "do not span a window"});
  // A hartree-deep well of two bismuth atoms over 12 bohr: some 1,700 levels
  // on 375,000 points, far beyond a real molecule's.
  cases.push_back({"too fine a grid", exact_window({0.0, 0.0, 1.0 / 36.0}, 7.0, 1.0, 13.0, 208.980374 / 2.0),
                   "would need more than 100000 grid points"});
  for (const Case& c : cases) {
    const VibrationalLevels result = vibrational_levels(c.input);
    EXPECT_TRUE(result.levels.empty()) << c.what;
    EXPECT_TRUE(any_warning_has(result, c.sentence)) << c.what << ":\n" << all_warnings(result);
    EXPECT_FALSE(result.zero_point_energy_cm || result.fundamental_cm || result.b0_cm) << c.what;
  }
}

// 0.185 x^2 - 0.15 x^3 turns over at x_b = 2 * 0.185 / (3 * 0.15), below the
// end-point energies given: the levels stop at the barrier.
TEST(Levels, LevelsStopAtABarrierOfTheFittedCurve) {
  LevelsInput input = exact_window({-1.0, 0.0, 0.185, -0.15}, 1.4, 0.8, 2.4, 1.007825035 / 2.0);
  input.first_point_energy_hartree = input.last_point_energy_hartree = -1.0 + 0.1;
  const double x = 2.0 * 0.185 / (3.0 * 0.15);
  const double barrier_cm = (0.185 * x * x - 0.15 * x * x * x) * physical::kReportConstantsCmPerHartree;
  const VibrationalLevels result = vibrational_levels(input);
  EXPECT_NEAR(*result.well_top_cm, barrier_cm, 1e-6);
  EXPECT_TRUE(any_warning_has(result, "turns over at 2.222 bohr")) << all_warnings(result);
  ASSERT_FALSE(result.levels.empty());
  for (const VibrationalLevel& level : result.levels) {
    EXPECT_LT(level.energy_cm, barrier_cm);
    EXPECT_LT(level.outer_turning_point_bohr, 1.4 + x);
  }
}

// The turning points of each level are where the curve reaches its energy.
TEST(Levels, TurningPointsLieOnTheCurveAtTheLevelsEnergy) {
  const Morse& morse = kCo;
  const LevelsInput input = exact_window(morse.taylor(30), morse.re_bohr, morse.inner_at(0.3), morse.outer_at(0.3),
                                         morse.reduced_mass_u);
  const VibrationalLevels result = vibrational_levels(input);
  ASSERT_GT(result.levels.size(), 3u);
  for (const VibrationalLevel& level : result.levels) {
    // Morse: r = re - ln(1 -+ sqrt(E / De)) / a.
    const double fraction = level.energy_cm / physical::kReportConstantsCmPerHartree / morse.depth_hartree;
    EXPECT_NEAR(level.inner_turning_point_bohr, morse.inner_at(fraction), 1e-9) << "v = " << level.v;
    EXPECT_NEAR(level.outer_turning_point_bohr, morse.outer_at(fraction), 1e-9) << "v = " << level.v;
  }
}

// The exact Morse curve itself over a range, as any curve the solver may take.
class MorseCurve final : public PotentialCurve {
 public:
  MorseCurve(const Morse& morse, double from, double to) : morse_(morse), from_(from), to_(to) {}
  double holds_from_bohr() const override { return from_; }
  double holds_to_bohr() const override { return to_; }
  double reference_hartree() const override { return -morse_.depth_hartree; }
  double height(double r) const override { return morse_(r); }
  double slope(double r) const override {
    const double e = std::exp(-morse_.range_per_bohr * (r - morse_.re_bohr));
    return 2.0 * morse_.depth_hartree * morse_.range_per_bohr * e * (1.0 - e);
  }
  double curvature(double r) const override {
    const double e = std::exp(-morse_.range_per_bohr * (r - morse_.re_bohr));
    const double a = morse_.range_per_bohr;
    return 2.0 * morse_.depth_hartree * a * a * e * (2.0 * e - 1.0);
  }

 private:
  Morse morse_;
  double from_, to_;
};

// Every level of a curve that is not a polynomial, below the top the caller
// gives, is the closed form within its edge error; wide ranges trust them.
TEST(Levels, TheLevelsOfAnyCurveInItsRangeMatchTheClosedForm) {
  for (const Morse* morse : {&kHydrogen, &kCo}) {
    const MorseCurve curve(*morse, morse->inner_at(4.0), morse->outer_at(0.995));
    WellSearch search;
    search.start_bohr = morse->re_bohr + 0.5;
    search.top_limit_hartree = -0.2 * morse->depth_hartree;  // 0.8 De above the minimum
    search.reduced_mass_u = morse->reduced_mass_u;
    search.curve_name = "Morse curve";
    const WellLevels solved = well_levels(curve, search);
    ASSERT_TRUE(solved.well.has_value()) << morse->name;
    EXPECT_NEAR(*solved.result.minimum_bohr, morse->re_bohr, 1e-9) << morse->name;
    EXPECT_NEAR(*solved.result.minimum_hartree, -morse->depth_hartree, 1e-14) << morse->name;
    const auto& levels = solved.result.levels;
    ASSERT_FALSE(levels.empty()) << morse->name;
    EXPECT_NEAR(*solved.result.well_top_cm, 0.8 * morse->depth_hartree * physical::kReportConstantsCmPerHartree, 1e-6);
    // Every level below the top is listed.
    EXPECT_GT(morse->level_cm(static_cast<int>(levels.size())), *solved.result.well_top_cm) << morse->name;
    for (const VibrationalLevel& level : levels) {
      EXPECT_NEAR(level.energy_cm, morse->level_cm(level.v), level.edge_error_cm + 1e-4)
          << morse->name << " v = " << level.v;
      EXPECT_TRUE(level.trusted) << morse->name << " v = " << level.v;
    }
    // The wavefunctions kept for the error estimates are those a solve of the
    // same level gives afresh, bit for bit.
    ASSERT_EQ(solved.wall_wavefunctions.size(), levels.size()) << morse->name;
    for (std::size_t v = 0; v < levels.size(); ++v) {
      EXPECT_EQ(solved.wall_wavefunctions[v], level_wavefunction(solved.wall, solved.wall_levels_hartree[v]))
          << morse->name << " v = " << v;
    }
  }
}

TEST(Levels, ThePhysicalConstantsAreThoseOfTheReportsOmegaEAndBe) {
  // E_h / (h c) and (1 g / N_A) E_h a0^2 / hbar^2 from h = 6.6260755e-34 J s,
  // E_h = 4.3597482e-18 J, a0 = 0.529177249e-10 m, N_A = 6.0221367e23,
  // c = 29979245800 cm/s, in 40-digit decimal arithmetic.
  EXPECT_NEAR(physical::kReportConstantsCmPerHartree, 219474.62923185407, 1e-9);
  EXPECT_NEAR(physical::kReportConstantsElectronMassesPerU, 1822.8884887314651, 1e-10);
  // hbar^2 / (2 u A^2) in cm-1: the report's B_e of re = 1 A, mu = 1 u.
  const double bohr_angstrom = 0.529177249;
  EXPECT_NEAR(physical::kReportConstantsCmPerHartree * bohr_angstrom * bohr_angstrom / (2.0 * physical::kReportConstantsElectronMassesPerU),
              16.857631431880221, 1e-12);
}

}  // namespace
}  // namespace brevon::analysis
