#include "analysis/polynomial.h"

#include <gtest/gtest.h>

#include <vector>

namespace brevon::analysis {
namespace {

// (x + 1)^3 about x0 = 1 is (x - 1 + 2)^3: 8, 12, 6, 1 in powers of (x - 1).
TEST(Polynomial, ShiftedIsTheSamePolynomialAboutTheNewPoint) {
  EXPECT_EQ(shifted(std::vector<double>{1, 3, 3, 1}, 1.0), (std::vector<double>{8, 12, 6, 1}));
}

// Stopping after the wanted passes leaves the lowest coefficients as the
// whole shift gives them, bit for bit.
TEST(Polynomial, ShiftedStopsAfterTheWantedCoefficients) {
  const std::vector<double> c = {-1.1, 0.013, 0.37, -0.41, 0.3, -0.2, 0.12, -0.07, 0.04, -0.02, 0.01, 0.3, -0.7, 1.9};
  const std::vector<double> whole = shifted(c, 0.0371);
  for (std::size_t wanted : {1u, 3u, 5u, 13u}) {
    SCOPED_TRACE(wanted);
    const std::vector<double> part = shifted(c, 0.0371, wanted);
    ASSERT_EQ(part.size(), c.size());
    for (std::size_t k = 0; k < wanted; ++k) EXPECT_EQ(part[k], whole[k]) << k;
  }
}

}  // namespace
}  // namespace brevon::analysis
