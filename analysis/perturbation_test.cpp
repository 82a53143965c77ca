#include "analysis/perturbation.h"

#include <gtest/gtest.h>

#include "spectro/constants.h"

namespace brevon::analysis {
namespace {

// The analysis layer's copy of the formulas gives the report's doubles bit
// for bit when it is fed what the report was fed.
TEST(PerturbationConstants, AreTheReportsDoubles) {
  struct Case {
    double c2, c3, c4, re, mass_a, mass_b;
  };
  const Case cases[] = {
      {0.18742, -0.2153, 0.1599, 1.4011, 1.007825035, 1.007825035},
      {0.59102, -1.4187, 2.0103, 2.1374, 12.0, 15.99491463},
      {0.29871, -0.6111, 0.8004, 1.7329, 1.007825035, 18.99840322},
      {0.25, 0.0, 0.0, 1.5, 1.007825035, 1.007825035},  // Norder 2: c3 = c4 = 0
  };
  for (const Case& c : cases) {
    const SpectroscopicConstants report =
        spectroscopic_constants({-1.0, c.c2, c.c3, c.c4, c.re, -0.9, -0.9}, c.mass_a, c.mass_b);
    const auto mine = perturbation_constants(c.c2, c.c3, c.c4, c.re, report.reduced_mass_u);
    EXPECT_EQ(mine.re_angstrom, report.values.re_angstrom);
    EXPECT_EQ(mine.be_mhz, report.values.be_mhz);
    EXPECT_EQ(mine.alpha_e_cm, report.values.alpha_e_cm);
    EXPECT_EQ(mine.de_khz, report.values.de_khz);
    EXPECT_EQ(mine.omega_e_cm, report.values.omega_e_cm);
    EXPECT_EQ(mine.omega_e_x_e_cm, report.values.omega_e_x_e_cm);
    EXPECT_DOUBLE_EQ(mine.be_cm, report.values.be_mhz * 1e6 / physical::kLightSpeed);
  }
}

}  // namespace
}  // namespace brevon::analysis
