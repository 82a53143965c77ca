#include "spectro/isotab.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace brevon {
namespace {

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

TEST(Isotab, NamedSlots) {
  struct Case {
    int number;
    std::string_view label;
    double mass;
  };
  const Case cases[] = {
      {1, " ^1H  ", 1.007825035},
      {12, "^12C  ", 12.0},
      {16, "^16O  ", 15.99491463},
      // Two isotopes of mass number 40 and of 210: the second one moves up a slot.
      {40, "^40Ar ", 39.9623837},
      {41, "^40Ca ", 39.9625906},
      {210, "^210Po", 209.982848},
      {211, "^210At", 209.987126},
      {89, "^89Y  ", 88.9058479},
      {127, "^127I ", 126.904473},
      {222, "^222Rn", 222.017571},
  };
  for (const auto& test : cases) {
    const IsotopeSlot slot = ISOTAB(test.number);
    EXPECT_EQ(test.label, slot.label) << "slot " << test.number;
    EXPECT_EQ(bits(test.mass), bits(slot.mass)) << "slot " << test.number;
  }
}

TEST(Isotab, ZincMassesAreWidenedSinglePrecision) {
  struct Case {
    int number;
    float single;
    double widened;
  };
  const Case cases[] = {
      {64, 63.929142f, 63.929141998291016}, {66, 65.926033f, 65.92603302001953},
      {67, 66.927124f, 66.9271240234375},   {68, 67.924843f, 67.92484283447266},
      {70, 69.925316f, 69.9253158569336},
  };
  for (const auto& test : cases) {
    const double mass = ISOTAB(test.number).mass;
    EXPECT_EQ(bits(static_cast<double>(test.single)), bits(mass)) << "slot " << test.number;
    EXPECT_EQ(bits(test.widened), bits(mass)) << "slot " << test.number;
  }
}

TEST(Isotab, EmptySlots) {
  for (const int number : {5, 8, 42, 62, 223, 300}) {
    const IsotopeSlot slot = ISOTAB(number);
    EXPECT_EQ(bits(0.0), bits(slot.mass)) << "slot " << number;
    EXPECT_EQ("      ", slot.label) << "slot " << number;
  }
}

// The mass number written in a label (" ^1H  " -> 1, "^210At" -> 210).
int label_mass_number(std::string_view label) {
  const std::size_t caret = label.find('^');
  int number = 0;
  for (std::size_t i = caret + 1; i < label.size() && std::isdigit(static_cast<unsigned char>(label[i])); ++i) {
    number = number * 10 + (label[i] - '0');
  }
  return number;
}

// Checks every slot against the rules of the table rather than a second copy
// of it: a mass or a label moved to a wrong slot, a mistyped label, or a
// label not of six characters shows here.
TEST(Isotab, EverySlotIsConsistent) {
  int filled = 0;
  for (int number = 1; number <= kIsotopeSlots; ++number) {
    SCOPED_TRACE("slot " + std::to_string(number));
    const IsotopeSlot slot = ISOTAB(number);
    ASSERT_EQ(6u, slot.label.size());
    if (slot.mass == 0.0) {
      EXPECT_EQ("      ", slot.label);
      continue;
    }
    ++filled;
    // Label: optional blank, caret, mass number, symbol, blanks to six.
    const int mass_number = label_mass_number(slot.label);
    const std::size_t caret = slot.label.find('^');
    ASSERT_NE(std::string_view::npos, caret);
    EXPECT_EQ(mass_number < 10 ? 1u : 0u, caret) << slot.label;
    const std::size_t symbol = caret + 1 + std::to_string(mass_number).size();
    ASSERT_LT(symbol, slot.label.size()) << slot.label;
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(slot.label[symbol]))) << slot.label;
    const std::size_t end = slot.label.find(' ', symbol);
    const std::size_t symbol_length = (end == std::string_view::npos ? 6 : end) - symbol;
    EXPECT_TRUE(symbol_length == 1 || symbol_length == 2) << slot.label;
    if (symbol_length == 2) {
      EXPECT_TRUE(std::islower(static_cast<unsigned char>(slot.label[symbol + 1]))) << slot.label;
    }
    if (end != std::string_view::npos) {
      EXPECT_EQ(std::string(6 - end, ' '), slot.label.substr(end)) << slot.label;
    }
    // Slot number = mass number, but for ^40Ca in 41 and ^210At in 211.
    const int expected_slot = (number == 41 || number == 211) ? mass_number + 1 : mass_number;
    EXPECT_EQ(expected_slot, number) << slot.label;
    // Every listed mass lies within half a unit of its mass number.
    EXPECT_LT(std::fabs(slot.mass - mass_number), 0.5) << slot.label << " " << slot.mass;
  }
  EXPECT_EQ(84, filled);
}

#ifndef NDEBUG
TEST(IsotabDeathTest, NumberOutsideTableIsAnAssertion) {
  EXPECT_DEATH(ISOTAB(0), "");
  EXPECT_DEATH(ISOTAB(301), "");
}
#endif

}  // namespace
}  // namespace brevon
