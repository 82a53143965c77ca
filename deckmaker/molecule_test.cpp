/*
 * Checks parse_molecule and held_isotopes against tables of cases: notations that must parse,
 * notations that must be refused, default isotopes, and ions. Each case goes through the public
 * functions alone, and every expectation carries the notation or label, so a failure names the row
 * it came from. The expected values are typed in by hand, except in the HeldIsotopes test, which
 * compares the molecule code with the program's own ISOTAB. Adding a row to a table is enough to
 * cover a new notation.
 */
#include "deckmaker/molecule.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "deckmaker/input_error.h"
#include "spectro/isotab.h"

namespace brevon::deck {
namespace {

// One accepted notation with the slots and the name it must give. Slots and name are checked
// separately because they can differ: "CaO" is named 40Ca but sits in slot 41.
struct MoleculeCase {
  const char* notation;
  int first;  // isotope numbers
  int second;
  const char* name;
};

// Covers the ways to write the same molecule, so that "12C16O" and "CO", or "H2" and "1H2", end in
// the same slots. "LiH" gives 7 and then 1: the atoms keep the order of the notation and are not
// sorted.
TEST(ParseMolecule, MapsTheNotationToIsotopeNumbers) {
  const MoleculeCase cases[] = {
      {"12C16O", 12, 16, "12C 16O"},   {"CO", 12, 16, "12C 16O"},     {"13C18O", 13, 18, "13C 18O"},
      {"H2", 1, 1, "1H 1H"},           {"1H2", 1, 1, "1H 1H"},        {"HF", 1, 19, "1H 19F"},
      {"1H19F", 1, 19, "1H 19F"},      {"D2", 2, 2, "2H 2H"},         {"HD", 1, 2, "1H 2H"},
      {"T2", 3, 3, "3H 3H"},           {"DF", 2, 19, "2H 19F"},       {"HCl", 1, 35, "1H 35Cl"},
      {"H37Cl", 1, 37, "1H 37Cl"},     {"35Cl2", 35, 35, "35Cl 35Cl"}, {"NaCl", 23, 35, "23Na 35Cl"},
      {"N2", 14, 14, "14N 14N"},       {"LiH", 7, 1, "7Li 1H"},       {"AgH", 107, 1, "107Ag 1H"},
      // Two isotopes of mass 40 and two of 210: calcium and astatine take the slot above.
      {"CaO", 41, 16, "40Ca 16O"},     {"40Ar40Ca", 40, 41, "40Ar 40Ca"},
      {"210Po210At", 210, 211, "210Po 210At"},
      {"HgH", 202, 1, "202Hg 1H"},     {"Br2", 79, 79, "79Br 79Br"},   {"81Br79Br", 81, 79, "81Br 79Br"},
  };
  for (const MoleculeCase& c : cases) {
    // The same parsed value serves all three checks, so slots and name are known to agree within
    // one result.
    Molecule molecule = parse_molecule(c.notation);
    EXPECT_EQ(molecule.first.isotope_number, c.first) << c.notation;
    EXPECT_EQ(molecule.second.isotope_number, c.second) << c.notation;
    EXPECT_EQ(molecule.name(), c.name) << c.notation;
  }
}

// A refused notation with the complete text of its message, not just a part of it.
struct RefusalCase {
  const char* notation;
  const char* message;
};

// The messages are part of what is tested: a changed word in the parser's text needs the same
// change here. "C2H2" counts 3 atoms because the 2 before H is not below hydrogen's atomic number
// 1 and so is a mass number, while in "CO2" the 2 at the end is a count.
TEST(ParseMolecule, RefusesWithTheIsotopesTheTableHolds) {
  const RefusalCase cases[] = {
      {"4HeHe2", "--molecule '4HeHe2': 3 atoms; a diatomic molecule has 2"},
      {"2He2", "--molecule '2He2': the table of atomic masses holds no 2He; of He it holds 3He to 10He"},
      {"Xx2", "--molecule 'Xx2': 'Xx' is not an element symbol"},
      {"Rn2", "--molecule 'Rn2': Rn has no stable isotope that makes up the element in nature: give the mass "
              "number (193Rn to 231Rn)"},
      {"TcO", "--molecule 'TcO': Tc has no stable isotope that makes up the element in nature: give the mass "
              "number (85Tc to 120Tc)"},
      {"H2O", "--molecule 'H2O': 3 atoms; a diatomic molecule has 2"},
      {"H", "--molecule 'H': 1 atom; a diatomic molecule has 2"},
      {"CO2", "--molecule 'CO2': 3 atoms; a diatomic molecule has 2"},
      {"C2H2", "--molecule 'C2H2': 3 atoms; a diatomic molecule has 2"},  // C, 2H, 2H
      {"H0", "--molecule 'H0': a count of 0 atoms"},
      {"H0F", "--molecule 'H0F': a count of 0 atoms"},
      {"co", "--molecule 'co': expected an element symbol (a capital letter) at 'co'; did you mean CO? (an element "
             "symbol is a capital letter and at most one small one)"},
      // Letters in the wrong case: the spellings that name a diatomic molecule.
      {"HCL", "--molecule 'HCL': 3 atoms; a diatomic molecule has 2; did you mean HCl? (an element symbol is a "
              "capital letter and at most one small one)"},
      {"NACL", "--molecule 'NACL': 4 atoms; a diatomic molecule has 2; did you mean NaCl? (an element symbol is a "
               "capital letter and at most one small one)"},
      // Letters that are element symbols as written are taken at their word.
      {"CSI", "--molecule 'CSI': 3 atoms; a diatomic molecule has 2"},
      {"1h35CL", "--molecule '1h35CL': expected an element symbol (a capital letter) at 'h35CL'; did you mean "
                 "1H35Cl? (an element symbol is a capital letter and at most one small one)"},
      {"12C-16O", "--molecule '12C-16O': expected an element symbol (a capital letter) at '-16O'"},
      {"", "--molecule '': no element symbol"},
      {"12", "--molecule '12': no element symbol"},
      {"2D2", "--molecule '2D2': D is already an isotope (2H): write it without a mass number"},
      {"+", "--molecule '+': no element symbol"},
      {"O2^2++", "--molecule 'O2^2++': write the charge as '^2+' or as '++', not both"},
      {"O2^x+", "--molecule 'O2^x+': the charge 'x' is no count"},
      {"N2+-", "--molecule 'N2+-': expected an element symbol (a capital letter) at '+'"},
  };
  for (const RefusalCase& c : cases) {
    try {
      parse_molecule(c.notation);
      // Reached only when parse_molecule returns; the loop then goes on, so one run reports every
      // notation wrongly accepted.
      ADD_FAILURE() << "no refusal of " << c.notation;
    } catch (const InputError& error) {
      // Compares the characters of the two C strings; EXPECT_EQ on them would compare pointers.
      EXPECT_STREQ(error.what(), c.message) << c.notation;
    }
  }
}

// Typed from the natural abundances: each element's most abundant isotope.
TEST(ParseMolecule, TakesTheMostAbundantIsotopeOfEachElement) {
  // The symbol as written, and the isotope that must be chosen when no mass number is given.
  const std::pair<const char*, const char*> cases[] = {
      {"H", "1H"},    {"He", "4He"},   {"Li", "7Li"},   {"Be", "9Be"},   {"B", "11B"},    {"C", "12C"},
      {"N", "14N"},   {"O", "16O"},    {"F", "19F"},    {"Ne", "20Ne"},  {"Na", "23Na"},  {"Mg", "24Mg"},
      {"Al", "27Al"}, {"Si", "28Si"},  {"P", "31P"},    {"S", "32S"},    {"Cl", "35Cl"},  {"Ar", "40Ar"},
      {"K", "39K"},   {"Ca", "40Ca"},  {"Cu", "63Cu"},  {"Zn", "64Zn"},  {"Ga", "69Ga"},  {"Ge", "74Ge"},
      {"As", "75As"}, {"Se", "80Se"},  {"Br", "79Br"},  {"Kr", "84Kr"},  {"Y", "89Y"},    {"Ag", "107Ag"},
      {"Cd", "114Cd"}, {"In", "115In"}, {"Sn", "120Sn"}, {"Sb", "121Sb"}, {"I", "127I"},  {"Te", "130Te"},
      {"Xe", "132Xe"}, {"Au", "197Au"}, {"Hg", "202Hg"}, {"Tl", "205Tl"}, {"Pb", "208Pb"}, {"Bi", "209Bi"},
  };
  for (const auto& [symbol, isotope] : cases) {
    // The count 2 makes a whole molecule out of one symbol: "Cl" becomes "Cl2", whose name must be
    // "35Cl 35Cl".
    EXPECT_EQ(parse_molecule(std::string(symbol) + "2").name(), std::string(isotope) + " " + isotope) << symbol;
  }
}

// The isotopes come from the program's table: every filled slot, its label
// naming the isotope, and its mass NIST's to the older table's 3e-7.
TEST(HeldIsotopes, AreTheFilledSlotsOfTheIsotopeTable) {
  // Counts the slots in use, a mass of 0.0 marking an empty one. Slots are numbered from 1 up to
  // and including kIsotopeSlots.
  int filled = 0;
  for (int number = 1; number <= kIsotopeSlots; ++number) filled += ISOTAB(number).mass != 0.0;
  // With equal sizes here and each held isotope matched to its slot below, an isotope missing from
  // the list shows up as a wrong count.
  ASSERT_EQ(held_isotopes().size(), static_cast<std::size_t>(filled));
  for (const Isotope& isotope : held_isotopes()) {
    std::string label = std::to_string(isotope.mass_number) + std::string(isotope.symbol);
    // The caret ties the match to the start of the mass number: without it "2C" would be found
    // inside "^12C".
    EXPECT_NE(std::string(ISOTAB(isotope.isotope_number).label).find("^" + label), std::string::npos) << label;
    // Writes the isotope twice, "12C12C". The digits between the symbols are read as a mass
    // number, since a mass number is never below the atomic number.
    Molecule molecule = parse_molecule(label + label);
    EXPECT_EQ(molecule.first.isotope_number, isotope.isotope_number) << label;
    // The ratio makes the tolerance relative: for a mass of 16 u, 3e-7 allows a difference of
    // about 5e-6 u.
    EXPECT_NEAR(molecule.first.mass_u / isotope.mass_u, 1.0, 3e-7) << label;
  }
}

// Atoms the isotope table lacks get NIST's masses and no isotope number; the
// deck then cannot ask the report for constants.
TEST(ParseMolecule, AtomsBeyondTheIsotopeTable) {
  // Two masses and one flag for the pair: in_table is true only when both atoms have a slot, so
  // "FeO" is false although 16O has one.
  struct Case {
    const char* notation;
    const char* name;
    double first_u, second_u;  // NIST SRD 144 (2011)
    bool in_table;
  };
  const Case cases[] = {
      {"Cs2", "133Cs 133Cs", 132.905451961, 132.905451961, false},
      {"FeO", "56Fe 16O", 55.93493633, 15.99491461957, false},
      {"14C16O", "14C 16O", 14.0032419884, 15.99491461957, false},
      {"RbSr", "85Rb 88Sr", 84.9117897379, 87.9056125, false},
      {"HCl", "1H 35Cl", 1.00782503223, 34.968852682, true},
      {"222Rn2", "222Rn 222Rn", 222.0175782, 222.0175782, true},
  };
  for (const Case& c : cases) {
    Molecule molecule = parse_molecule(c.notation);
    EXPECT_EQ(molecule.name(), c.name) << c.notation;
    // Exact equality on purpose: the digits here and those of the mass table must round to the
    // same double, so a mass cut short by a few digits fails.
    EXPECT_EQ(molecule.first.mass_u, c.first_u) << c.notation;
    EXPECT_EQ(molecule.second.mass_u, c.second_u) << c.notation;
    EXPECT_EQ(molecule.in_isotope_table(), c.in_table) << c.notation;
  }
  // The two masses are joined by a comma without a blank, with no digits lost or added in the
  // conversion to text.
  EXPECT_EQ(parse_molecule("FeO").masses_text(), "55.93493633,15.99491461957");
}

TEST(ParseMolecule, ReadsTheChargeOfAnIon) {
  // In "O2^2-" the 2 before the caret counts atoms and the 2 after it is the charge; "N2^+" has no
  // count after the caret and gives 1. "12C16O" stands for the neutral case, charge 0.
  const std::tuple<const char*, const char*, int> cases[] = {
      {"N2+", "14N 14N", 1},  {"OH-", "16O 1H", -1},    {"NO+", "14N 16O", 1},    {"O2++", "16O 16O", 2},
      {"O2^2-", "16O 16O", -2}, {"N2^+", "14N 14N", 1}, {"12C16O", "12C 16O", 0}, {"HeH+", "4He 1H", 1},
  };
  for (const auto& [notation, name, charge] : cases) {
    Molecule molecule = parse_molecule(notation);
    EXPECT_EQ(molecule.name(), name) << notation;
    EXPECT_EQ(molecule.charge, charge) << notation;
  }
}

}  // namespace
}  // namespace brevon::deck
