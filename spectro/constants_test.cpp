#include "spectro/constants.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <csignal>
#include <string>

#include <fenv.h>  // fegetexcept

#include "spectro/isotab.h"
#include "textio/run_error.h"
#include "textio/test_support.h"

namespace brevon {
namespace {

using namespace test_support;

constexpr double kLightSpeed = 29979245800.0;

SpectroscopicConstants compute(const PotentialAtMinimum& potential, double mass_a, double mass_b) {
  TrapsArmed armed;
  return spectroscopic_constants(potential, mass_a, mass_b);
}

// A CO-like curve: 12C and 16O, c2 = 0.5 hartree/bohr^2, re = 2.13 bohr.
constexpr PotentialAtMinimum kCarbonMonoxide{-112.78, 0.5, -0.8, 0.9, 2.13, -112.60, -112.70};
constexpr double kCarbon = 12.0;
constexpr double kOxygen = 15.99491463;

#define EXPECT_SAME_BITS(expected, actual) \
  EXPECT_EQ(bits(expected), bits(actual)) << #actual << ": expected " << hex(expected) << ", got " << hex(actual)

// The numbers of a constants record, in its order.
struct ExpectedConstants {
  double reduced_mass_u, energy_first_in_omega, energy_last_in_omega;
  struct {
    double re_angstrom, be_mhz, alpha_e_cm, de_khz, omega_e_cm, omega_e_x_e_cm;
  } values;
};

template <class Expected>
void expect_same(const Expected& expected, const SpectroscopicConstants& actual) {
  EXPECT_SAME_BITS(expected.reduced_mass_u, actual.reduced_mass_u);
  EXPECT_SAME_BITS(expected.energy_first_in_omega, actual.energy_first_in_omega);
  EXPECT_SAME_BITS(expected.energy_last_in_omega, actual.energy_last_in_omega);
  EXPECT_SAME_BITS(expected.values.re_angstrom, actual.values.re_angstrom);
  EXPECT_SAME_BITS(expected.values.be_mhz, actual.values.be_mhz);
  EXPECT_SAME_BITS(expected.values.alpha_e_cm, actual.values.alpha_e_cm);
  EXPECT_SAME_BITS(expected.values.de_khz, actual.values.de_khz);
  EXPECT_SAME_BITS(expected.values.omega_e_cm, actual.values.omega_e_cm);
  EXPECT_SAME_BITS(expected.values.omega_e_x_e_cm, actual.values.omega_e_x_e_cm);
}

// Expected bits from an independent transcript of the formulas in IEEE
// doubles, in the same grouping and order (correctly rounded square root).
struct Case {
  const char* name;
  PotentialAtMinimum potential;
  double mass_a, mass_b;
  ExpectedConstants expected;
};

TEST(SpectroscopicConstants, MatchIndependentTranscript) {
  const Case cases[] = {
      {"carbon_monoxide", kCarbonMonoxide, kCarbon, kOxygen,
       {0x1.b6cc1f52c04bcp+2,    // reduced mass 6.856208639918972
        0x1.41f824ea2f0d3p+4,    // 20.12308207967801
        0x1.1e31e7ec9b875p+3,    // 8.94359203541192
        0x1.208cbdbae147bp+0,    // 1.1271475392580033 angstrom
        0x1.c54663b65271ep+15,   // 58019.19475038185 MHz
        0x1.c39d2f5651a4fp-6,    // alpha_e 0.027564331271856365
        0x1.c310a550507b0p+7,    // 225.5325112436526 kHz
        0x1.eacc238f3a1cap+10,   // omega_e 1963.1896703784464
        0x1.2704c68dd78e3p+4}},  // omega_e x_e 18.438665918417325
      // An H2-like curve whose first point lies below c0: e_first < 0.
      {"hydrogen_first_point_below_c0",
       {-1.1745, 0.185, -0.21, 0.17, 1.4, -1.18, -1.02}, 1.007825035, 1.007825035,
       {0x1.0200d24d6a411p-1,    // 0.5039125175
        -0x1.189ed6baf3734p-2,   // -0.27404342189844333
        0x1.ecae24a268935p+2,    // 7.698128851511048
        0x1.7b5072cccccccp-1,    // 0.74084814786911
        0x1.be1ca26e2c1e2p+20,   // 1827274.1518975426
        0x1.7da3f71a327bcp+1,    // 2.9815663221279163
        0x1.55ad173fcafa3p+20,   // 1399505.4530744336
        0x1.134d059c07c9dp+12,   // 4404.813869505332
        0x1.efd5aab1f558dp+6}},  // 123.95865896282176
      // 26Mg 14N at a longer bond: values whose last bits depend on the
      // grouping of the reduced mass, of the end-point energies, of 1 / (2 pi)
      // times the root, of the quartic term and on dividing by 1e6 and by c.
      {"magnesium_nitride",
       {-230.485331, 0.63983, -0.66886, 0.59986, 3.8551, -230.298366, -230.37518},
       25.9825937, 14.003074002,
       {0x1.232c5bc7504e3p+3,    // 9.09916485718208
        0x1.549365a5e0250p+4,    // 21.28598561091559
        0x1.914d711a5317dp+3,    // 12.540703345694732
        0x1.051fbe2230553p+1,    // 2.04003121060729
        0x1.a10dc83fee52cp+13,   // 13345.72277818861
        0x1.e9ec2bb4c23eap-10,   // 0.0018689061809615778
        0x1.6c610100b769ap+1,    // 2.84671032462104
        0x1.e1f006aa38a74p+10,   // 1927.7504067948585
        0x1.1022cb36b8023p+2}},  // 4.252123645244896
      // Quadratic fit: c3 = c4 = 0.
      {"carbon_monoxide_quadratic",
       {-112.78, 0.5, 0.0, 0.0, 2.13, -112.60, -112.70}, kCarbon, kOxygen,
       {0x1.b6cc1f52c04bcp+2, 0x1.41f824ea2f0d3p+4, 0x1.1e31e7ec9b875p+3, 0x1.208cbdbae147bp+0,
        0x1.c54663b65271ep+15,
        -0x1.77183d6df7442p-7,  // -0.011446981425189521
        0x1.c310a550507b0p+7, 0x1.eacc238f3a1cap+10,
        -0.0}},                  // the bracket rounds to exactly 0
      // Cubic fit: c4 = 0.
      {"carbon_monoxide_cubic",
       {-112.78, 0.5, -0.8, 0.0, 2.13, -112.60, -112.70}, kCarbon, kOxygen,
       {0x1.b6cc1f52c04bcp+2, 0x1.41f824ea2f0d3p+4, 0x1.1e31e7ec9b875p+3, 0x1.208cbdbae147bp+0,
        0x1.c54663b65271ep+15, 0x1.c39d2f5651a4fp-6, 0x1.c310a550507b0p+7, 0x1.eacc238f3a1cap+10,
        0x1.512a077d88a27p+5}},  // 42.14552209923959
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const SpectroscopicConstants computed = compute(test.potential, test.mass_a, test.mass_b);
    expect_same(test.expected, computed);
    // B_e in cm-1, which the report does not print: the same B_e over c.
    EXPECT_NEAR(computed.values.be_cm, test.expected.values.be_mhz * 1e6 / kLightSpeed,
                1e-15 * computed.values.be_cm);
  }
}

TEST(SpectroscopicConstants, SwappedMassesChangeNothing) {
  expect_same(compute(kCarbonMonoxide, kCarbon, kOxygen), compute(kCarbonMonoxide, kOxygen, kCarbon));
}

// The closed forms of the low-degree fits, checked against the outputs
// themselves (Be recovered from the MHz value).
TEST(SpectroscopicConstants, LowDegreeClosedForms) {
  PotentialAtMinimum quadratic = kCarbonMonoxide;
  quadratic.c3 = 0.0;
  quadratic.c4 = 0.0;
  const SpectroscopicConstants q = compute(quadratic, kCarbon, kOxygen);
  const double be_q = q.values.be_mhz * 1e6 / kLightSpeed;
  // alpha_e = -6 Be^2 / omega_e, and omega_e x_e vanishes.
  EXPECT_LT(q.values.alpha_e_cm, 0.0);
  EXPECT_NEAR(-6.0 * be_q * be_q / q.values.omega_e_cm, q.values.alpha_e_cm,
              1e-13 * std::fabs(q.values.alpha_e_cm));
  EXPECT_LT(std::fabs(q.values.omega_e_x_e_cm), 1e-25);

  PotentialAtMinimum cubic = kCarbonMonoxide;
  cubic.c4 = 0.0;
  const SpectroscopicConstants c = compute(cubic, kCarbon, kOxygen);
  const double be_c = c.values.be_mhz * 1e6 / kLightSpeed;
  // omega_e x_e = (Be / 8) 15 (1 + omega_e alpha_e / (6 Be^2))^2.
  const double bracket = 1.0 + c.values.omega_e_cm * c.values.alpha_e_cm / (6.0 * be_c * be_c);
  EXPECT_NEAR(be_c / 8.0 * 15.0 * bracket * bracket, c.values.omega_e_x_e_cm, 1e-12 * c.values.omega_e_x_e_cm);
}

void expect_math_error(const char* number, const char* message, const PotentialAtMinimum& potential) {
  const RunError error = raised_by([&] { compute(potential, kCarbon, kOxygen); });
  EXPECT_EQ(number, error.number);
  EXPECT_EQ(": MATH", error.context);
  EXPECT_EQ(message, error.message);
}

TEST(SpectroscopicConstants, NegativeCurvatureIsSqrtDomainError) {
  PotentialAtMinimum maximum = kCarbonMonoxide;
  maximum.c2 = -0.5;
  expect_math_error("M6201", "sqrt: DOMAIN error", maximum);
}

TEST(SpectroscopicConstants, OverflowingSquareIsPowerError) {
  // The bracket 1 + omega_e alpha_e / (6 Be^2) is close to -re f3 / (3 k),
  // about -4.3e154 for c3 = 1e154; its square exceeds the largest double
  // while every earlier quantity stays finite.
  PotentialAtMinimum huge_cubic = kCarbonMonoxide;
  huge_cubic.c3 = 1e154;
  expect_math_error("M6203", "**: OVERFLOW error", huge_cubic);
  // The masked square leaves no overflow flag behind, and the traps are armed
  // again after it.
  {
    TrapsArmed armed;
    EXPECT_EQ("M6203", raised_by([&] { spectroscopic_constants(huge_cubic, kCarbon, kOxygen); }).number);
    EXPECT_EQ(0, std::fetestexcept(FE_OVERFLOW));
    EXPECT_EQ(kArmedTraps, fegetexcept() & kArmedTraps);
  }
}

// Faults that the armed traps end the run with: nothing is caught here.
TEST(SpectroscopicConstantsDeathTest, ArithmeticFaultsTrap) {
  struct FaultCase {
    const char* name;
    PotentialAtMinimum potential;
    double mass_a, mass_b;
  };
  PotentialAtMinimum flat = kCarbonMonoxide;
  flat.c2 = 0.0;  // fit of degree below 2: omega_e = 0, the end-point energies divide by it
  PotentialAtMinimum at_origin = kCarbonMonoxide;
  at_origin.re_bohr = 0.0;  // the rotational constant divides by re^2 = 0
  const FaultCase cases[] = {
      {"one_empty_isotope_slot", kCarbonMonoxide, kCarbon, ISOTAB(5).mass},
      {"two_empty_isotope_slots", kCarbonMonoxide, ISOTAB(5).mass, ISOTAB(5).mass},
      {"zero_curvature", flat, kCarbon, kOxygen},
      {"zero_expansion_point", at_origin, kCarbon, kOxygen},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EXIT(
        {
          arm_traps_for_death_test();
          spectroscopic_constants(test.potential, test.mass_a, test.mass_b);
        },
        testing::KilledBySignal(SIGFPE), "");
  }
}

}  // namespace
}  // namespace brevon
