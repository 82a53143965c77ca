/*
 * Pins down how the points of a scan become one case, and how input that cannot become one is
 * refused. The tests build points by hand, mostly with scan(), send them through make() or
 * make_case() with some settings, and compare the kept distances, the shift, the degree and the
 * title. Refusals are caught as InputError and checked by text and usually by line as well. make()
 * discards the warnings, so a test about warnings calls make_case() with its own vector. The tests
 * share no state and can run in any order.
 */
#include "deckmaker/deck_case.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deckmaker/input_error.h"

namespace brevon::deck {
namespace {

// Points at distances 1, 2, ... with the energies given, on lines 1, 2, ...
std::vector<ScanPoint> scan(std::vector<double> energies) {
  std::vector<ScanPoint> points;
  for (std::size_t i = 0; i < energies.size(); ++i) {
    // Distance and line are both i + 1, so a line number in an expected message can be read
    // straight off the position in the energy list.
    points.push_back({static_cast<double>(i + 1), energies[i], static_cast<int>(i + 1)});
  }
  return points;
}

std::string distances_of(const DeckCase& c) {
  std::string out;
  // The cast drops any fraction, so this suits whole distances in bohr; after a conversion from
  // angstrom, different distances could print alike.
  for (const DeckPoint& p : c.points) out += std::to_string(static_cast<int>(p.distance)) + " ";
  return out;
}

// The points are taken by value: a caller that passes a named vector still has it in file order
// afterwards, and can add to it and call again.
DeckCase make(std::vector<ScanPoint> points, const CaseSettings& settings = {},
              std::optional<std::string_view> title = std::nullopt) {
  std::vector<Warning> warnings;
  return make_case(std::move(points), settings, "scan.txt", title, warnings);
}

TEST(DefaultNorder, TwoPointsPerCoefficientAtMost8) {
  // The rows fit (points - 1) / 2 in whole numbers, held between the minimum and 8: 16 points give
  // 7, 17 give 8 and 200 stay at 8. With constants, 5 points would give 2 and are raised to 4.
  const struct {
    int points;
    bool constants;
    int norder;
  } cases[] = {
      {3, false, 2},  {5, false, 2},  {7, false, 3},  {17, false, 8}, {16, false, 7},
      {200, false, 8}, {5, true, 4},  {9, true, 4},   {11, true, 5},  {21, true, 8},
  };
  for (const auto& c : cases) EXPECT_EQ(default_norder(c.points, c.constants), c.norder) << c.points;
}

TEST(MakeCase, SortsByDistanceAndKeepsTheLinesForRefusals) {
  std::vector<ScanPoint> points = {{3.0, 0.5, 1}, {1.0, 0.4, 2}, {2.0, 0.0, 3}};
  DeckCase c = make(points);
  EXPECT_EQ(distances_of(c), "1 2 3 ");
  EXPECT_EQ(c.shift, 2.0);  // the lowest point's distance
  EXPECT_EQ(c.norder, 2);
  EXPECT_EQ(c.nexpnd, 0);
  EXPECT_EQ(c.npert, 1);
  EXPECT_EQ(c.title, "scan.txt, 1 to 3 bohr");

  points.push_back({2.0, 0.1, 7});
  try {
    make(points);
    ADD_FAILURE() << "a repeated distance was taken";
  } catch (const InputError& error) {
    EXPECT_EQ(error.line(), 7);
    EXPECT_STREQ(error.what(), "the distance 2 is already on line 3");
  }
}

TEST(MakeCase, ConvertsToBohrAndHartree) {
  CaseSettings settings;
  settings.distance_unit = *find_unit(distance_units(), "angstrom");
  settings.energy_unit = *find_unit(energy_units(), "cm-1");
  // The second point is the nearest, so sorting puts it at index 0. The energy 219474.6313632 cm-1
  // is one hartree and 0.529177210903 angstrom is one bohr, hence the exact 1.0 values below.
  DeckCase c = make({{1.0, 219474.6313632, 1}, {0.529177210903, 0.0, 2}, {2.0, 10.0, 3}}, settings);
  EXPECT_EQ(c.points[0].distance, 1.0);  // 0.529177210903 angstrom
  EXPECT_EQ(c.points[0].energy, 0.0);
  EXPECT_DOUBLE_EQ(c.points[1].distance, 1.8897261246257702);
  EXPECT_EQ(c.points[1].energy, 1.0);
  EXPECT_EQ(c.shift, 1.0);
  EXPECT_EQ(c.title, "scan.txt, 0.529177210903 to 2 angstrom");

  // A given shift is in the distance unit and wins over the lowest point, which here lies at 1
  // angstrom, about 1.89 bohr.
  settings.shift = 0.529177210903;
  EXPECT_EQ(make({{1.0, 0.0, 1}, {2.0, 1.0, 2}, {3.0, 2.0, 3}}, settings).shift, 1.0);
}

TEST(MakeCase, RRangeKeepsTheDistancesInsideItsEnds) {
  CaseSettings settings;
  settings.range_low = 2.0;
  settings.range_high = 5.0;
  EXPECT_EQ(distances_of(make(scan({5, 4, 3, 2, 1, 2, 3}), settings)), "2 3 4 5 ");
  // An end without a value leaves that side open, so the points at 6 and 7 come back.
  settings.range_high.reset();
  EXPECT_EQ(distances_of(make(scan({5, 4, 3, 2, 1, 2, 3}), settings)), "2 3 4 5 6 7 ");
  settings.range_low.reset();
  settings.range_high = 3.0;
  EXPECT_EQ(distances_of(make(scan({5, 4, 3, 2, 1, 2, 3}), settings)), "1 2 3 ");
  // The last distance is 7, so this range leaves nothing, which is refused instead of giving an
  // empty case.
  settings.range_low = 7.5;
  settings.range_high = 9.0;
  EXPECT_THROW(make(scan({5, 4, 3, 2, 1, 2, 3}), settings), InputError);
}

TEST(MakeCase, WindowKeepsTheRunAroundTheLowestPoint) {
  CaseSettings settings;
  settings.window = 3.0;
  // Up to 3 above the lowest (1 at distance 5): the ends at exactly 3 above stay.
  EXPECT_EQ(distances_of(make(scan({9, 6, 4, 2, 1, 3, 4, 5, 8}), settings)), "3 4 5 6 7 ");
  // A second well within the window beyond a barrier stays out.
  EXPECT_EQ(distances_of(make(scan({9, 3, 1, 2, 3, 6, 2, 2, 9}), settings)), "2 3 4 5 ");
  // The window in the energy unit given, before the conversion.
  settings.energy_unit = *find_unit(energy_units(), "kcal/mol");
  // The lowest energy is 0 at distance 4. The walk stops at 2.5 on the right, so the 2 behind it
  // is lost, while the 2 on the left is exactly at the limit and stays. Read as 2 hartree, the
  // window would keep all seven points.
  settings.window = 2.0;
  EXPECT_EQ(distances_of(make(scan({9, 2, 0.5, 0, 2.5, 2, 9}), settings)), "2 3 4 ");
  // With --r-range, the lowest point of the range.
  settings.range_low = 5.0;
  // The range acts first and removes the 0 at distance 4. The lowest is then 2 at distance 6, the
  // limit is 4, and the 5 at distance 8 ends the run.
  EXPECT_EQ(distances_of(make(scan({9, 2, 0.5, 0, 2.5, 2, 4, 5, 9}), settings)), "5 6 7 ");
}

TEST(MakeCase, WarnsWhenTheLowestPointIsAtAnEnd) {
  std::vector<Warning> warnings;
  make_case(scan({3, 2, 1}), {}, "scan.txt", std::nullopt, warnings);
  // ASSERT ends the test here on a wrong count, before warnings[0] is read from a vector that may
  // be empty.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].line, 3);
  EXPECT_EQ(warnings[0].message, "the lowest point is the last of those kept: the curve has no minimum inside them");
  warnings.clear();
  make_case(scan({2, 1, 2}), {}, "scan.txt", std::nullopt, warnings);
  EXPECT_TRUE(warnings.empty());
}

TEST(MakeCase, MoleculeAsksForTheConstants) {
  CaseSettings settings;
  settings.molecule = parse_molecule("12C16O");
  DeckCase c = make(scan({4, 3, 2, 1, 2, 3, 4}), settings);
  EXPECT_EQ(c.npert, 0);
  // Seven points alone would give degree 3; asking for the constants raises it to 4.
  EXPECT_EQ(c.norder, 4);
  EXPECT_EQ(c.title, "scan.txt, 1 to 7 bohr, 12C 16O");
}

TEST(MakeCase, TitleGivenOrMadeAndCutTo80) {
  EXPECT_EQ(make(scan({1, 0, 1}), {}, "CO test").title, "CO test");
  EXPECT_EQ(make(scan({1, 0, 1}), {}, "").title, "");
  CaseSettings settings;
  settings.window = 2.5;
  settings.energy_unit = *find_unit(energy_units(), "ev");
  settings.distance_unit = *find_unit(distance_units(), "angstrom");
  std::vector<Warning> warnings;
  EXPECT_EQ(make_case(scan({1, 0, 1}), settings, "runs/2024/co.csv", std::nullopt, warnings).title,
            "co.csv, 1 to 3 angstrom (window 2.5 eV)");
  // A long name is cut at 80 bytes, never inside a UTF-8 character; a control
  // character of the name is shown as '?'.
  std::string name = std::string(70, 'a') + "\t\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.txt";
  std::string title = make_case(scan({1, 0, 1}), {}, name, std::nullopt, warnings).title;
  // The 70 letters and the '?' take 71 bytes and four two-byte characters bring that to 79. A
  // fifth would end at byte 81, so the title stops one byte short of the limit.
  EXPECT_EQ(title, std::string(70, 'a') + "?\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
}

// One row of the limits table: an accepted case and a refused one differ just in message, and what
// labels the row when a check fails.
struct LimitCase {
  const char* what;
  int points;
  std::optional<int> norder;
  bool constants;
  const char* message;  // nullptr: accepted
};

TEST(MakeCase, KeepsToTheProgramsLimits) {
  const LimitCase cases[] = {
      {"2 points, default degree 2", 2, std::nullopt, false,
       "2 points are kept (lines 1 to 2); the default degree 2 needs at least 3"},
      {"1 point", 1, std::nullopt, false, "1 point is kept (line 1); the default degree 2 needs at least 3"},
      {"4 points with constants", 4, std::nullopt, true,
       "4 points are kept (lines 1 to 4); the default degree 4 needs at least 5"},
      {"degree given", 6, 6, false, "6 points are kept (lines 1 to 6); the degree 6 needs at least 7"},
      {"as many points as coefficients", 7, 6, false, nullptr},
      {"200 points", 200, std::nullopt, false, nullptr},
      {"201 points", 201, std::nullopt, false,
       "201 points are kept (lines 1 to 201); a case holds at most 200: choose fewer with --window or --r-range"},
      {"degree 13 with constants", 20, 13, true, nullptr},
      {"degree 14 with constants", 20, 14, true, "the degree 14 is above 13, the highest the constants take"},
      {"degree 14 without", 20, 14, false, nullptr},
      // (N*N + 2N + 2*Npts) at the edge: N 21 with 200 points is 441+42+400 = 883; N 22 is 928.
      {"work area full", 200, 20, false, nullptr},
      {"work area exceeded", 200, 21, false,
       "the degree 21 with 200 points needs 928 work values (N*N + 2N + 2*Npts with N = Norder + 1); the program "
       "has 923"},
  };
  for (const LimitCase& c : cases) {
    std::vector<double> energies;
    // A parabola with its lowest point at index points / 2, so from 3 points up the minimum lies
    // inside the scan. The index difference is squared as an int before the scaling.
    for (int i = 0; i < c.points; ++i) energies.push_back((i - c.points / 2) * (i - c.points / 2) * 0.01);
    CaseSettings settings;
    settings.norder = c.norder;
    if (c.constants) settings.molecule = parse_molecule("HF");
    try {
      DeckCase deck_case = make(scan(energies), settings);
      EXPECT_EQ(c.message, nullptr) << c.what << ": accepted";
      EXPECT_EQ(static_cast<int>(deck_case.points.size()), c.points) << c.what;
    } catch (const InputError& error) {
      // A refusal of a row meant to pass ends the whole test here, so later rows do not run.
      ASSERT_NE(c.message, nullptr) << c.what << ": " << error.what();
      EXPECT_STREQ(error.what(), c.message) << c.what;
      EXPECT_EQ(error.line(), 0) << c.what;
    }
  }
}

TEST(MakeCase, RefusesANonPositiveDistanceAndAnEmptyFile) {
  try {
    make({{1.0, 0.0, 1}, {-0.5, 1.0, 2}, {2.0, 1.0, 3}});
    ADD_FAILURE() << "a negative distance was taken";
  } catch (const InputError& error) {
    EXPECT_EQ(error.line(), 2);
    EXPECT_STREQ(error.what(), "the distance -0.5 is not positive");
  }
  try {
    make({});
    ADD_FAILURE() << "an empty scan was taken";
  } catch (const InputError& error) {
    EXPECT_EQ(error.line(), 0);
    EXPECT_STREQ(error.what(), "the file holds no points");
  }
}

TEST(MakeCase, RefusesAValueBeyondTheDoublesInAtomicUnits) {
  CaseSettings settings;
  settings.distance_unit = *find_unit(distance_units(), "angstrom");
  try {
    // 1.5e308 is a finite double, but times about 1.89 it passes the largest one, near 1.8e308.
    // The message shows the value in the unit given, since the converted one would be infinite.
    make({{1.0, 0.0, 1}, {2.0, -1.0, 2}, {1.5e308, 1.0, 3}}, settings);
    ADD_FAILURE() << "an overflow was taken";
  } catch (const InputError& error) {
    EXPECT_EQ(error.line(), 3);
    EXPECT_STREQ(error.what(), "the distance 1.5e+308 angstrom is beyond the range of a double in bohr");
  }
}

}  // namespace
}  // namespace brevon::deck
