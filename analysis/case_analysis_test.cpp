#include "analysis/case_analysis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brevon::analysis {
namespace {

TEST(CaseAnalysis, CaseWithoutPointsHasNoFitAndThrowsNothing) {
  CaseInput input;
  input.npts = 0;
  const CaseAnalysis analysis = analyse_case(input);
  EXPECT_FALSE(analysis.stable_fit.has_value());
}

}  // namespace
}  // namespace brevon::analysis
