#include "analysis/franck_condon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "analysis/levels.h"

namespace brevon::analysis {
namespace {

// 64 pi^4 / (3 h), h = 6.62607015e-27 erg s, 1 D = 1e-18 esu cm.
const double kA = 64.0 * std::pow(3.141592653589793, 4) / (3.0 * 6.62607015e-27) * 1e-36;

constexpr double kMassU = 7.0;

// Points of a curve from `from` to `to`, `step` apart, and its minimum's energy.
void points(const std::function<double(double)>& curve, double from, double to, double step, std::vector<double>& r,
            std::vector<double>& e) {
  for (double x = from; x <= to + 1e-12; x += step) {
    r.push_back(x);
    e.push_back(curve(x));
  }
}

// A harmonic curve of omega (hartree) about re, lifted by t0.
std::function<double(double)> harmonic(double omega, double re, double t0) {
  const double k = kMassU * physical::kReportConstantsElectronMassesPerU * omega * omega;
  return [=](double r) { return t0 + 0.5 * k * (r - re) * (r - re) - 100.0; };
}

TEST(FranckCondon, IdenticalCurvesGiveTheIdentity) {
  FranckCondonInput input;
  input.reduced_mass_u = kMassU;
  const auto morse = [](double r) {
    const double e = std::exp(-1.1 * (r - 2.1));
    return 0.2 * (1.0 - e) * (1.0 - e);
  };
  points(morse, 1.5, 6.0, 0.02, input.lower_distance_bohr, input.lower_energy_hartree);
  input.upper_distance_bohr = input.lower_distance_bohr;
  input.upper_energy_hartree = input.lower_energy_hartree;
  const FranckCondon fc = franck_condon(input);
  ASSERT_GT(fc.factors.size(), 10u);
  for (std::size_t a = 0; a < fc.factors.size(); ++a) {
    for (std::size_t b = 0; b < fc.factors[a].size(); ++b) {
      EXPECT_NEAR(fc.factors[a][b], a == b ? 1.0 : 0.0, 1e-9) << a << " " << b;
    }
    EXPECT_NEAR(fc.band_origins_cm[a][a], 0.0, 1e-6);
  }
}

// Two harmonic curves of one frequency displaced by d: q(n, 0) =
// e^-S S^n / n!, S = m omega d^2 / 2; rows and columns over complete sets
// sum to 1; the band origins are Te + n omega; with a constant transition
// dipole the band A is K nu^3 Me^2 q.
TEST(FranckCondon, DisplacedHarmonicCurvesGivePoissonFactors) {
  const double omega = 1500.0 / physical::kReportConstantsCmPerHartree, d = 0.12,
               te = 20000.0 / physical::kReportConstantsCmPerHartree;
  FranckCondonInput input;
  input.reduced_mass_u = kMassU;
  points(harmonic(omega, 2.0, 0.0), 1.0, 3.2, 0.01, input.lower_distance_bohr, input.lower_energy_hartree);
  points(harmonic(omega, 2.0 + d, te), 1.0 + d, 3.2 + d, 0.01, input.upper_distance_bohr, input.upper_energy_hartree);
  for (double r = 0.9; r <= 3.4; r += 0.05) {
    input.dipole_distance_bohr.push_back(r);
    input.dipole_au.push_back(0.7);
  }
  const FranckCondon fc = franck_condon(input);
  ASSERT_GT(fc.upper_levels.size(), 30u);
  ASSERT_GT(fc.lower_levels.size(), 30u);
  const double s = kMassU * physical::kReportConstantsElectronMassesPerU * omega * d * d / 2.0;
  double factorial = 1.0;
  for (int n = 0; n < 8; ++n) {
    if (n > 0) factorial *= n;
    const double poisson = std::exp(-s) * std::pow(s, n) / factorial;
    EXPECT_NEAR(fc.factors[std::size_t(n)][0], poisson, 1e-7) << n;
    EXPECT_NEAR(fc.band_origins_cm[std::size_t(n)][0], 20000.0 + n * 1500.0, 1e-3) << n;
    const double nu = fc.band_origins_cm[std::size_t(n)][0], me = 0.7 * 2.541746473;
    const double a = kA * nu * nu * nu * me * me * fc.factors[std::size_t(n)][0];
    ASSERT_TRUE((*fc.einstein_a_s)[std::size_t(n)][0].has_value());
    EXPECT_NEAR(*(*fc.einstein_a_s)[std::size_t(n)][0], a, 1e-9 * a + 1e-12) << n;
  }
  EXPECT_NEAR(fc.te_cm, 20000.0, 1e-6);
  for (std::size_t v = 0; v < 6; ++v) {
    double row = 0.0, column = 0.0;
    for (std::size_t w = 0; w < fc.lower_levels.size(); ++w) row += fc.factors[v][w];
    for (std::size_t w = 0; w < fc.upper_levels.size(); ++w) column += fc.factors[w][v];
    EXPECT_NEAR(row, 1.0, 1e-6) << v;
    EXPECT_NEAR(column, 1.0, 1e-6) << v;
  }
  // The r-centroid of the 0-0 band of displaced harmonic curves: halfway.
  ASSERT_TRUE(fc.r_centroids_bohr[0][0].has_value());
  EXPECT_NEAR(*fc.r_centroids_bohr[0][0], 2.0 + d / 2.0, 1e-6);
}

TEST(FranckCondon, GivenTermDifferenceAndMissingCurve) {
  FranckCondonInput input;
  input.reduced_mass_u = kMassU;
  points(harmonic(0.005, 2.0, 0.0), 1.0, 3.2, 0.01, input.lower_distance_bohr, input.lower_energy_hartree);
  input.upper_distance_bohr = input.lower_distance_bohr;
  input.upper_energy_hartree = input.lower_energy_hartree;
  input.te_cm = 12345.0;
  const FranckCondon fc = franck_condon(input);
  EXPECT_DOUBLE_EQ(fc.te_cm, 12345.0);
  EXPECT_NEAR(fc.band_origins_cm[1][0], 12345.0 + 0.005 * physical::kReportConstantsCmPerHartree, 1e-3);
  EXPECT_FALSE(fc.einstein_a_s.has_value());
  input.upper_distance_bohr.resize(3);
  input.upper_energy_hartree.resize(3);
  const FranckCondon none = franck_condon(input);
  EXPECT_TRUE(none.factors.empty());
  EXPECT_FALSE(none.warnings.empty());
}

}  // namespace
}  // namespace brevon::analysis
