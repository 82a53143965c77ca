#include "analysis/points_curve_levels.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "analysis/levels.h"
#include "analysis/points_curve.h"

namespace brevon::analysis {
namespace {

constexpr double kBohrPerAngstrom = 1.0 / 0.529177210903;

struct Morse {
  const char* name;
  double depth_hartree, range_per_bohr, re_bohr, reduced_mass_u;
  double mass_me() const { return reduced_mass_u * physical::kReportConstantsElectronMassesPerU; }
  double operator()(double r) const {
    const double e = std::exp(-range_per_bohr * (r - re_bohr));
    return depth_hartree * (1.0 - e) * (1.0 - e);
  }
  // E(v, J = 0) = we (v + 1/2) - wexe (v + 1/2)^2 in cm-1.
  double level_cm(int v) const {
    const double omega = range_per_bohr * std::sqrt(2.0 * depth_hartree / mass_me());
    const double omega_x = range_per_bohr * range_per_bohr / (2.0 * mass_me());
    const double x = v + 0.5;
    return (omega * x - omega_x * x * x) * physical::kReportConstantsCmPerHartree;
  }
  double inner_at(double fraction) const { return re_bohr - std::log(1.0 + std::sqrt(fraction)) / range_per_bohr; }
};

const Morse kHydrogen{"H2-like", 0.1745, 1.03, 1.40, 1.007825035 / 2.0};
const Morse kCo{"CO-like", 0.40359, 1.23017, 2.132, 6.856209};
const Morse kHf{"HF-like", 0.225, 1.17, 1.733, 0.957055};
const Morse kIodine{"I2-like", 0.085258, 0.80486, 5.039, 63.4522};

double six_digits(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.5e", x);
  return std::strtod(text, nullptr);
}

// A scan as quantum chemists make one: 0.1 bohr apart up the inner wall
// above 1.2 De, `near_angstrom` apart from there to 1 angstrom beyond the
// minimum, then 0.2 bohr apart to 4 bohr beyond it and 1 bohr apart to 15.
// How a scan's energies are given: exact, to 6 significant digits in
// hartree, or to 6 significant digits in cm-1 and converted to hartree.
enum class Digits { exact, six_in_hartree, six_in_wavenumbers };

template <class Curve>
PointsCurveLevelsInput scan(const Curve& curve, double re_bohr, double inner_bohr, double near_angstrom,
                             double reduced_mass_u, Digits digits) {
  PointsCurveLevelsInput input;
  input.reduced_mass_u = reduced_mass_u;
  input.jmax = 0;  // the levels alone; the terms have their own tests
  for (double r = inner_bohr; r < re_bohr + 15.0 + 1e-9;) {
    input.distance_bohr.push_back(r);
    const double e = curve(r);
    constexpr double kWavenumbersPerHartree = 219474.6313632;  // brevon-deck's factor
    input.energy_hartree.push_back(digits == Digits::exact            ? e
                                   : digits == Digits::six_in_hartree ? six_digits(e)
                                                                      : six_digits(e * kWavenumbersPerHartree) /
                                                                            kWavenumbersPerHartree);
    const double beyond = r - re_bohr;
    r += beyond < -0.5 || beyond > 4.0 ? (beyond > 4.0 ? 1.0 : 0.1)
         : beyond > 1.0 * kBohrPerAngstrom ? 0.2 : near_angstrom * kBohrPerAngstrom;
  }
  return input;
}

struct Grid {
  double near_angstrom;
  Digits digits;
};

// Every level of exact Morse curves on such scans against the closed form:
// a trusted level is within 0.02 cm-1, no level 0.05 cm-1 off is trusted,
// and on the fine grids every level below 80 % of the top is trusted.
TEST(PointsCurveLevels, MorseLevelsOnQuantumChemistsGridsAgreeWithTheClosedFormWhereTrusted) {
  for (const Morse* morse : {&kHydrogen, &kCo, &kHf}) {
    for (const Grid grid : {Grid{0.005, Digits::exact}, Grid{0.01, Digits::exact}, Grid{0.02, Digits::exact},
                            Grid{0.05, Digits::exact}, Grid{0.005, Digits::six_in_hartree},
                            Grid{0.02, Digits::six_in_hartree}, Grid{0.05, Digits::six_in_hartree},
                            Grid{0.005, Digits::six_in_wavenumbers}, Grid{0.02, Digits::six_in_wavenumbers}}) {
      const std::string label = std::string(morse->name) + " at " + std::to_string(grid.near_angstrom) + " A" +
                                (grid.digits == Digits::exact            ? ""
                                 : grid.digits == Digits::six_in_hartree ? ", 6 digits in hartree"
                                                                         : ", 6 digits in cm-1");
      // The inner wall up to 6 De: 0.1 bohr steps above 1.2 De.
      const auto input = scan(*morse, morse->re_bohr, morse->inner_at(6.0), grid.near_angstrom,
                              morse->reduced_mass_u, grid.digits);
      const PointsCurveLevels found = points_curve_levels(input);
      ASSERT_TRUE(found.top_cm) << label;
      ASSERT_FALSE(found.levels.empty()) << label;
      for (const PointsCurveLevel& level : found.levels) {
        const double error = std::abs(level.energy_cm - morse->level_cm(level.v));
        if (level.trusted) {
          EXPECT_LT(error, 0.02) << label << ", v = " << level.v;
        }
        if (error > 0.05) {
          EXPECT_FALSE(level.trusted) << label << ", v = " << level.v << " is " << error << " off";
        }
        if (grid.near_angstrom <= 0.01 && grid.digits == Digits::exact && level.energy_cm < 0.8 * *found.top_cm) {
          EXPECT_TRUE(level.trusted) << label << ", v = " << level.v << ": edge " << level.edge_error_cm
                                     << ", interpolation " << level.interpolation_error_cm.value_or(-1.0);
        }
      }
    }
  }
}

// The exact Born-Oppenheimer curve of H2 (K. Pachucki, Phys. Rev. A 82,
// 032509 (2010), Table IV): r in bohr, E in hartree; 0.1 bohr apart on the
// inner wall, 0.01 to 0.05 near the minimum, 1 bohr apart out to 20.
const std::vector<std::pair<double, double>> kH2Curve = {
    {0.10, 7.1272167311320},
    {0.20, 2.19780329522618},
    {0.30, 0.619241659796226},
    {0.40, -0.120230341178823},
    {0.50, -0.526638758743001},
    {0.60, -0.7696354294859092},
    {0.70, -0.9220274615274636},
    {0.80, -1.0200566663605151},
    {0.90, -1.0836432399588343},
    {1.00, -1.1245397195468709},
    {1.10, -1.1500573677385650},
    {1.20, -1.1649352434403099},
    {1.25, -1.1694196273909022},
    {1.30, -1.1723471490380904},
    {1.32, -1.1731387363334793},
    {1.34, -1.1737348749583451},
    {1.36, -1.1741484985704193},
    {1.38, -1.1743916836322532},
    {1.39, -1.1744529172784574},
    {1.40, -1.1744757142204434},
    {1.41, -1.1744613708706800},
    {1.42, -1.1744111412392317},
    {1.44, -1.1742078365850950},
    {1.46, -1.1738750427492034},
    {1.48, -1.1734214182920817},
    {1.50, -1.1728550795785838},
    {1.55, -1.1709949198970180},
    {1.60, -1.1685833733714593},
    {1.70, -1.1624587268984588},
    {1.80, -1.1550687376116094},
    {1.90, -1.1468506970296887},
    {2.00, -1.1381329571326480},
    {2.10, -1.1291638361013193},
    {2.20, -1.1201321168492218},
    {2.30, -1.1111817652044391},
    {2.40, -1.102422606011326},
    {2.50, -1.093938129955879},
    {2.60, -1.0857912373961321},
    {2.70, -1.0780284841838287},
    {2.80, -1.0706832334814249},
    {2.90, -1.0637780088060211},
    {3.00, -1.0573262688726617},
    {3.10, -1.0513337722680178},
    {3.20, -1.045799661432432},
    {3.30, -1.040717365351395},
    {3.40, -1.0360753951907599},
    {3.50, -1.0318580848550934},
    {3.60, -1.0280463083797348},
    {3.70, -1.024618188410962},
    {3.80, -1.021549795533649},
    {3.90, -1.018815827696496},
    {4.00, -1.0163902529506681},
    {4.20, -1.012359959683166},
    {4.40, -1.0092565162615862},
    {4.60, -1.0068952238227406},
    {4.80, -1.0051160061003838},
    {5.00, -1.0037856585839706},
    {5.20, -1.0027968163112547},
    {5.40, -1.0020650572097059},
    {5.60, -1.0015252518866137},
    {5.80, -1.0011278808524173},
    {6.00, -1.0008357076551804},
    {6.50, -1.0004005485345376},
    {7.00, -1.0001979144800381},
    {7.50, -1.0001021061478089},
    {8.00, -1.0000556049730730},
    {8.50, -1.0000321718328288},
    {9.00, -1.0000197818324911},
    {9.50, -1.0000128568768268},
    {10.00, -1.0000087557460515},
    {10.50, -1.0000061899951069},
    {11.00, -1.0000045059894362},
    {11.50, -1.0000033561745754},
    {12.00, -1.0000025459695285},
    {13.00, -1.0000015292866698},
    {14.00, -1.0000009606807911},
    {15.00, -1.0000006254536319},
    {16.00, -1.0000004195863122},
    {17.00, -1.0000002888262392},
    {18.00, -1.0000002033405059},
    {19.00, -1.0000001460282368},
    {20.00, -1.0000001067401283}};

PointsCurveLevelsInput h2_scan(double atom_mass_u) {
  PointsCurveLevelsInput input;
  for (const auto& [r, e] : kH2Curve) {
    input.distance_bohr.push_back(r);
    input.energy_hartree.push_back(e);
  }
  input.reduced_mass_u = atom_mass_u / 2.0;
  return input;
}

// Its 15 bound levels; with the proton's mass the Born-Oppenheimer D0 of
// Piszczatowski et al. (J. Chem. Theory Comput. 5, 3039 (2009)), 36112.59
// cm-1, and the fundamental 4163.40 cm-1; with the atom's, 4162.33 cm-1.
// The points alone are solved for Bv only (their edge bounds are all that
// is read of them): the energies, Bv, both edge bounds, the hard-wall
// levels and wavefunctions are the same bits as with the whole series.
TEST(PointsCurveLevels, ThePointsAloneGiveTheSameBoundsWithBvAlone) {
  for (const Morse* morse : {&kHydrogen, &kCo, &kIodine}) {
    const auto input = scan(*morse, morse->re_bohr, morse->inner_at(6.0), 0.02, morse->reduced_mass_u,
                            Digits::six_in_hartree);
    const PointsCurve curve = *PointsCurve::through(input.distance_bohr, input.energy_hartree, 7).curve;
    WellSearch search;
    search.start_bohr = morse->re_bohr;
    search.top_limit_hartree = curve.reference_hartree() + curve.heights_hartree().back();
    search.reduced_mass_u = morse->reduced_mass_u;
    search.trim_to_levels = true;
    const WellLevels whole = well_levels(curve, search);
    search.centrifugal_orders = 1;
    const WellLevels bv_alone = well_levels(curve, search);
    ASSERT_GE(whole.result.levels.size(), 3u) << morse->name;
    ASSERT_EQ(bv_alone.result.levels.size(), whole.result.levels.size()) << morse->name;
    for (std::size_t v = 0; v < whole.result.levels.size(); ++v) {
      const VibrationalLevel &a = bv_alone.result.levels[v], &b = whole.result.levels[v];
      EXPECT_EQ(a.energy_cm, b.energy_cm) << morse->name << " v = " << v;
      EXPECT_EQ(a.edge_error_cm, b.edge_error_cm) << morse->name << " v = " << v;
      EXPECT_EQ(a.bv_cm, b.bv_cm) << morse->name << " v = " << v;
      EXPECT_EQ(a.bv_edge_error_cm, b.bv_edge_error_cm) << morse->name << " v = " << v;
      EXPECT_EQ(bv_alone.wall_wavefunctions[v], whole.wall_wavefunctions[v]) << morse->name << " v = " << v;
    }
    EXPECT_EQ(bv_alone.wall_levels_hartree, whole.wall_levels_hartree) << morse->name;
    EXPECT_EQ(bv_alone.wall.potential_hartree, whole.wall.potential_hartree) << morse->name;
  }
}

TEST(PointsCurveLevels, TheExactH2CurveHasItsFifteenLevelsAndItsKnownD0) {
  // J to 30 given, so that the well, not the auto jmax, stops the top level's terms.
  PointsCurveLevelsInput to_j30 = h2_scan(1.007276466621);
  to_j30.jmax = 30;
  const PointsCurveLevels nuclear = points_curve_levels(to_j30);
  ASSERT_EQ(nuclear.levels.size(), 15u);
  for (const PointsCurveLevel& level : nuclear.levels) EXPECT_TRUE(level.trusted) << "v = " << level.v;
  ASSERT_TRUE(nuclear.d0_cm && nuclear.de_cm && nuclear.fundamental_cm && nuclear.asymptote_hartree);
  EXPECT_NEAR(*nuclear.d0_cm, 36112.59, 0.01);
  EXPECT_NEAR(*nuclear.fundamental_cm, 4163.40, 0.01);
  // De: the asymptote (-1 hartree, two H atoms) less the minimum (Pachucki: -1.1744759314 hartree at 1.4011 bohr).
  EXPECT_NEAR(*nuclear.asymptote_hartree, -1.0, 1e-8);
  EXPECT_NEAR(*nuclear.minimum_hartree, -1.1744759314002167, 1e-10);
  EXPECT_NEAR(*nuclear.minimum_bohr, 1.4011, 1e-4);
  EXPECT_NEAR(*nuclear.de_cm, 0.1744759314002167 * physical::kReportConstantsCmPerHartree, 0.01);
  ASSERT_TRUE(nuclear.top_cm && nuclear.de_uncertainty_cm);
  EXPECT_NEAR(*nuclear.top_cm, *nuclear.de_cm, 1e-6);
  EXPECT_EQ(nuclear.asymptote_source, "points");
  EXPECT_LT(*nuclear.de_uncertainty_cm, 1.0);
  const PointsCurveLevels atomic = points_curve_levels(h2_scan(1.00782503207));
  ASSERT_TRUE(atomic.fundamental_cm);
  EXPECT_NEAR(*atomic.fundamental_cm, 4162.33, 0.01);
  // The highest level's rotational terms stop where it leaves the well.
  const PointsCurveLevel& top = nuclear.levels.back();
  EXPECT_LT(top.rotational_terms_cm.size(), 31u);
  EXPECT_LT(top.rotational_terms_cm.back(), *nuclear.top_cm);
}

// A second, independent solver: Colbert and Miller's sinc-DVR (J. Chem.
// Phys. 96, 1982 (1992)) on a uniform grid, diagonalised by Eigen.
std::vector<double> dvr_levels_cm(const std::function<double(double)>& curve, double from, double to, int points,
                                  double mass_me, int j) {
  const double step = (to - from) / (points - 1);
  Eigen::MatrixXd h(points, points);
  const double kinetic = 1.0 / (2.0 * mass_me * step * step);
  for (int a = 0; a < points; ++a) {
    for (int b = 0; b < points; ++b) {
      const double sign = (a - b) % 2 == 0 ? 1.0 : -1.0;
      h(a, b) = a == b ? kinetic * physical::kPi * physical::kPi / 3.0 : kinetic * sign * 2.0 / ((a - b) * (a - b));
    }
    const double r = from + a * step;
    h(a, a) += curve(r) + j * (j + 1.0) / (2.0 * mass_me * r * r);
  }
  const Eigen::VectorXd e = Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(h, Eigen::EigenvaluesOnly).eigenvalues();
  std::vector<double> out;
  for (Eigen::Index k = 0; k < e.size(); ++k) out.push_back(e(k) * physical::kReportConstantsCmPerHartree);
  return out;
}

// Not a Morse curve: a Morse well with a Gaussian shoulder on its outer side
// and a softer inner wall, an HF-like mass, sampled 0.02 angstrom apart near
// the minimum. Each trusted level below 60 % of the top and its
// rotational terms against the DVR of the exact curve.
TEST(PointsCurveLevels, LevelsAndTermsOfAnotherShapeAgreeWithAnIndependentSolver) {
  const double mass_u = 0.957055;
  const auto curve = [](double r) {
    const double e = std::exp(-1.1 * (r - 1.73));
    return 0.2 * (1.0 - e) * (1.0 - e) + 0.01 * std::exp(-4.0 * (r - 2.6) * (r - 2.6)) - 0.003 / (1.0 + r * r);
  };
  PointsCurveLevelsInput input = scan(curve, 1.73, 0.8, 0.02, mass_u, Digits::exact);
  input.jmax = 12;
  const PointsCurveLevels found = points_curve_levels(input);
  ASSERT_TRUE(found.minimum_hartree);
  ASSERT_GE(found.levels.size(), 8u);
  const double mass_me = mass_u * physical::kReportConstantsElectronMassesPerU;
  const double zero = *found.minimum_hartree * physical::kReportConstantsCmPerHartree;
  std::vector<std::vector<double>> dvr;
  for (int j = 0; j <= 12; ++j) dvr.push_back(dvr_levels_cm(curve, 0.7, 7.5, 600, mass_me, j));
  int trusted = 0;
  for (const PointsCurveLevel& level : found.levels) {
    if (!level.trusted || level.energy_cm > 0.6 * *found.top_cm) continue;
    ++trusted;
    EXPECT_NEAR(level.energy_cm + zero, dvr[0][level.v], 0.02) << "v = " << level.v;
    for (std::size_t j = 1; j < level.rotational_terms_cm.size(); ++j) {
      EXPECT_NEAR(level.rotational_terms_cm[j] + zero, dvr[j][level.v], 0.02) << "v = " << level.v << ", J = " << j;
    }
    EXPECT_EQ(level.rotational_terms_cm.size(), 13u) << "v = " << level.v;
  }
  EXPECT_GE(trusted, 6);
}

// R(J) = E(1, J + 1) - E(0, J) and P(J) = E(1, J - 1) - E(0, J), with
// strengths (J + 1) or J times exp(-(E(0, J) - E(0, 0)) / kT), the strongest
// 1; the pure rotational lines E(0, J + 1) - E(0, J).
TEST(PointsCurveLevels, TheBandsLinesAndStrengthsComeFromTheTermsOfVZeroAndOne) {
  PointsCurveLevelsInput input = scan(kHf, kHf.re_bohr, kHf.inner_at(6.0), 0.01, kHf.reduced_mass_u, Digits::exact);
  input.jmax = 20;
  const PointsCurveLevels found = points_curve_levels(input);
  ASSERT_TRUE(found.fundamental_band && found.rotational_lines_cm);
  const auto& e0 = found.levels[0].rotational_terms_cm;
  const auto& e1 = found.levels[1].rotational_terms_cm;
  ASSERT_EQ(e0.size(), 21u);
  ASSERT_EQ(e1.size(), 21u);
  const BandLines& band = *found.fundamental_band;
  ASSERT_EQ(band.r_branch_cm.size(), 20u);
  ASSERT_EQ(band.p_branch_cm.size(), 20u);
  const double kt = 0.6950348 * 296.0;
  double strongest = 0.0;
  for (int j = 0; j < 20; ++j) strongest = std::max(strongest, (j + 1) * std::exp(-(e0[j] - e0[0]) / kt));
  for (int j = 1; j <= 20; ++j) strongest = std::max(strongest, j * std::exp(-(e0[j] - e0[0]) / kt));
  for (int j = 0; j < 20; ++j) {
    EXPECT_DOUBLE_EQ(band.r_branch_cm[j], e1[j + 1] - e0[j]);
    EXPECT_NEAR(band.r_branch_strengths[j], (j + 1) * std::exp(-(e0[j] - e0[0]) / kt) / strongest, 1e-12);
    EXPECT_DOUBLE_EQ(band.p_branch_cm[j], e1[j] - e0[j + 1]);
    EXPECT_NEAR(band.p_branch_strengths[j], (j + 1) * std::exp(-(e0[j + 1] - e0[0]) / kt) / strongest, 1e-12);
    EXPECT_DOUBLE_EQ((*found.rotational_lines_cm)[j], e0[j + 1] - e0[j]);
  }
  // The band origin lies between P(1) and R(0), about 2 B apart.
  EXPECT_LT(band.p_branch_cm[0], *found.fundamental_cm);
  EXPECT_GT(band.r_branch_cm[0], *found.fundamental_cm);
}

// A tail typed to six significant digits in cm-1 ends in points of equal
// energy: flat, so the points reach the dissociation limit and De is the
// last energy (the Morse curve's depth to the digit it was typed with).
TEST(PointsCurveLevels, ATailOfEqualRoundedEnergiesReachesTheAsymptote) {
  const double cm_per_hartree = 219474.6313632;
  PointsCurveLevelsInput input;
  input.reduced_mass_u = kHydrogen.reduced_mass_u;
  input.jmax = 0;
  const auto add = [&](double r) {
    const double cm = kHydrogen(r) * cm_per_hartree;
    const double digit = std::pow(10.0, std::floor(std::log10(cm)) - 5.0);  // six significant digits
    input.distance_bohr.push_back(r);
    input.energy_hartree.push_back(std::round(cm / digit) * digit / cm_per_hartree);
  };
  for (double r = kHydrogen.inner_at(1.5); r < kHydrogen.re_bohr + 1.0; r += 0.02) add(r);
  for (double r = kHydrogen.re_bohr + 1.0; r < kHydrogen.re_bohr + 17.0; r += 0.5) add(r);
  const std::size_t n = input.energy_hartree.size();
  ASSERT_EQ(input.energy_hartree[n - 1], input.energy_hartree[n - 2]);
  const PointsCurveLevels found = points_curve_levels(input);
  ASSERT_TRUE(found.de_cm && found.asymptote_hartree);
  EXPECT_NEAR(*found.asymptote_hartree, input.energy_hartree.back(), 1e-12);
  EXPECT_NEAR(*found.de_cm, kHydrogen.depth_hartree * cm_per_hartree, 0.1);
}

// Points that stop short of dissociation (a Morse curve to 0.45 De): De and
// D0 from the fitted tail, within their stated uncertainty of the closed
// form's, a warning that says they are estimates, and the levels above the
// last point listed up to the asymptote, none of them trusted.
TEST(PointsCurveLevels, AScanShortOfDissociationEstimatesDeFromItsTail) {
  PointsCurveLevelsInput input;
  input.reduced_mass_u = kCo.reduced_mass_u;
  input.jmax = 2;
  for (double r = kCo.inner_at(0.5); r < kCo.re_bohr + 0.9; r += 0.02) {
    input.distance_bohr.push_back(r);
    input.energy_hartree.push_back(kCo(r));
  }
  const PointsCurveLevels found = points_curve_levels(input);
  ASSERT_TRUE(found.top_cm && found.minimum_hartree && found.de_cm && found.de_uncertainty_cm && found.d0_cm);
  EXPECT_NEAR(*found.minimum_hartree, 0.0, 1e-10);  // the Morse curve's minimum, between two points
  EXPECT_EQ(found.asymptote_source, "fitted tail");
  const double de = kCo.depth_hartree * physical::kReportConstantsCmPerHartree;
  EXPECT_LE(std::abs(*found.de_cm - de), *found.de_uncertainty_cm);
  EXPECT_LT(*found.de_uncertainty_cm, 0.5 * de);
  bool said = false;
  for (const std::string& w : found.warnings) said = said || w.find("do not reach the dissociation limit") != std::string::npos;
  EXPECT_TRUE(said);
  const double last = (input.energy_hartree.back() - *found.minimum_hartree) * physical::kReportConstantsCmPerHartree;
  ASSERT_FALSE(found.levels.empty());
  EXPECT_GT(found.levels.back().energy_cm, last);
  for (const PointsCurveLevel& level : found.levels) {
    EXPECT_LT(level.energy_cm, *found.top_cm);
    EXPECT_LE(level.rotational_terms_cm.size(), 3u);
    if (level.energy_cm > last) {
      EXPECT_FALSE(level.trusted) << "v = " << level.v;
    }
  }
}

TEST(PointsCurveLevels, EachMissingCurveOrMassIsAWarning) {
  PointsCurveLevelsInput few;
  few.distance_bohr = {1.0, 1.2, 1.4, 1.6, 1.8};
  few.energy_hartree = {0.1, 0.02, 0.0, 0.02, 0.08};
  few.reduced_mass_u = 0.5;
  PointsCurveLevelsInput massless = h2_scan(0.0);
  const std::pair<const PointsCurveLevelsInput*, const char*> cases[] = {
      {&few, "The curve through the points was not made: it needs at least 7 points, and the case has 5."},
      {&massless, "The levels of the curve through the points were not computed: the reduced mass is not known."},
  };
  for (const auto& [input, sentence] : cases) {
    const PointsCurveLevels found = points_curve_levels(*input);
    EXPECT_TRUE(found.levels.empty());
    ASSERT_EQ(found.warnings.size(), 1u);
    EXPECT_EQ(found.warnings[0], sentence);
  }
}

// The default jmax on a CsI-like Morse curve (omega_e 119 cm-1, De 27000
// cm-1, re 6.265 bohr) over its lowest 2300 cm-1: the first J at which v =
// 0's population exp(-(E(0, J) - E(0, 0)) / kT) falls below 1e-3, which
// Pekeris' series E = B0 x - D x^2 (x = J (J + 1), B0 = Be - alpha_e / 2,
// alpha_e = 6 Be^2 (beta - 1) / omega_e with beta = a re, D = 4 Be^3 /
// omega_e^2) puts within one J, about 245 at 296 K and 126 at 77 K; the
// strongest R line lies far inside it. A --jmax below it cuts the band and
// says so.
TEST(PointsCurveLevels, TheDefaultJmaxGoesOnWhileVZeroIsPopulated) {
  const double mu = 132.905451961 * 126.904473 / (132.905451961 + 126.904473);
  const double omega = 119.0 / physical::kReportConstantsCmPerHartree,
               depth = 27000.0 / physical::kReportConstantsCmPerHartree;
  const Morse csi{"CsI-like", depth, omega * std::sqrt(mu * physical::kReportConstantsElectronMassesPerU / (2.0 * depth)), 6.265, mu};
  PointsCurveLevelsInput input;
  input.reduced_mass_u = mu;
  for (double r = csi.inner_at(2300.0 / 27000.0); r < 7.6; r += 0.02) {
    input.distance_bohr.push_back(r);
    input.energy_hartree.push_back(csi(r));
  }
  const double be = 1.0 / (2.0 * csi.mass_me() * csi.re_bohr * csi.re_bohr) * physical::kReportConstantsCmPerHartree;
  const double alpha = 6.0 * be * be * (csi.range_per_bohr * csi.re_bohr - 1.0) / 119.0;
  const double b0 = be - alpha / 2.0, d = 4.0 * be * be * be / (119.0 * 119.0);
  const auto predicted_j = [&](double kelvin) {
    const double limit = 0.6950348 * kelvin * std::log(1000.0);
    int j = 0;
    while (b0 * j * (j + 1.0) - d * j * j * (j + 1.0) * (j + 1.0) <= limit) ++j;
    return j;
  };
  struct Run {
    double kelvin;
    std::optional<int> jmax;
    int expected_jmax;
    bool cut;
  };
  for (const Run& run : {Run{296.0, std::nullopt, predicted_j(296.0), false},
                         Run{77.0, std::nullopt, predicted_j(77.0), false}, Run{296.0, 30, 30, true}}) {
    SCOPED_TRACE(run.kelvin);
    input.temperature_k = run.kelvin;
    input.jmax = run.jmax;
    const PointsCurveLevels found = points_curve_levels(input);
    ASSERT_GE(found.levels.size(), 2u);
    ASSERT_TRUE(found.fundamental_band);
    EXPECT_NEAR(found.reach.jmax, run.expected_jmax, run.jmax ? 0 : 1);
    EXPECT_EQ(found.reach.jmax_given, run.jmax.has_value());
    EXPECT_EQ(found.reach.band_cut_at_jmax, run.cut);
    EXPECT_EQ(int(found.levels[1].rotational_terms_cm.size()) - 1, found.reach.jmax);
    const auto& r = found.fundamental_band->r_branch_strengths;
    const auto strongest = std::max_element(r.begin(), r.end()) - r.begin();
    if (run.cut) {
      EXPECT_EQ(strongest, std::ptrdiff_t(r.size()) - 1);  // the band ends at its strongest drawn line
      std::string said;
      for (const std::string& w : found.warnings) said += w + "\n";
      EXPECT_NE(said.find("The band is cut at J = 30, the --jmax given: v = 0 there still has 0."), std::string::npos)
          << said;
    } else {
      EXPECT_LT(strongest, std::ptrdiff_t(r.size()) / 2);
      EXPECT_LT(r.back(), 0.01);
    }
  }
}

// The typed digits of a point, found by correctly rounded conversions to
// and from text: the same answer as printf's %.*e read back by strtod.
TEST(PointsCurveLevels, TypedDigitsAreFoundAsPrintfAndStrtodFindThem) {
  const auto by_printf = [](double x, int digits) {
    const double tolerance = 2.0 * (std::nextafter(std::abs(x), INFINITY) - std::abs(x));
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, x);
    return std::abs(std::strtod(text, nullptr) - x) <= tolerance;
  };
  std::vector<double> values = {-112.6, 0.0, -0.0, 1e-310, 4.9e-324, 1.7976931348623157e308, 2.5, 0.125,
                                -113.0 + 0.4 * 0.75, 219474.6313632 * 0.0045, 1.0 / 3.0, 12345.678901234567};
  std::uint64_t state = 0x853c49e6748fea9b;
  for (int i = 0; i < 4000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Numbers typed with 1 to 16 digits, read as doubles, some of them nudged by an ulp.
    const int typed = 1 + static_cast<int>(state % 16);
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", typed - 1, std::ldexp(static_cast<double>(state >> 11), -40 + static_cast<int>(state % 80)));
    double x = std::strtod(text, nullptr);
    if (state & 1) x = std::nextafter(x, 0.0);
    values.push_back((state & 2) ? -x : x);
  }
  for (const double x : values) {
    for (int digits = 1; digits <= 17; ++digits) {
      ASSERT_EQ(holds_in_digits(x, digits), by_printf(x, digits)) << x << " in " << digits << " digits";
    }
  }
}

// The rotational terms from the centrifugal series where it holds, against
// every term solved directly: within 1e-4 cm-1 of them, the same values
// where the series is not used. On a whole CO-like Morse scan (82 levels)
// the series gives E(v, 30) for the levels below about v = 70; on the H2
// curve it gives no level's J = 30 (it diverges there), and a warning says
// which levels' terms were solved directly.
TEST(PointsCurveLevels, TermsFromTheSeriesMeetTheDirectSolvesWhereItHolds) {
  struct Case {
    const char* name;
    PointsCurveLevelsInput input;
  };
  PointsCurveLevelsInput co = scan(kCo, kCo.re_bohr, kCo.inner_at(6.0), 0.02, kCo.reduced_mass_u, Digits::exact);
  PointsCurveLevelsInput h2 = h2_scan(1.007825035);
  for (Case c : {Case{"CO-like", co}, Case{"H2", h2}}) {
    c.input.jmax = 30;
    const PointsCurveLevels series = points_curve_levels(c.input);
    c.input.terms_from_series = false;
    const PointsCurveLevels direct = points_curve_levels(c.input);
    ASSERT_EQ(series.levels.size(), direct.levels.size()) << c.name;
    int through_j30 = 0, highest = -1;
    double worst = 0.0;
    for (std::size_t v = 0; v < series.levels.size(); ++v) {
      const auto& a = series.levels[v];
      const auto& b = direct.levels[v];
      ASSERT_EQ(a.rotational_terms_cm.size(), b.rotational_terms_cm.size()) << c.name << " v = " << v;
      for (std::size_t j = 0; j < a.rotational_terms_cm.size(); ++j) {
        const double gap = std::abs(a.rotational_terms_cm[j] - b.rotational_terms_cm[j]);
        worst = std::max(worst, gap);
        EXPECT_LT(gap, 1e-4) << c.name << " v = " << v << " J = " << j;
        if (a.series_terms_to_j == 0) {
          EXPECT_EQ(a.rotational_terms_cm[j], b.rotational_terms_cm[j]) << c.name << " v = " << v << " J = " << j;
        }
      }
      if (a.series_terms_to_j == 30) ++through_j30, highest = int(v);
    }
    std::printf("%s: %zu levels, %d with E(v, 30) from the series (up to v = %d), worst %.2e cm-1\n", c.name,
                series.levels.size(), through_j30, highest, worst);
    const bool said = std::any_of(series.warnings.begin(), series.warnings.end(), [](const std::string& w) {
      return w.find("The centrifugal series") == 0;
    });
    EXPECT_TRUE(said) << c.name;
    if (std::string(c.name) == "H2") {
      EXPECT_EQ(through_j30, 0);
    } else {
      EXPECT_GE(through_j30, 65);
      EXPECT_LT(through_j30, 82);
    }
  }
}

// A NaCl-like Morse scan in cm-1 above the minimum with four decimals, as
// brevon-deck converts it (cm-1 / 219474.6313632), in which three energies
// where v = 4 to 7 live are written without decimals (the writer dropped
// ".0000"): the file's digits, not each number's, say how they were rounded,
// so each level's trust is that of the same file with ".0001" added to the
// three. Typed to units everywhere, the rounding limits the high levels and
// the warning names the points.
TEST(PointsCurveLevels, TheRoundingOfTheEnergiesIsTheFilesNotEachNumbers) {
  const double mu = 22.98976928 * 34.968852682 / (22.98976928 + 34.968852682);
  const double omega = 366.0 / physical::kReportConstantsCmPerHartree, depth = 34000.0 / physical::kReportConstantsCmPerHartree;
  const Morse nacl{"NaCl-like", depth, omega * std::sqrt(mu * physical::kReportConstantsElectronMassesPerU / (2.0 * depth)), 4.4616, mu};
  const auto typed = [](double cm, int decimals) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*f", decimals, cm);
    return std::strtod(text, nullptr) / 219474.6313632;
  };
  struct Variant {
    const char* what;
    double added;  // to the three whole numbers
    int decimals;
  };
  std::vector<std::vector<bool>> trust;
  std::vector<std::string> said;
  std::vector<int> whole;
  for (const Variant& variant : {Variant{"as typed", 0.0, 4}, Variant{"with .0001", 1e-4, 4}, Variant{"units", 0.0, 0}}) {
    PointsCurveLevelsInput input;
    input.reduced_mass_u = mu;
    input.jmax = 0;
    for (double r = nacl.inner_at(0.6); r < 9.0; r += 0.05) {
      const double cm = nacl(r) * physical::kReportConstantsCmPerHartree;
      const bool rounded = whole.size() < 3 && r > nacl.re_bohr && cm > 1700.0 && cm < 3300.0 &&
                           (whole.empty() || cm - nacl(input.distance_bohr[std::size_t(whole.back())]) *
                                                     physical::kReportConstantsCmPerHartree > 400.0);
      if (rounded) whole.push_back(int(input.distance_bohr.size()));
      const bool is_whole = std::find(whole.begin(), whole.end(), int(input.distance_bohr.size())) != whole.end();
      input.distance_bohr.push_back(r);
      input.energy_hartree.push_back(is_whole ? typed(std::round(cm), 0) + variant.added / 219474.6313632
                                              : typed(cm, variant.decimals));
    }
    const PointsCurveLevels found = points_curve_levels(input);
    std::vector<bool> trusted;
    for (const auto& level : found.levels) trusted.push_back(level.trusted);
    trust.push_back(trusted);
    std::string sentences;
    for (const auto& w : found.warnings) sentences += w + "\n";
    said.push_back(sentences);
  }
  ASSERT_EQ(whole.size(), 3u);
  ASSERT_GE(trust[0].size(), 12u);
  EXPECT_EQ(trust[0], trust[1]);
  for (int v = 0; v <= 7; ++v) EXPECT_TRUE(trust[0][std::size_t(v)]) << "v = " << v;
  EXPECT_EQ(said[0].find("rounding"), std::string::npos) << said[0];
  EXPECT_NE(said[2].find("On the curve through the points, v = 0 to "), std::string::npos) << said[2];
  EXPECT_NE(said[2].find(" are trusted but for the rounding of the energies: half a unit of the last digit given (up "
                         "to 0.5 cm-1 where they live, the "),
            std::string::npos)
      << said[2];
}

}  // namespace
}  // namespace brevon::analysis
