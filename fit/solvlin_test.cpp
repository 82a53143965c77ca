#include "fit/solvlin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "textio/test_support.h"

namespace brevon {
namespace {

using namespace test_support;

// A system written row by row for reading, stored column by column with
// leading dimension ndim for the call. Rows and columns beyond n (when
// ndim > n) hold a value that would change every result if it were read.
struct System {
  int ndim;
  int n;
  std::vector<double> a;  // column by column
  std::vector<double> b;
};

constexpr double kPadding = 1.0e300;
constexpr double kUntouched = -12345.678;

System make_system(const std::vector<std::vector<double>>& rows, const std::vector<double>& b,
                   int ndim = 0) {
  const int n = static_cast<int>(rows.size());
  if (ndim == 0) ndim = n;
  System system{ndim, n, std::vector<double>(ndim * ndim, kPadding),
                std::vector<double>(ndim, kPadding)};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) system.a[i + j * ndim] = rows[i][j];
    system.b[i] = b[i];
  }
  return system;
}

// Calls SOLVLIN with x prefilled, and checks that A and B come back bit for
// bit unchanged whatever the status.
int solve(const System& system, std::vector<double>& x) {
  x.assign(system.ndim, kUntouched);
  const std::vector<double> a_before = system.a;
  const std::vector<double> b_before = system.b;
  const int status = SOLVLIN(system.ndim, system.n, system.a.data(), system.b.data(), x.data());
  EXPECT_EQ(0, std::memcmp(a_before.data(), system.a.data(), a_before.size() * sizeof(double)))
      << "A was written";
  EXPECT_EQ(0, std::memcmp(b_before.data(), system.b.data(), b_before.size() * sizeof(double)))
      << "B was written";
  return status;
}

struct SolvedCase {
  const char* name;
  std::vector<std::vector<double>> rows;
  std::vector<double> b;
  std::vector<double> expected;
};

// Expected values: exact in binary where the comment says so; otherwise the
// bits of an independent replay of the same operations in IEEE doubles
// (equilibration by the row's reciprocal, elimination, back substitution).
const std::vector<SolvedCase>& solved_cases() {
  static const std::vector<SolvedCase> cases = {
      // Every step exact: rows scaled by 0.25, f = 0.5, W(2,2) = 0.75, x = (1, 2).
      {"exact_2x2", {{4, 2}, {2, 4}}, {8, 10}, {1.0, 2.0}},
      // Zero in the first pivot position: rows 1 and 2 are swapped.
      {"swap_2x2", {{0, 1}, {1, 0}}, {2, 3}, {3.0, 2.0}},
      // n = 1: (5 s) / (3 s) with s = 1/3 rounded gives 1.6666666666666665,
      // one unit below the quotient 5 / 3 = 1.6666666666666667.
      {"one_by_one", {{3}}, {5}, {0x1.aaaaaaaaaaaaap+0}},
      {"one_by_one_negative", {{-3}}, {5}, {-0x1.aaaaaaaaaaaaap+0}},
      // Both scaled rows start with 1: row 1 stays the pivot row. Taking row 2
      // gives -0x1.ffffffffffffdp+1 for x(1). Exact solution (-4, 13.5).
      {"tie_keeps_row_k", {{5, 2}, {7, 2}}, {7, -1}, {-0x1.ffffffffffffcp+1, 0x1.afffffffffffep+3}},
      // Rows 2 and 3 tie at magnitude 1 below a smaller row 1: row 2 wins.
      // Taking row 3 changes all three results. Exact (-22/3, 52/11, 203/33).
      {"tie_takes_upper_row",
       {{-2, 9, -8}, {9, 9, 3}, {-8, -2, -8}},
       {8, -5, 0},
       {-0x1.d55555555554bp+2, 0x1.2e8ba2e8ba2e2p+2, 0x1.89b26c9b26c92p+2}},
      // Hilbert matrix of order 4 (every scaled row starts with 1, so every
      // first-column candidate ties); B holds the rounded row sums, exact x = 1.
      {"hilbert_4",
       {{1.0, 1.0 / 2, 1.0 / 3, 1.0 / 4},
        {1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5},
        {1.0 / 3, 1.0 / 4, 1.0 / 5, 1.0 / 6},
        {1.0 / 4, 1.0 / 5, 1.0 / 6, 1.0 / 7}},
       {0x1.0aaaaaaaaaaaap+1, 0x1.4888888888888p+0, 0x1.e666666666665p-1, 0x1.84e04e04e04e0p-1},
       {0x1.fffffffffff2ap-1, 0x1.00000000004adp+0, 0x1.fffffffffe96ep-1, 0x1.0000000000759p+0}},
      // Swaps at columns 1 (rows 2, 3 and 4 tie: row 2) and 2 (row 3), none at
      // column 3; back substitution sums up to three terms in increasing j.
      {"general_4x4",
       {{-4, -9, 7, -7}, {-8, -8, -3, -2}, {-9, 5, 1, 5}, {9, -3, 7, -2}},
       {0, 6, -9, -7},
       {0x1.2859f6bd30480p-6, 0x1.7270746c7c5cbp-3, -0x1.6bd304a167dafp+0, -0x1.aa0152aff56a9p+0}},
      // Singular in exact arithmetic; rounding leaves the last pivot at
      // 0x1.cp-53, which is used: an inconsistent B gives a huge solution.
      {"tiny_pivot_is_used",
       {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
       {1, 2, 4},
       {-0x1.8618618618619p+48, 0x1.861861861861cp+49, -0x1.8618618618617p+48}},
  };
  return cases;
}

TEST(Solvlin, SolvesToExpectedBits) {
  for (const auto& test : solved_cases()) {
    SCOPED_TRACE(test.name);
    const System system = make_system(test.rows, test.b);
    std::vector<double> x;
    ASSERT_EQ(kSolvlinSolved, solve(system, x));
    for (int i = 0; i < system.n; ++i) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(test.expected[i]), std::bit_cast<std::uint64_t>(x[i]))
          << "x(" << i + 1 << "): expected " << hex(test.expected[i]) << ", got " << hex(x[i]);
    }
  }
}

