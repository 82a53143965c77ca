/*
 * Feeds literal scan texts to read_scan and read_scan_table and checks what comes back: points
 * with their line numbers, header units, dipoles and refusals. Most tests walk a table of cases
 * and carry the input or a label into the failure message, so one bad row does not hide the rest.
 * Refusals are checked by catching InputError and comparing its line, and mostly its exact message
 * too, so rewording a message in the reader means changing the text here.
 */
#include "deckmaker/scan_table.h"

#include <gtest/gtest.h>

#include <string>

#include "deckmaker/input_error.h"

namespace brevon::deck {
namespace {

// "r e line; r e line; ..." of the points read.
std::string points_of(std::string_view text, ColumnChoice columns = {}) {
  // std::to_string writes six decimals, which is why the expected strings read "1.000000 2.000000
  // 1; ". A difference smaller than that does not show here.
  std::string out;
  for (const ScanPoint& p : read_scan(text, columns)) {
    out += std::to_string(p.distance) + " " + std::to_string(p.energy) + " " + std::to_string(p.line) + "; ";
  }
  return out;
}

// One text that must be read, with the points expected in the form points_of gives. Empty braces
// for columns mean the default choice, distance from field 1 and energy from field 2.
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
      {"semicolons and decimal commas", "R;E\n1,07;8273,07\n1,5 ; -0,25\n2;3;\n", {},
       "1.070000 8273.070000 2; 1.500000 -0.250000 3; 2.000000 3.000000 4; "},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the label says
  // which row failed.
  for (const ReadCase& c : cases) EXPECT_EQ(points_of(c.text, c.columns), c.points) << c.what;
}

// One text that must be refused, with the line and the message the InputError must carry. The line
// number is held apart from the message, which does not repeat it.
struct RefusalCase {
  const char* text;
  ColumnChoice columns;
  int line;
  const char* message;
};

TEST(ReadScan, RefusesALineThatIsNotAPointWithItsNumber) {
  // The last two rows pin how a bad field is quoted: a control byte appears as '?', and a long
  // field is cut after 40 characters and ends in "...". The "1e999" row shows that a number too
  // large for a double counts as no number.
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
      // Reached when read_scan returns normally. Without it, a text that is wrongly accepted would
      // pass the test unnoticed.
      ADD_FAILURE() << "no refusal of " << c.text;
    } catch (const InputError& error) {
      EXPECT_EQ(error.line(), c.line) << c.text;
      // Both sides are char pointers, so STREQ is needed to compare the characters; EXPECT_EQ
      // would compare addresses.
      EXPECT_STREQ(error.what(), c.message) << c.text;
    }
  }
}

TEST(ReadScan, KeepsTheFirstLineThatLooksWrittenWithDecimalCommas) {
  ScanTable table = read_scan_table("1.5 2\n3,5 4,25\n5,5 6,5\n", {});
  EXPECT_EQ(table.decimal_comma_line, 2);
  EXPECT_EQ(table.decimal_comma_text, "3,5 4,25");
  // None of these lines qualifies: the first two contain a '.', the third a ';'.
  EXPECT_EQ(read_scan_table("1.5, 2\n3.5,4\n1;2\n", {}).decimal_comma_line, 0);
  try {
    // Split at its commas, the second line has 'x' as its energy and is refused. The message must
    // then be the decimal comma hint and not the usual "is not a number".
    read_scan_table("1,07 8273,07\n1,x 8270,01\n", {});
    ADD_FAILURE() << "no refusal";
  } catch (const InputError& error) {
    EXPECT_EQ(error.line(), 2);
    EXPECT_STREQ(error.what(), "'1,x 8270,01' has decimal commas? A comma separates columns ('1,07' is the two "
                               "columns 1 and 07): write decimal points, or semicolons between the columns "
                               "('1,07;8273,07')");
  }
}

