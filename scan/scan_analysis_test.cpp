/*
 * Checks how the molecule is picked out of a scan's comment lines. The first test compares the
 * notation and the line number found in each text, the second the line carried by the InputError
 * that refuses a text. Going back through molecule_notation also shows the mass numbers filled in
 * when the text gives none.
 */
#include "scan/scan_analysis.h"

#include <gtest/gtest.h>

#include "deckmaker/input_error.h"

namespace brevon::scan {
namespace {

TEST(MoleculeOfHeader, ReadsTheCommentLineThatNamesIt) {
  struct Case {
    const char* text;
    const char* notation;  // nullptr: none named
    int line;
  };
  const Case cases[] = {
      {"# molecule: CsI\n1.0 2.0\n", "133Cs127I", 1},
      {"# source: a paper\r\n!  Molecule = N2+\n", "14N14N+", 2},
      {"%MOLECULE:HF # the ground state\n", "1H19F", 1},
      {"# molecule: OH- \n# molecule: 16O1H-\n", "16O1H-", 1},  // the same molecule twice
      {"# molecules of the set: many\n# the molecule CO\n", nullptr, 0},
      {"molecule: CO\n", nullptr, 0},  // not a comment line
  };
  for (const Case& c : cases) {
    const std::optional<NamedMolecule> named = molecule_of_header(c.text);
    ASSERT_EQ(named.has_value(), c.notation != nullptr) << c.text;
    if (named) {
      EXPECT_EQ(molecule_notation(named->molecule), c.notation) << c.text;
      EXPECT_EQ(named->line, c.line) << c.text;
    }
  }
}

TEST(MoleculeOfHeader, RefusesOnItsLineANotationOrASecondMolecule) {
  for (const auto& [text, line] : {std::pair{"1.0 2.0\n# molecule: H2O\n", 2}, std::pair{"# molecule: Xx\n", 1},
                                   std::pair{"# molecule: HF\n# molecule: HCl\n", 2}}) {
    try {
      molecule_of_header(text);
      ADD_FAILURE() << text << " is not refused";
    } catch (const deck::InputError& error) {
      EXPECT_EQ(error.line(), line) << text << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace brevon::scan
