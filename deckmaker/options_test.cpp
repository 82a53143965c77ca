/*
 * Feeds argument lists to parse_options and checks the resulting Options or the exact refusal. The
 * accepted cases cover both ways to attach a value, the defaults, open ranges and the early return
 * for help and version. The refusals sit in one table of arguments and messages, run by a single
 * loop. The full wording is compared, so a changed message in the parser or in the helpers it
 * calls has to be changed here too.
 */
#include "deckmaker/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brevon::deck {
namespace {

// Lets the tests write a braced list, which std::span<const std::string_view> does not accept
// directly in C++20. The result can outlive the vector because titles and files are copied into
// strings.
Options parse(std::vector<std::string_view> arguments) { return parse_options(arguments); }

TEST(ParseOptions, TakesEveryOptionInBothForms) {
  // Mixes "--name value" with "--name=value". "-1" after --nexpnd shows that a value may begin
  // with a dash, and "kJ/mol" that the case of a unit may differ from its listed name.
  Options o = parse({"--columns", "2,4", "--r-unit=angstrom", "--e-unit", "kJ/mol", "--r-range", "1.02:1.285",
                     "--window=8000", "--norder", "7", "--nexpnd", "-1", "--shift", "1.13", "--molecule", "12C16O",
                     "--title", "CO", "scan.txt"});
  EXPECT_EQ(o.columns.distance, 2);
  EXPECT_EQ(o.columns.energy, 4);
  EXPECT_EQ(o.settings.distance_unit.name, "angstrom");
  EXPECT_EQ(o.settings.energy_unit.name, "kj/mol");
  // Exact equality is meant: parse_number rounds to the nearest double, as the literal 1.02 is
  // rounded.
  EXPECT_EQ(*o.settings.range_low, 1.02);
  EXPECT_EQ(*o.settings.range_high, 1.285);
  EXPECT_EQ(*o.settings.window, 8000.0);
  EXPECT_EQ(*o.settings.norder, 7);
  EXPECT_EQ(o.settings.nexpnd, -1);
  EXPECT_EQ(*o.settings.shift, 1.13);
  EXPECT_EQ(o.settings.molecule->name(), "12C 16O");
  EXPECT_EQ(o.titles, std::vector<std::string>{"CO"});
  EXPECT_EQ(o.files, std::vector<std::string>{"scan.txt"});
}

TEST(ParseOptions, DefaultsAndFiles) {
  // "--" itself is not kept as a file, while the argument after it is kept although it begins with
  // dashes.
  Options o = parse({"a.txt", "-", "--", "--odd name"});
  EXPECT_EQ(o.files, (std::vector<std::string>{"a.txt", "-", "--odd name"}));
  EXPECT_EQ(o.columns.distance, 1);
  EXPECT_EQ(o.columns.energy, 2);
  EXPECT_EQ(o.settings.distance_unit.name, "bohr");
  EXPECT_EQ(o.settings.energy_unit.name, "hartree");
  // These settings stay without a value, so later code can tell "not given" from a number such as
  // 0. nexpnd is different: it is a plain 0 by default.
  EXPECT_FALSE(o.settings.window || o.settings.range_low || o.settings.range_high || o.settings.norder ||
               o.settings.shift || o.settings.molecule);
  EXPECT_EQ(o.settings.nexpnd, 0);
  // An open side must remain unset and not become 0, which would be a real bound.
  Options open_ends = parse({"--r-range", ":2.5", "x"});
  EXPECT_FALSE(open_ends.settings.range_low.has_value());
  EXPECT_EQ(*open_ends.settings.range_high, 2.5);
  open_ends = parse({"--r-range=1:", "x"});
  EXPECT_EQ(*open_ends.settings.range_low, 1.0);
  EXPECT_FALSE(open_ends.settings.range_high.has_value());
  // Two titles go with two files, in the order given.
  EXPECT_EQ(parse({"--title", "a", "--title", "b", "x", "y"}).titles, (std::vector<std::string>{"a", "b"}));
}

TEST(ParseOptions, HelpAndVersionNeedNothingElse) {
  EXPECT_TRUE(parse({"--help"}).help);
  EXPECT_TRUE(parse({"-h"}).help);
  EXPECT_TRUE(parse({"--version"}).version);
  // The file is missing here, yet nothing is refused, because --version returns before that check.
  EXPECT_TRUE(parse({"--window", "8000", "--version"}).version);
}

// One refused command line and the complete message expected for it.
struct RefusalCase {
  std::vector<std::string_view> arguments;
  const char* message;
};

TEST(ParseOptions, RefusesWithTheOptionNamed) {
  // One character over the limit of 80. It is a named string because the table holds a view of it,
  // which must stay valid until the loop is done.
  std::string long_title(81, 'x');
  // The first row has no arguments at all. Most rows end in a file name, so that the refusal comes
  // from the option under test and not from a missing FILE.
  const RefusalCase cases[] = {
      {{}, "no FILE given (\"-\" reads standard input)"},
      {{"--window", "1"}, "no FILE given (\"-\" reads standard input)"},
      {{"--bogus", "x"}, "unknown option '--bogus'"},
      {{"-x", "f"}, "unknown option '-x'"},
      {{"f", "--window"}, "--window needs a value"},
      {{"--window", "1", "--window=2", "f"}, "--window is given twice"},
      {{"--columns", "2", "f"}, "--columns takes two column numbers, R,E, not '2'"},
      {{"--columns", "0,2", "f"}, "--columns counts columns from 1"},
      {{"--columns", "2,2", "f"}, "--columns takes two different columns"},
      {{"--columns", "1,x", "f"}, "--columns takes a whole number, not 'x'"},
      {{"--r-unit", "nm", "f"}, "--r-unit 'nm' is not a unit it knows (bohr, angstrom)"},
      {{"--e-unit", "kcal", "f"}, "--e-unit 'kcal' is not a unit it knows (hartree, ev, kcal/mol, kj/mol, cm-1)"},
      {{"--r-range", "1.5", "f"}, "--r-range takes LO:HI, not '1.5'"},
      {{"--r-range", ":", "f"}, "--r-range takes LO:HI, not ':'"},
      {{"--r-range", "2:1", "f"}, "--r-range 2:1 is empty: LO is above HI"},
      {{"--r-range", "a:1", "f"}, "--r-range takes a number, not 'a'"},
      {{"--window", "-1", "f"}, "--window takes an energy of 0 or more, not '-1'"},
      {{"--window", "8000cm", "f"}, "--window takes a number, not '8000cm'"},
      {{"--norder", "-2", "f"}, "--norder takes a degree of 0 or more, not '-2'"},
      {{"--norder", "7.0", "f"}, "--norder takes a whole number, not '7.0'"},
      {{"--norder", "99999999999", "f"}, "--norder takes a whole number, not '99999999999'"},
      {{"--nexpnd", "", "f"}, "--nexpnd takes a whole number, not ''"},
      {{"--shift", "x", "f"}, "--shift takes a number, not 'x'"},
      {{"--molecule", "2He2", "f"}, "--molecule '2He2': the table of atomic masses holds no 2He; of He it holds 3He to 10He"},
      {{"--title", long_title, "f"}, "--title is 81 characters long; a title holds at most 80"},
      {{"--title", "a\nb", "f"}, "--title holds a line end"},
      {{"--title", "a", "--title", "b", "f"}, "2 titles for 1 file: give one title for every case, or one per file"},
      {{"--title", "a", "--title", "b", "--title", "c", "f", "g"},
       "3 titles for 2 files: give one title for every case, or one per file"},
  };
  for (const RefusalCase& c : cases) {
    // The try stands inside the loop, so one failing row does not keep the later rows from
    // running.
    try {
      parse(c.arguments);
      // Reached if parse returns normally; without it a row that is wrongly accepted would pass in
      // silence.
      ADD_FAILURE() << "no refusal: " << c.message;
    } catch (const UsageError& error) {
      // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace brevon::deck
