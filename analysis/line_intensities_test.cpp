#include "analysis/line_intensities.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "analysis/dipole_curve.h"
#include "analysis/levels.h"

namespace brevon::analysis {
namespace {

// 64 pi^4 / (3 h), h = 6.62607015e-27 erg s, 1 D = 1e-18 esu cm.
const double kA = 64.0 * std::pow(3.141592653589793, 4) / (3.0 * 6.62607015e-27) * 1e-36;

struct Morse {
  double depth_hartree, range_per_bohr, re_bohr, reduced_mass_u;
  double mass_me() const { return reduced_mass_u * physical::kReportConstantsElectronMassesPerU; }
  double operator()(double r) const {
    const double e = std::exp(-range_per_bohr * (r - re_bohr));
    return depth_hartree * (1.0 - e) * (1.0 - e);
  }
  double inner_at(double fraction) const { return re_bohr - std::log(1.0 + std::sqrt(fraction)) / range_per_bohr; }
};

const Morse kCo{0.40359, 1.23017, 2.132, 6.856209};

// A linear dipole moment curve mu0 + mu1 (r - re), e a0.
struct LinearDipole {
  double mu0, mu1, re;
  double operator()(double r) const { return mu0 + mu1 * (r - re); }
};
const LinearDipole kCoDipole{-0.0431, 1.24, 2.132};

// Points of the curve and of the dipole, `step` apart, from where the inner
// wall stands at `inner_fraction` of the depth to `outer_bohr`.
template <class Curve>
LineListInput scan(const Curve& curve, double from, double to, double step, const LinearDipole& dipole,
                   double mass_u) {
  LineListInput input;
  for (double r = from; r <= to + 1e-12; r += step) {
    input.distance_bohr.push_back(r);
    input.energy_hartree.push_back(curve(r) - 113.0);
    input.dipole_distance_bohr.push_back(r);
    input.dipole_au.push_back(dipole(r));
  }
  input.reduced_mass_u = mass_u;
  return input;
}

// An independent solve: the Colbert-Miller sinc-DVR of the rotating curve
// on a uniform grid (J. Chem. Phys. 96, 1982 (1992)); eigenvalues in
// hartree, eigenvectors as columns (values at the points times sqrt(step)).
struct Dvr {
  std::vector<double> r;
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver;
};
template <class Curve>
Dvr dvr(const Curve& curve, double mass_me, int j, double from, double to, int points, bool vectors = true) {
  Dvr out;
  const double step = (to - from) / (points - 1);
  Eigen::MatrixXd h(points, points);
  const double kinetic = 1.0 / (2.0 * mass_me * step * step);
  for (int i = 0; i < points; ++i) {
    out.r.push_back(from + i * step);
    for (int k = 0; k < points; ++k) {
      const double sign = (i - k) % 2 == 0 ? 1.0 : -1.0;
      h(i, k) =
          i == k ? kinetic * physical::kPi * physical::kPi / 3.0 : kinetic * sign * 2.0 / double((i - k) * (i - k));
    }
    h(i, i) += curve(out.r[i]) + j * (j + 1.0) / (2.0 * mass_me * out.r[i] * out.r[i]);
  }
  out.solver.compute(h, vectors ? Eigen::ComputeEigenvectors : Eigen::EigenvaluesOnly);
  return out;
}

double dvr_dipole(const Dvr& upper, int vu, const Dvr& lower, int vl, const LinearDipole& mu) {
  double sum = 0.0;
  for (std::size_t i = 0; i < upper.r.size(); ++i) {
    sum += upper.solver.eigenvectors()(Eigen::Index(i), vu) * mu(upper.r[i]) *
           lower.solver.eigenvectors()(Eigen::Index(i), vl);
  }
  return sum;
}

const SpectralLine* find_line(const LineList& list, int vu, int ju, int vl, int jl) {
  for (const SpectralLine& line : list.lines) {
    if (line.v_upper == vu && line.j_upper == ju && line.v_lower == vl && line.j_lower == jl) return &line;
  }
  return nullptr;
}

// The R(0) lines of the fundamental and first overtone of a Morse curve
// with a linear dipole: wavenumber, transition dipole and A against the
// DVR's levels and vectors.
TEST(LineList, MorseWithLinearDipoleMatchesAnIndependentSolveForTheFirstTwoBands) {
  LineListInput input = scan(kCo, kCo.inner_at(3.0), 9.0, 0.02, kCoDipole, kCo.reduced_mass_u);
  input.vmax = 2;
  input.jmax = 2;
  const LineList list = line_list(input);
  ASSERT_FALSE(list.lines.empty());
  const double from = kCo.re_bohr - 0.55, to = kCo.re_bohr + 0.9;
  const Dvr j0 = dvr(kCo, kCo.mass_me(), 0, from, to, 260), j1 = dvr(kCo, kCo.mass_me(), 1, from, to, 260);
  for (int dv : {1, 2}) {
    const SpectralLine* line = find_line(list, dv, 1, 0, 0);
    ASSERT_NE(line, nullptr) << dv;
    const double nu = (j1.solver.eigenvalues()(dv) - j0.solver.eigenvalues()(0)) * physical::kReportConstantsCmPerHartree;
    const double m = dvr_dipole(j1, dv, j0, 0, kCoDipole) * 2.541746473;
    const double a = kA * nu * nu * nu * m * m / 3.0;
    EXPECT_NEAR(line->wavenumber_cm, nu, 1e-4) << dv;
    EXPECT_NEAR(std::abs(line->transition_dipole_debye), std::abs(m), 1e-3 * std::abs(m)) << dv;
    EXPECT_NEAR(line->einstein_a_s, a, 1e-3 * a) << dv;
  }
}

// In the harmonic limit <1|r - re|0>^2 = hbar / (2 mu omega): a heavy
// harmonic curve with a linear dipole gives A(P(1)) = K nu^3 mu1^2 / (2 m omega).
TEST(LineList, HarmonicLimitGivesTheClosedFormTransitionDipoleAndA) {
  const double mass_u = 100.0, mass_me = mass_u * physical::kReportConstantsElectronMassesPerU;
  const double omega = 1000.0 / physical::kReportConstantsCmPerHartree, re = 4.0;
  const double k = mass_me * omega * omega;
  const auto harmonic = [&](double r) { return 0.5 * k * (r - re) * (r - re); };
  const LinearDipole dipole{0.3, 0.8, re};
  LineListInput input = scan(harmonic, re - 0.35, re + 0.35, 0.01, dipole, mass_u);
  input.vmax = 1;
  input.jmax = 1;
  const LineList list = line_list(input);
  const SpectralLine* p1 = find_line(list, 1, 0, 0, 1);
  ASSERT_NE(p1, nullptr);
  const double b = 1.0 / (2.0 * mass_me * re * re);
  const double nu = (omega - 2.0 * b) * physical::kReportConstantsCmPerHartree;
  const double m2 = dipole.mu1 * dipole.mu1 / (2.0 * mass_me * omega) * 2.541746473 * 2.541746473;
  EXPECT_NEAR(p1->wavenumber_cm, nu, 1e-3 * nu);
  EXPECT_NEAR(p1->transition_dipole_debye * p1->transition_dipole_debye, m2, 1e-3 * m2);
  const double a = kA * nu * nu * nu * m2;
  EXPECT_NEAR(p1->einstein_a_s, a, 1e-3 * a);
}

// Hoenl-London: A(P(1)) / A(R(0)) = 3 (nu_P / nu_R)^3 (M_P / M_R)^2, near 3.
TEST(LineList, HoenlLondonRatioOfTheFirstPAndRLines) {
  LineListInput input = scan(kCo, kCo.inner_at(3.0), 9.0, 0.02, kCoDipole, kCo.reduced_mass_u);
  input.vmax = 1;
  input.jmax = 2;
  const LineList list = line_list(input);
  const SpectralLine* p1 = find_line(list, 1, 0, 0, 1);
  const SpectralLine* r0 = find_line(list, 1, 1, 0, 0);
  ASSERT_TRUE(p1 && r0);
  const double ratio = p1->einstein_a_s / r0->einstein_a_s;
  const double expected = 3.0 * std::pow(p1->wavenumber_cm / r0->wavenumber_cm, 3) *
                          std::pow(p1->transition_dipole_debye / r0->transition_dipole_debye, 2);
  EXPECT_NEAR(ratio, expected, 5e-3 * expected);
  EXPECT_NEAR(ratio, 3.0, 0.06);
  EXPECT_LT(ratio, 3.0);  // nu_P < nu_R
}

// Every line's A from its own wavenumber and transition dipole by the
// closed form, with the Hoenl-London factor in the lower J: R(J'') (J''+1)
// over 2J''+3, P(J'') J'' over 2J''-1; pure rotation, hot bands and
// overtones alike.
TEST(LineList, EveryLinesAFollowsFromItsWavenumberAndTransitionDipole) {
  LineListInput input = scan(kCo, kCo.inner_at(3.0), 9.0, 0.02, kCoDipole, kCo.reduced_mass_u);
  input.vmax = 2;
  input.jmax = 5;
  const LineList list = line_list(input);
  ASSERT_EQ(list.lines.size(), 3u * 3u * 5u);
  for (const SpectralLine& line : list.lines) {
    const int jl = line.j_lower;
    const bool r_line = line.j_upper == jl + 1;
    ASSERT_TRUE(r_line || line.j_upper == jl - 1);
    const double share = r_line ? (jl + 1.0) / (2.0 * jl + 3.0) : jl / (2.0 * jl - 1.0);
    const double nu = line.wavenumber_cm, m = line.transition_dipole_debye;
    const double a = kA * nu * nu * nu * m * m * share;
    EXPECT_NEAR(line.einstein_a_s, a, 1e-12 * a) << line.v_upper << " " << line.j_upper << " " << line.v_lower << " " << jl;
  }
}

// Q(T) against a direct sum over the DVR's levels of every J below the top
// of the scan, and the Boltzmann-weighted sum of a state's lines.
TEST(LineList, PartitionFunctionMatchesADirectSumOverEveryBoundLevel) {
  const Morse shallow{0.06, 1.0, 2.0, 5.0};
  const double from = shallow.inner_at(3.0), to = 12.0;
  const LinearDipole dipole{0.5, 0.4, 2.0};
  const double top = shallow(to);
  const double e00 = dvr(shallow, shallow.mass_me(), 0, from, to, 360, false).solver.eigenvalues()(0);
  std::vector<std::vector<double>> ladders;
  for (int j = 0;; ++j) {
    const Dvr d = dvr(shallow, shallow.mass_me(), j, from, to, 360, false);
    std::vector<double> bound;
    for (Eigen::Index v = 0; v < d.solver.eigenvalues().size() && d.solver.eigenvalues()(v) < top; ++v) {
      bound.push_back((d.solver.eigenvalues()(v) - e00) * physical::kReportConstantsCmPerHartree);
    }
    if (bound.empty()) break;
    ladders.push_back(bound);
  }
  ASSERT_GT(ladders.size(), 40u);
  for (double t : {296.0, 1000.0, 2000.0}) {
    double q = 0.0;
    for (std::size_t j = 0; j < ladders.size(); ++j) {
      for (double e : ladders[j]) q += (2.0 * j + 1.0) * std::exp(-1.438776877 * e / t);
    }
    LineListInput input = scan(shallow, from, to, 0.02, dipole, shallow.reduced_mass_u);
    input.temperature_k = t;
    input.vmax = 0;
    input.jmax = 0;
    const LineList list = line_list(input);
    ASSERT_TRUE(list.partition_function.has_value()) << t;
    EXPECT_NEAR(*list.partition_function, q, 1e-3 * q) << t;
  }
}

// Each level's lifetime is 1 / sum of the A of its lines down; v = 0 lives
// by its pure rotational lines, and v = 0, J = 0 has none.
TEST(LineList, LifetimesAreTheInverseOfTheSumOfTheirLinesA) {
  LineListInput input = scan(kCo, kCo.inner_at(3.0), 9.0, 0.02, kCoDipole, kCo.reduced_mass_u);
  input.vmax = 3;
  input.jmax = 6;
  const LineList list = line_list(input);
  std::map<std::pair<int, int>, double> total;
  for (const SpectralLine& line : list.lines) total[{line.v_upper, line.j_upper}] += line.einstein_a_s;
  ASSERT_EQ(list.lifetimes.size(), list.states.size());
  for (const LevelLifetime& life : list.lifetimes) {
    if (life.v == 0 && life.j == 0) {
      EXPECT_FALSE(life.lifetime_s.has_value());
      continue;
    }
    ASSERT_TRUE(life.lifetime_s.has_value()) << life.v << " " << life.j;
    if (life.j >= input.jmax) continue;  // its R line down to J = jmax + 1 is not listed
    const double a = total[{life.v, life.j}];
    EXPECT_NEAR(*life.lifetime_s, 1.0 / a, 1e-12 / a) << life.v << " " << life.j;
  }
  // A pure rotational line: CO's J = 1 -> 0 lives for days.
  const SpectralLine* rotation = find_line(list, 0, 1, 0, 0);
  ASSERT_NE(rotation, nullptr);
  EXPECT_GT(1.0 / rotation->einstein_a_s, 1e5);
}

// The line intensity formula at one line, and the spin weights.
TEST(LineList, IntensityCarriesTheSpinWeightInGAndQAlike) {
  LineListInput input = scan(kCo, kCo.inner_at(3.0), 9.0, 0.02, kCoDipole, kCo.reduced_mass_u);
  input.vmax = 1;
  input.jmax = 3;
  const LineList plain = line_list(input);
  input.spins = spin_weights(1, 3, false);  // 8 for every J
  input.abundance = 0.5;
  const LineList weighted = line_list(input);
  ASSERT_EQ(plain.lines.size(), weighted.lines.size());
  EXPECT_NEAR(*weighted.partition_function, 8.0 * *plain.partition_function, 1e-9 * *weighted.partition_function);
  for (std::size_t k = 0; k < plain.lines.size(); ++k) {
    EXPECT_NEAR(weighted.lines[k].intensity_cm_per_molecule, 0.5 * plain.lines[k].intensity_cm_per_molecule,
                1e-9 * plain.lines[k].intensity_cm_per_molecule);
  }
  const SpectralLine* r0 = find_line(plain, 1, 1, 0, 0);
  ASSERT_NE(r0, nullptr);
  const double c2 = 1.438776877, t = 296.0, nu = r0->wavenumber_cm;
  const double s = 3.0 * r0->einstein_a_s * (1.0 - std::exp(-c2 * nu / t)) /
                   (8.0 * physical::kPi * 29979245800.0 * nu * nu * *plain.partition_function);
  EXPECT_NEAR(r0->intensity_cm_per_molecule, s, 1e-9 * s);
}

TEST(LineList, SpinWeightsOfHeteroAndHomonuclearMolecules) {
  struct Case {
    int twice_a, twice_b;
    bool same;
    int even, odd;
  };
  for (const Case& c : {Case{1, 1, true, 1, 3}, Case{2, 2, true, 6, 3}, Case{0, 0, true, 1, 0},
                        Case{2, 2, false, 9, 9}, Case{1, 3, false, 8, 8}}) {
    const SpinWeights w = spin_weights(c.twice_a, c.twice_b, c.same);
    EXPECT_EQ(w.even_j, c.even) << c.twice_a << " " << c.same;
    EXPECT_EQ(w.odd_j, c.odd) << c.twice_a << " " << c.same;
  }
  EXPECT_EQ(twice_nuclear_spin(8, 16), 0);
  EXPECT_EQ(twice_nuclear_spin(1, 1), 1);
  EXPECT_EQ(twice_nuclear_spin(17, 35), 3);
  EXPECT_FALSE(twice_nuclear_spin(26, 57).has_value());
}

TEST(LineList, HomonuclearMoleculeHasStatesAndQButNoLines) {
  LineListInput input = scan(kCo, kCo.inner_at(3.0), 9.0, 0.02, kCoDipole, kCo.reduced_mass_u);
  input.vmax = 1;
  input.jmax = 4;
  input.dipole_allowed = false;
  input.spins = spin_weights(0, 0, true);
  const LineList list = line_list(input);
  EXPECT_TRUE(list.lines.empty());
  EXPECT_TRUE(list.lifetimes.empty());
  ASSERT_FALSE(list.states.empty());
  for (const LineState& state : list.states) EXPECT_EQ(state.degeneracy, state.j % 2 == 0 ? 2 * state.j + 1 : 0);
  ASSERT_FALSE(list.warnings.empty());
}

// The complete line list of a CO-like curve to v = 10, J = 100: every pair
// of J and J + 1 among the 11 x 101 levels, 100 x 121 lines.
TEST(LineList, CompleteCoLikeListToV10J100) {
  LineListInput input = scan(kCo, kCo.inner_at(3.0), 9.0, 0.02, kCoDipole, kCo.reduced_mass_u);
  input.vmax = 10;
  input.jmax = 100;
  const auto start = std::chrono::steady_clock::now();
  const LineList list = line_list(input);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(list.lines.size(), 12100u);
  EXPECT_EQ(list.states.size(), 11u * 101u);
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(seconds, 1.0);  // an optimised build; a sanitizer's checks cost several times that
#else
  (void)seconds;
#endif
  for (const SpectralLine& line : list.lines) {
    ASSERT_GT(line.wavenumber_cm, 0.0);
    ASSERT_TRUE(std::isfinite(line.einstein_a_s) && line.einstein_a_s >= 0.0);
  }
}

}  // namespace
}  // namespace brevon::analysis
