#include "deckmaker/molecule.h"

#include <gtest/gtest.h>

#include <string>

#include "deckmaker/input_error.h"
#include "spectro/isotab.h"

namespace brevon::deck {
namespace {

struct MoleculeCase {
  const char* notation;
  int first;  // isotope numbers
  int second;
  const char* name;
};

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
    Molecule molecule = parse_molecule(c.notation);
    EXPECT_EQ(molecule.first.isotope_number, c.first) << c.notation;
    EXPECT_EQ(molecule.second.isotope_number, c.second) << c.notation;
    EXPECT_EQ(molecule.name(), c.name) << c.notation;
  }
}

struct RefusalCase {
  const char* notation;
  const char* message;
};

TEST(ParseMolecule, RefusesWithTheIsotopesTheTableHolds) {
  const RefusalCase cases[] = {
      {"14C16O", "--molecule '14C16O': the isotope table holds no 14C; of C it holds 12C, 13C"},
      {"4HHe", "--molecule '4HHe': the isotope table holds no 4H; of H it holds 1H, 2H, 3H"},
      {"H2He", "--molecule 'H2He': the isotope table holds no 2He; of He it holds 4He"},
      {"FeO", "--molecule 'FeO': the isotope table holds no isotope of Fe"},
      {"Xx2", "--molecule 'Xx2': 'Xx' is not an element symbol"},
      {"Rn2", "--molecule 'Rn2': Rn has no stable isotope: give the mass number (the isotope table holds 222Rn)"},
      {"H2O", "--molecule 'H2O': 3 atoms; a diatomic molecule has 2"},
      {"H", "--molecule 'H': 1 atom; a diatomic molecule has 2"},
      {"CO2", "--molecule 'CO2': 3 atoms; a diatomic molecule has 2"},
      {"C2H2", "--molecule 'C2H2': 3 atoms; a diatomic molecule has 2"},  // C, 2H, 2H
      {"H0", "--molecule 'H0': a count of 0 atoms"},
      {"H0F", "--molecule 'H0F': a count of 0 atoms"},
      {"co", "--molecule 'co': expected an element symbol (a capital letter) at 'co'"},
      {"12C-16O", "--molecule '12C-16O': expected an element symbol (a capital letter) at '-16O'"},
      {"", "--molecule '': no element symbol"},
      {"12", "--molecule '12': no element symbol"},
      {"2D2", "--molecule '2D2': D is already an isotope (2H): write it without a mass number"},
  };
  for (const RefusalCase& c : cases) {
    try {
      parse_molecule(c.notation);
      ADD_FAILURE() << "no refusal of " << c.notation;
    } catch (const InputError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.notation;
    }
  }
}

// Typed from the natural abundances: each element's most abundant isotope.
TEST(ParseMolecule, TakesTheMostAbundantIsotopeOfEachElement) {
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
    EXPECT_EQ(parse_molecule(std::string(symbol) + "2").name(), std::string(isotope) + " " + isotope) << symbol;
  }
}

// The isotopes come from the program's table: every filled slot, each with
// its abundance, and every slot's label naming the isotope.
TEST(HeldIsotopes, AreTheFilledSlotsOfTheIsotopeTable) {
  int filled = 0;
  for (int number = 1; number <= kIsotopeSlots; ++number) filled += ISOTAB(number).mass != 0.0;
  ASSERT_EQ(held_isotopes().size(), static_cast<std::size_t>(filled));
  for (const Isotope& isotope : held_isotopes()) {
    EXPECT_GE(isotope.abundance_percent, 0.0) << isotope.mass_number << isotope.symbol << " has no abundance";
    std::string label = std::to_string(isotope.mass_number) + std::string(isotope.symbol);
    EXPECT_NE(std::string(ISOTAB(isotope.isotope_number).label).find("^" + label), std::string::npos) << label;
  }
  // The abundances of one element add up to at most 100 %.
  for (const Isotope& isotope : held_isotopes()) {
    double sum = 0.0;
    for (const Isotope& other : held_isotopes()) sum += other.symbol == isotope.symbol ? other.abundance_percent : 0.0;
    EXPECT_LE(sum, 100.0001) << isotope.symbol;
  }
}

}  // namespace
}  // namespace brevon::deck
