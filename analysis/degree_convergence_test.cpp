#include "analysis/degree_convergence.h"

#include <gtest/gtest.h>

namespace brevon::analysis {
namespace {

// Scan rows of omega_e (with standard errors) from Norder 4 on; omega_e x_e
// held still.
std::vector<DegreeScanRow> omega_rows(std::vector<double> omega, std::vector<double> error) {
  std::vector<DegreeScanRow> rows;
  for (std::size_t k = 0; k < omega.size(); ++k) {
    DegreeScanRow row;
    row.norder = 4 + int(k);
    row.values.omega_e_cm = omega[k];
    row.standard_error.omega_e_cm = error[k];
    row.values.omega_e_x_e_cm = 13.17;
    row.standard_error.omega_e_x_e_cm = 0.001;
    rows.push_back(row);
  }
  return rows;
}

std::string joined(const std::vector<std::string>& sentences) {
  std::string text;
  for (const auto& s : sentences) text += s + "\n";
  return text;
}

// Pinned: co.deck at Norder 4 moves 5.33 cm-1 (0.24 %) to Norder 5 with a
// standard error of about 1 cm-1 and holds still above; a change is weighed
// against the larger of both degrees' errors and 0.1 % of the value.
TEST(DegreeConvergence, AMoveAboveTheErrorsAndATenthOfAPercentWarnsWithTheRangeOverEveryDegree) {
  struct Row {
    const char* what;
    std::vector<double> omega, error;
    const char* expected;  // empty: no warning
  };
  const Row rows[] = {
      {"co.deck at Norder 4", {2178.11, 2172.78, 2173.08, 2173.13}, {1.0, 0.2, 0.05, 0.01},
       "omega_e is 2178.11 cm-1 at Norder 4 and covers 2172.78 to 2178.11 cm-1 over Norder 4 to 7 (a spread of "
       "5.33 cm-1, 0.24 %), more than the standard errors and 0.1 %: the constants have not converged with the "
       "degree.\n"},
      {"0.09 % stays below a tenth of a percent", {2178.11, 2176.2, 2176.3}, {0.01, 0.01, 0.01}, ""},
      {"0.11 % is above it", {2178.11, 2175.7, 2176.0}, {0.01, 0.01, 0.01}, "(a spread of 2.41 cm-1, 0.11 %)"},
      {"within the higher degree's error bar", {2178.11, 2172.78}, {1.0, 6.0}, ""},
      {"still for one degree, then moving", {2178.11, 2178.12, 2178.10, 2171.0}, {0.01, 0.01, 0.01, 0.01},
       "covers 2171 to 2178.12 cm-1 over Norder 4 to 7"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string warnings = joined(degree_convergence_warnings(omega_rows(row.omega, row.error), 4));
    if (std::string(row.expected).empty()) {
      EXPECT_EQ(warnings, "");
    } else {
      EXPECT_NE(warnings.find(row.expected), std::string::npos) << warnings;
    }
  }
}

TEST(DegreeConvergence, WithoutAHigherDegreeItSaysTheCheckIsNotMade) {
  EXPECT_EQ(joined(degree_convergence_warnings(omega_rows({2178.11}, {1.0}), 4)),
            "The degree scan has no degree above the deck's Norder 4, so the convergence of the constants and "
            "the levels with the degree is not checked.\n");
  EXPECT_EQ(degree_convergence_warnings({}, 8).size(), 1u);
}

}  // namespace
}  // namespace brevon::analysis
