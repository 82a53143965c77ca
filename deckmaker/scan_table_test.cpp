#include "deckmaker/scan_table.h"

#include <gtest/gtest.h>

#include <string>

#include "deckmaker/input_error.h"

namespace brevon::deck {
namespace {

// "r e line; r e line; ..." of the points read.
std::string points_of(std::string_view text, ColumnChoice columns = {}) {
  std::string out;
  for (const ScanPoint& p : read_scan(text, columns)) {
    out += std::to_string(p.distance) + " " + std::to_string(p.energy) + " " + std::to_string(p.line) + "; ";
  }
  return out;
}

struct ReadCase {
  const char* what;
  const char* text;
  ColumnChoice columns;
  const char* points;
};

TEST(ReadScan, SkipsBlankCommentAndHeaderLines) {
  const ReadCase cases[] = {
      {"blanks", "1 2\n3 4\n", {}, "1.000000 2.000000 1; 3.000000 4.000000 2; "},
      {"tabs and runs of blanks", "  1\t\t2  \n", {}, "1.000000 2.000000 1; "},
      {"CR LF, no last LF", "1 2\r\n3 4", {}, "1.000000 2.000000 1; 3.000000 4.000000 2; "},
      {"byte-order mark", "\xEF\xBB\xBF" "1 2\n", {}, "1.000000 2.000000 1; "},
      {"commas", "1,2\n3 , 4\n5,6,\n", {}, "1.000000 2.000000 1; 3.000000 4.000000 2; 5.000000 6.000000 3; "},
      {"comments", "# R E\n! note\n% note\n@ title\n1 2 # trailing\n\n   \n3 4\n", {},
       "1.000000 2.000000 5; 3.000000 4.000000 8; "},
      {"header words", "R(A) E(cm-1)\ndistance,energy\n-----  -----\n1 2\n", {}, "1.000000 2.000000 4; "},
      {"a header of one word", "Scan\n1 2\n", {}, "1.000000 2.000000 2; "},
      {"third column ignored", "0.10 7.12 55\n", {}, "0.100000 7.120000 1; "},
      {"columns chosen", "H 1 x -3\nH 2 x -4\n", {2, 4}, "1.000000 -3.000000 1; 2.000000 -4.000000 2; "},
      {"energy before distance", "5 1\n", {2, 1}, "1.000000 5.000000 1; "},
      {"Fortran exponents", "1.0D+00 -1.5d-1\n", {}, "1.000000 -0.150000 1; "},
      {"no points", "# only a comment\n\n", {}, ""},
  };
  for (const ReadCase& c : cases) EXPECT_EQ(points_of(c.text, c.columns), c.points) << c.what;
}

struct RefusalCase {
  const char* text;
  ColumnChoice columns;
  int line;
  const char* message;
};

TEST(ReadScan, RefusesALineThatIsNotAPointWithItsNumber) {
  const RefusalCase cases[] = {
      {"1 2\n3 x\n", {}, 2, "the energy 'x' (column 2) is not a number"},
      {"# c\n1.O 2\n", {}, 2, "the distance '1.O' (column 1) is not a number"},
      {"R E\n1 2\nR E\n", {}, 3, "the distance 'R' (column 1) is not a number"},  // a header after the points
      {"1 2\n3\n", {}, 2, "the line has 1 column; the energy is taken from column 2"},
      {"1 2 3\n", {1, 5}, 1, "the line has 3 columns; the energy is taken from column 5"},
      {"1,,2\n", {}, 1, "the energy '' (column 2) is not a number"},
      {"1 inf\n", {}, 1, "the energy 'inf' (column 2) is not a number"},
      {"1 nan\n", {}, 1, "the energy 'nan' (column 2) is not a number"},
      {"1e999 2\n", {}, 1, "the distance '1e999' (column 1) is not a number"},
      {"R 2\n", {}, 1, "the distance 'R' (column 1) is not a number"},  // half a header is no header
      {"1 2\x01x\n", {}, 1, "the energy '2?x' (column 2) is not a number"},
      {"1 2345678901234567890123456789012345678901234567890x\n", {}, 1,
       "the energy '2345678901234567890123456789012345678901...' (column 2) is not a number"},
  };
  for (const RefusalCase& c : cases) {
    try {
      read_scan(c.text, c.columns);
      ADD_FAILURE() << "no refusal of " << c.text;
    } catch (const InputError& error) {
      EXPECT_EQ(error.line(), c.line) << c.text;
      EXPECT_STREQ(error.what(), c.message) << c.text;
    }
  }
}

}  // namespace
}  // namespace brevon::deck
