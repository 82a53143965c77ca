#include "deckmaker/units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brevon::deck {
namespace {

struct ConversionCase {
  std::span<const Unit> units;
  const char* unit;
  double value;
  // The exact quotient of `value` by the unit's CODATA 2018 factor, rounded to
  // the nearest double (Python's decimal with 60 digits; the molar factors
  // from the hartree energy 4.3597447222071e-18 J, the Avogadro constant
  // 6.02214076e23 /mol and 1 cal = 4.184 J).
  double atomic;
};

// A division of two doubles is within one unit in the last place of the
// quotient of the decimal factor.
TEST(Units, ConvertWithTheCodata2018Factors) {
  const ConversionCase cases[] = {
      {distance_units(), "angstrom", 1.0, 1.8897261246257702},
      {distance_units(), "angstrom", 1.128323, 2.1322214501161225},
      {energy_units(), "cm-1", 1000.0, 0.004556335252911937},
      {energy_units(), "cm-1", 7791.7, 0.03550159739011394},
      {energy_units(), "ev", 1.0, 0.03674932217565499},
      {energy_units(), "kcal/mol", 1.0, 0.001593601437640628},
      {energy_units(), "kcal/mol", -25.3, -0.04031811637230789},
      {energy_units(), "kj/mol", 1.0, 0.0003808798847133432},
      {energy_units(), "kj/mol", 100.0, 0.03808798847133432},
  };
  for (const ConversionCase& c : cases) {
    std::optional<Unit> unit = find_unit(c.units, c.unit);
    ASSERT_TRUE(unit.has_value()) << c.unit;
    double converted = to_atomic_units(c.value, *unit);
    EXPECT_LE(std::abs(converted - c.atomic), std::abs(std::nextafter(c.atomic, 0.0) - c.atomic))
        << c.value << " " << c.unit << " gives " << converted << ", not " << c.atomic;
  }
}

TEST(Units, TheDecksOwnUnitsKeepEveryValueExactly) {
  for (double value : {1.4, -1.1500573677385650, 5e-324, 1.7976931348623157e308}) {
    EXPECT_EQ(to_atomic_units(value, *find_unit(distance_units(), "bohr")), value);
    EXPECT_EQ(to_atomic_units(value, *find_unit(energy_units(), "hartree")), value);
  }
}

TEST(Units, NamesAreTakenInAnyLetterCase) {
  EXPECT_EQ(find_unit(energy_units(), "eV")->name, "ev");
  EXPECT_EQ(find_unit(energy_units(), "CM-1")->name, "cm-1");
  EXPECT_EQ(find_unit(energy_units(), "kJ/mol")->label, "kJ/mol");
  EXPECT_EQ(find_unit(distance_units(), "Angstrom")->name, "angstrom");
  EXPECT_FALSE(find_unit(distance_units(), "nm").has_value());
  EXPECT_FALSE(find_unit(energy_units(), "bohr").has_value());
  EXPECT_FALSE(find_unit(energy_units(), "").has_value());
}

}  // namespace
}  // namespace brevon::deck
