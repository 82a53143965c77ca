#include "fit/powers.h"

#include <gtest/gtest.h>

#include <cfenv>

namespace brevon {
namespace {

// Each power formed from the one before is the double that forming it afresh
// gives: starts and factors whose products round at every step.
TEST(RepeatedPowers, EqualPowersFormedAfresh) {
  const double starts[] = {1.0, -0.1745, 3.0e-7, 1.0 / 3.0};
  const double factors[] = {0.7, -1.3, 1.0 / 7.0, 1.0e-3, 123.456};
  constexpr int kCount = 17;
  for (double start : starts) {
    for (double x : factors) {
      double powers[kCount];
      repeated_powers(start, x, kCount, powers);
      for (int t = 0; t < kCount; ++t) {
        EXPECT_EQ(powers[t], times_power(start, x, t)) << start << " * " << x << "^" << t;
      }
    }
  }
}

// The traps are armed while the fit runs: a product past the last power
// asked for would overflow here, so it must not be formed.
TEST(RepeatedPowers, FormNoProductPastTheLast) {
  double powers[3] = {7.0, 7.0, 7.0};
  std::feclearexcept(FE_ALL_EXCEPT);
  repeated_powers(1.0, 1.0e200, 2, powers);
  EXPECT_EQ(std::fetestexcept(FE_OVERFLOW), 0);
  EXPECT_EQ(powers[0], 1.0);
  EXPECT_EQ(powers[1], 1.0e200);
  EXPECT_EQ(powers[2], 7.0);  // untouched
  repeated_powers(1.0, 2.0, 0, powers);
  EXPECT_EQ(powers[0], 1.0);  // no power asked for: nothing written
}

}  // namespace
}  // namespace brevon