// The header's units: the xmgrace labels, and the heads of the last line
// before the first point, for the columns chosen.
TEST(ReadScan, ReadsTheUnitsTheHeaderNames) {
  // Expected units follow the chosen columns, not the order in the text: with {2, 1} the x axis
  // label names the energy and the y axis label the distance.
  const struct {
    const char* text;
    ColumnChoice columns;
    const char* distance;  // "unit@line", or "" for none
    const char* energy;
  } cases[] = {
      {"@xaxis label \"Distance (Angstrom)\"\n@yaxis label \"Energy (1/cm)\"\n1 2\n", {}, "angstrom@1", "cm-1@2"},
      {"@xaxis label \"Energy (eV)\"\n@yaxis label \"R (bohr)\"\n1 2\n", {2, 1}, "bohr@2", "ev@1"},
      {"# CO scan\n# R/Angstrom  E/Hartree\n1 2\n", {}, "angstrom@2", "hartree@2"},
      {"n r (bohr) E (cm-1)\n1 2 3\n", {2, 3}, "bohr@1", "cm-1@1"},
      {"# R/Angstrom E/eV\n# computed 2026\n1 2\n", {}, "", ""},  // not the last line before the points
      {"R/Angstrom E/eV\n1 2\nR/bohr E/hartree\n", {}, "angstrom@1", "ev@1"},  // heads after points: refused
      // Lines of words that are no row of heads: the units they mention, distance first.
      {"# Columns: distance R (bohr), energy E (hartree)\n1 2\n", {}, "bohr@1", "hartree@1"},
      {"# energy above the minimum (cm-1)\n1 2\n", {}, "", "cm-1@1"},
      {"# bond length (bohr)  E (cm-1)\n1 2\n", {}, "bohr@1", "cm-1@1"},
      {"R/bohr Energy/kcal mol-1\n1 2\n", {}, "bohr@1", "kcal/mol@1"},
      {"# distance/angstrom  energy/kJ mol^-1\n1 2\n", {}, "angstrom@1", "kj/mol@1"},
      {"# R in Angstrom, E in eV\n1 2\n", {}, "angstrom@1", "ev@1"},
      {"# r / a0    E / Eh\n1 2\n", {}, "bohr@1", "hartree@1"},
      {"# R (a.u.)  E (a.u.)\n1 2\n", {}, "bohr@1", "hartree@1"},
      // Values, not units: a line with numbers in it.
      {"# alpha_e 3.0622, De 0.0471 (cm-1), re 0.74144 angstrom.\n1 2\n", {}, "", ""},
      {"# HF CCSD(T)/aug-cc-pVTZ scan\n1 2\n", {}, "", ""},
  };
  for (const auto& c : cases) {
    // Gives the unit and its line as one string, "bohr@1", so a single comparison covers both, and
    // an absent unit becomes "".
    auto text_of = [](const std::optional<HeaderUnit>& unit) {
      return unit ? std::string(unit->unit.name) + "@" + std::to_string(unit->line) : std::string();
    };
    try {
      ScanTable table = read_scan_table(c.text, c.columns);
      EXPECT_EQ(text_of(table.distance_unit), c.distance) << c.text;
      EXPECT_EQ(text_of(table.energy_unit), c.energy) << c.text;
    } catch (const InputError& error) {
      EXPECT_EQ(error.line(), 3) << c.text;  // the heads after the points are no point
    }
  }
  // Units no unit word reads, kept for a note with the quantity they were meant for.
  const ScanTable unread = read_scan_table("# R (pm)  E/meV\n1 2\n", {});
  // ASSERT stops the test here on a wrong size, because the next lines index both elements.
  ASSERT_EQ(unread.unread_units.size(), 2u);
  EXPECT_EQ(unread.unread_units[0].quantity, Quantity::distance);
  EXPECT_EQ(unread.unread_units[0].text, "R (pm)");
  EXPECT_EQ(unread.unread_units[1].quantity, Quantity::energy);
  EXPECT_EQ(unread.unread_units[1].unit_word, "meV");
  EXPECT_TRUE(read_scan_table("# CCSD(T) energy\n1 2\n", {}).unread_units.empty());  // "T" is no unit
  try {
    read_scan_table("@xaxis label \"R (Angstrom)\"\nR/bohr E\n1 2\n", {});
    ADD_FAILURE() << "no refusal";
  } catch (const InputError& error) {
    EXPECT_EQ(error.line(), 2);
    EXPECT_STREQ(error.what(), "the header names the distances in bohr ('R/bohr'), and in angstrom on line 1 "
                               "('R (Angstrom)')");
  }
}

}  // namespace
}  // namespace brevon::deck

namespace brevon::deck {
namespace {

// A third column of dipole moments, with the unit its head names.
TEST(ReadScan, ReadsADipoleColumnWhenAskedWithItsHeadUnit) {
  // One table read with the dipole taken from field 3: the unit name expected, and how many points
  // must carry a dipole.
  struct Case {
    const char* text;
    const char* unit;  // empty: none named
    std::size_t dipoles;
  };
  for (const Case& c : {Case{"r/bohr E/hartree Dipole/D\n1.0 -1.1 0.10\n1.2 -1.2 0.12\n", "debye", 2},
                        Case{"r (bohr)  E (hartree)  mu (a.u.)\n1.0 -1.1 0.10\n", "au", 1},
                        Case{"1.0 -1.1 0.10\n1.2 -1.2 0.12\n", "", 2}, Case{"1.0 -1.1\n1.2 -1.2\n", "", 0}}) {
    // The third number is the dipole's field. Asking for it does not make it compulsory: the last
    // table has two columns and must still be read, with no dipoles.
    const ScanTable table = read_scan_table(c.text, {1, 2, 3});
    std::size_t dipoles = 0;
    // has_value() adds 1 for a point with a dipole and 0 otherwise.
    for (const ScanPoint& p : table.points) dipoles += p.dipole.has_value();
    EXPECT_EQ(dipoles, c.dipoles) << c.text;
    EXPECT_EQ(table.dipole_unit ? std::string(table.dipole_unit->unit.name) : "", c.unit) << c.text;
  }
  EXPECT_DOUBLE_EQ(*read_scan_table("1.0 -1.1 0.25\n", {1, 2, 3}).points[0].dipole, 0.25);
  // Once the first point has a dipole, each must.
  try {
    // The first point has 0.10 in field 3, which commits the table to a dipole column, so the
    // short second line is refused.
    read_scan_table("1.0 -1.1 0.10\n1.2 -1.2\n", {1, 2, 3});
    ADD_FAILURE() << "a point without its dipole was read";
  } catch (const InputError& error) {
    EXPECT_EQ(error.line(), 2);
  }
  // A first point without a number there: no dipole column.
  EXPECT_FALSE(read_scan_table("1.0 -1.1 x\n1.2 -1.2 y\n", {1, 2, 3}).points[0].dipole.has_value());
  // Without the choice, the third column stays unread.
  EXPECT_FALSE(read_scan_table("1.0 -1.1 x\n", {}).points[0].dipole.has_value());
}

}  // namespace
}  // namespace brevon::deck