TEST(Solvlin, LeadingDimensionLargerThanOrder) {
  // The padding (1e300) in row 3, column 3 and B(3) would change the scaling
  // if it were read; X(3) must stay untouched.
  const System system = make_system({{4, 2}, {2, 4}}, {8, 10}, 3);
  std::vector<double> x;
  ASSERT_EQ(kSolvlinSolved, solve(system, x));
  EXPECT_EQ(1.0, x[0]);
  EXPECT_EQ(2.0, x[1]);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(kUntouched), std::bit_cast<std::uint64_t>(x[2]));
}

TEST(Solvlin, LargestOrderUsesEveryRowAndTheLastColumn) {
  // 2 I x = (1, 2, ..., 100): scaled rows are the identity, x(i) = i / 2.
  std::vector<std::vector<double>> rows(kSolvlinMaxOrder, std::vector<double>(kSolvlinMaxOrder, 0.0));
  std::vector<double> b(kSolvlinMaxOrder);
  for (int i = 0; i < kSolvlinMaxOrder; ++i) {
    rows[i][i] = 2.0;
    b[i] = i + 1;
  }
  const System system = make_system(rows, b);
  std::vector<double> x;
  ASSERT_EQ(kSolvlinSolved, solve(system, x));
  for (int i = 0; i < kSolvlinMaxOrder; ++i) EXPECT_EQ((i + 1) * 0.5, x[i]) << "x(" << i + 1 << ")";
}

struct SingularCase {
  const char* name;
  std::vector<std::vector<double>> rows;
  std::vector<double> b;
};

TEST(Solvlin, SingularSystemsLeaveXUntouched) {
  const std::vector<SingularCase> cases = {
      {"zero_one_by_one", {{0}}, {1}},
      {"negative_zero_one_by_one", {{-0.0}}, {1}},
      {"zero_first_row", {{0, 0, 0}, {1, 2, 3}, {4, 5, 7}}, {1, 2, 3}},
      {"zero_middle_row", {{1, 2, 3}, {0, 0, 0}, {4, 5, 7}}, {1, 2, 3}},
      {"zero_last_row", {{1, 2, 3}, {4, 5, 7}, {0, 0, 0}}, {1, 2, 3}},
      // After column 1 is eliminated, column 2 is exactly zero in rows 2 and 3
      // (0.5 - 1 * 0.5 and 1/3 - 1 * 1/3): no pivot for column 2.
      {"zero_pivot_column", {{1, 1, 1}, {1, 1, 2}, {1, 1, 3}}, {1, 2, 3}},
      // Scaled rows (0.5, 1) and (0.5, 1): W(2, 2) = 1 - 1 * 1 = 0, the last
      // diagonal element, which has no pivot search.
      {"zero_last_diagonal", {{1, 2}, {2, 4}}, {1, 1}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const System system = make_system(test.rows, test.b);
    std::vector<double> x;
    EXPECT_EQ(kSolvlinSingular, solve(system, x));
    for (int i = 0; i < system.n; ++i) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(kUntouched), std::bit_cast<std::uint64_t>(x[i]))
          << "x(" << i + 1 << ") written";
    }
  }
}

TEST(Solvlin, ResultDoesNotDependOnEarlierCalls) {
  // The working matrix is never cleared: a call after a larger one and after a
  // singular one must give the same bits as before.
  const auto& cases = solved_cases();
  const auto hilbert_case = std::find_if(cases.begin(), cases.end(), [](const SolvedCase& test) {
    return std::string_view(test.name) == "hilbert_4";
  });
  ASSERT_NE(cases.end(), hilbert_case);
  const SolvedCase& hilbert = *hilbert_case;
  const System first = make_system(hilbert.rows, hilbert.b);
  std::vector<double> x_first;
  ASSERT_EQ(kSolvlinSolved, solve(first, x_first));
  const System larger = make_system({{1, 2, 3, 4, 5}, {2, 1, 0, 0, 1}, {0, 0, 1, 1, 1},
                                     {1, 1, 1, 9, 1}, {7, 1, 1, 1, 1}},
                                    {1, 2, 3, 4, 5});
  std::vector<double> scratch;
  ASSERT_EQ(kSolvlinSolved, solve(larger, scratch));
  ASSERT_EQ(kSolvlinSingular, solve(make_system({{1, 1, 1}, {1, 1, 2}, {1, 1, 3}}, {1, 2, 3}), scratch));
  std::vector<double> x_again;
  ASSERT_EQ(kSolvlinSolved, solve(first, x_again));
  EXPECT_EQ(0, std::memcmp(x_first.data(), x_again.data(), x_first.size() * sizeof(double)));
}

#ifndef NDEBUG
TEST(SolvlinDeathTest, OrderOutsideRangeIsAnAssertion) {
  std::vector<double> a(101 * 101, 1.0), b(101, 1.0), x(101, 0.0);
  EXPECT_DEATH(SOLVLIN(1, 0, a.data(), b.data(), x.data()), "");
  EXPECT_DEATH(SOLVLIN(101, 101, a.data(), b.data(), x.data()), "");
  EXPECT_DEATH(SOLVLIN(2, 3, a.data(), b.data(), x.data()), "");
}
#endif

}  // namespace
}  // namespace brevon
