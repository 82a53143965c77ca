/*
 * Checks the deck writer on the same two cases in two ways: against the exact text, and by reading
 * that text back and comparing it value by value. The first case carries a molecule and npert 0,
 * the second neither, so both endings of a case are covered.
 */
#include "deckmaker/deck_text.h"

#include <gtest/gtest.h>

#include "deckmaker/deck_reader_for_tests.h"

namespace brevon::deck {
namespace {

std::vector<DeckCase> two_cases() {
  DeckCase co;
  co.title = "CO, 12C 16O";
  co.norder = 4;
  co.nexpnd = 0;
  co.npert = 0;
  co.shift = 2.137531226202673;
  // The 0.0 and 1e-5 are there for their written forms, "0" and "1e-05".
  co.points = {{1.9275206471182857, 0.03550159739011394}, {2.137531226202673, 0.0}, {2.2, 1e-5}};
  co.molecule = parse_molecule("12C16O");
  DeckCase plain;
  // An empty title still takes a record: the expected text has a blank line there, without which
  // the counts would stand in the title's place.
  plain.title = "";
  plain.norder = 2;
  plain.nexpnd = -1;
  plain.npert = 1;
  plain.shift = 1.4;
  plain.points = {{1.1, -1.150057367738565}, {1.4, -1.1744757142204434}, {1.9, -1.1468506970296887}};
  return {co, plain};
}

TEST(DeckText, WritesTheGroupsOneRecordEach) {
  EXPECT_EQ(deck_text(two_cases()),
            "2\n"
            "CO, 12C 16O\n"
            "3 4 0 0\n"
            "2.137531226202673\n"
            "1.9275206471182857 0.03550159739011394\n"
            "2.137531226202673 0\n"
            "2.2 1e-05\n"
            "12 16\n"
            "\n"
            "3 2 -1 1\n"
            "1.4\n"
            "1.1 -1.150057367738565\n"
            "1.4 -1.1744757142204434\n"
            "1.9 -1.1468506970296888\n");  // 17 digits, the nearest of those that read back (Python's repr)
}

// The program's reader takes back every value as it was made, and no isotope
// record follows a case without constants.
TEST(DeckText, ReadsBackThroughTheProgramsReader) {
  std::vector<DeckCase> cases = two_cases();
  ReadDeck read = read_deck_as_the_program_does(deck_text(cases));
  // Stops the test at a wrong count, since the loop indexes read.cases by the positions of cases.
  ASSERT_EQ(read.cases.size(), 2u);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const DeckCase& made = cases[k];
    const ReadDeck::Case& got = read.cases[k];
    EXPECT_EQ(got.title, made.title);
    EXPECT_EQ(got.npts, static_cast<int>(made.points.size()));
    EXPECT_EQ(got.norder, made.norder);
    EXPECT_EQ(got.nexpnd, made.nexpnd);
    EXPECT_EQ(got.npert, made.npert);
    // Compared exactly, without a tolerance: the shortest form has to give back the same double.
    EXPECT_EQ(got.shift, made.shift);
    for (std::size_t i = 0; i < made.points.size(); ++i) {
      EXPECT_EQ(got.points[i].first, made.points[i].distance) << k << " " << i;
      EXPECT_EQ(got.points[i].second, made.points[i].energy) << k << " " << i;
    }
  }
  EXPECT_EQ(read.cases[0].first_isotope, 12);
  EXPECT_EQ(read.cases[0].second_isotope, 16);
}

}  // namespace
}  // namespace brevon::deck
