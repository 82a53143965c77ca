#include "fit/fit_report.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fit/case_checks.h"  // kMaxPoints
#include "fit/powers.h"
#include "textio/byte_sink.h"
#include "textio/report_stream.h"

namespace brevon {
namespace {

// Displacements whose powers round at every step, for every count of points
// from one to more than two of the blocks the residual pass takes side by
// side: each prediction must be the sum, in increasing power from 0.0, of
// the powers formed afresh, and the sum of squares that of the residuals in
// the points' order, to the last bit.
TEST(ResidualReport, PredictionsEqualThoseOfPowersFormedAfresh) {
  constexpr int n = 9;
  double c[n];
  for (int i = 0; i < n; ++i) c[i] = (i % 2 == 0 ? 1.0 : -1.0) / (i + 1.3);
  for (int npts = 1; npts <= 11; ++npts) {
    double r[kMaxPoints], e[kMaxPoints], p[kMaxPoints], d[kMaxPoints];
    for (int k = 0; k < npts; ++k) {
      r[k] = (k - 3) * 0.1 + 1.0 / 3.0;
      e[k] = 0.1745 / (k + 1.7);
    }
    StringSink bytes;
    ReportStream report(bytes);
    const ResidualStatistics statistics = write_residual_report(report, npts, r, e, n, c, p, d);
    double sum_of_squares = 0.0;
    for (int k = 0; k < npts; ++k) {
      double want = 0.0;
      for (int i = 0; i < n; ++i) want = want + times_power(c[i], r[k], i);
      EXPECT_EQ(p[k], want) << npts << " points, point " << k + 1;
      EXPECT_EQ(d[k], want - e[k]) << npts << " points, point " << k + 1;
      sum_of_squares = (want - e[k]) * (want - e[k]) + sum_of_squares;
    }
    EXPECT_EQ(statistics.sum_of_squares, sum_of_squares) << npts << " points";
    EXPECT_EQ(statistics.sigma, std::sqrt(sum_of_squares / npts)) << npts << " points";
  }
}

}  // namespace
}  // namespace brevon
