/*
 * Checks the isotope table in two independent ways through ISOTAB. One compares it with a
 * separately typed list, covering both the listed slots and the empty ones; the other derives what
 * each slot must hold from the label's own layout and mass number. Smaller tests cover the two
 * shifted slots, the zinc masses and numbers just outside the range. Adding or removing an isotope
 * means changing the typed list and both expected counts of 84 as well as the table.
 */
#include "spectro/isotab.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "textio/test_support.h"

namespace brevon {
namespace {

using namespace test_support;

// The filled slots as the table of isotopes lists them, typed from that list
// and not from the program's table: a one-digit change of any mass or label,
// or an entry moved to another slot, fails here.
struct ListedSlot {
  // The label comes before the mass here, the reverse of the table's own rows, so a row pasted
  // from there does not compile.
  int number;
  std::string_view label;
  double mass;
};

constexpr ListedSlot kListedSlots[] = {
    {1, " ^1H  ", 1.007825035},
    {2, " ^2H  ", 2.014101779},
    {3, " ^3H  ", 3.01604927},
    {4, " ^4He ", 4.00260324},
    {6, " ^6Li ", 6.0151214},
    {7, " ^7Li ", 7.016003},
    {9, " ^9Be ", 9.0121822},
    {10, "^10B  ", 10.0129369},
    {11, "^11B  ", 11.0093054},
    {12, "^12C  ", 12.0},
    {13, "^13C  ", 13.003354826},
    {14, "^14N  ", 14.003074002},
    {15, "^15N  ", 15.00010897},
    {16, "^16O  ", 15.99491463},
    {17, "^17O  ", 16.9991312},
    {18, "^18O  ", 17.9991603},
    {19, "^19F  ", 18.99840322},
    {20, "^20Ne ", 19.9924356},
    {21, "^21Ne ", 20.9938428},
    {22, "^22Ne ", 21.9913831},
    {23, "^23Na ", 22.9897677},
    {24, "^24Mg ", 23.9850423},
    {25, "^25Mg ", 24.9858374},
    {26, "^26Mg ", 25.9825937},
    {27, "^27Al ", 26.9815386},
    {28, "^28Si ", 27.9769271},
    {29, "^29Si ", 28.9764949},
    {30, "^30Si ", 29.9737701},
    {31, "^31P  ", 30.973762},
    {32, "^32S  ", 31.972070698},
    {33, "^33S  ", 32.971458428},
    {34, "^34S  ", 33.96786665},
    {35, "^35Cl ", 34.968852728},
    {36, "^36Ar ", 35.967545519},
    {37, "^37Cl ", 36.965902619},
    {38, "^38Ar ", 37.9627325},
    {39, "^39K  ", 38.9637074},
    {40, "^40Ar ", 39.9623837},
    {41, "^40Ca ", 39.9625906},
    {63, "^63Cu ", 62.9295975},
    {64, "^64Zn ", 63.929141998291016},
    {65, "^65Cu ", 64.9277895},
    {66, "^66Zn ", 65.92603302001953},
    {67, "^67Zn ", 66.9271240234375},
    {68, "^68Zn ", 67.92484283447266},
    {69, "^69Ga ", 68.92558},
    {70, "^70Zn ", 69.9253158569336},
    {74, "^74Ge ", 73.9211774},
    {75, "^75As ", 74.9215942},
    {79, "^79Br ", 78.9183361},
    {80, "^80Se ", 79.9165196},
    {81, "^81Br ", 80.916289},
    {84, "^84Kr ", 83.911507},
    {89, "^89Y  ", 88.9058479},
    {106, "^106Cd", 105.906459},
    {107, "^107Ag", 106.905097},
    {108, "^108Cd", 107.904184},
    {109, "^109Ag", 108.904752},
    {110, "^110Cd", 109.9030021},
    {111, "^111Cd", 110.9041781},
    {112, "^112Cd", 111.9027578},
    {113, "^113Cd", 112.9044017},
    {114, "^114Cd", 113.9033585},
    {115, "^115In", 114.903882},
    {116, "^116Cd", 115.904756},
    {120, "^120Sn", 119.9021991},
    {121, "^121Sb", 120.9038212},
    {127, "^127I ", 126.904473},
    {130, "^130Te", 129.906229},
    {132, "^132Xe", 131.904144},
    {196, "^196Hg", 195.965833},
    {197, "^197Au", 196.9665687},
    {198, "^198Hg", 197.966769},
    {199, "^199Hg", 198.9682799},
    {200, "^200Hg", 199.968326},
    {201, "^201Hg", 200.9703023},
    {202, "^202Hg", 201.970643},
    {204, "^204Hg", 203.9734939},
    {205, "^205Tl", 204.974401},
    {208, "^208Pb", 207.976627},
    {209, "^209Bi", 208.980374},
    {210, "^210Po", 209.982848},
    {211, "^210At", 209.987126},
    {222, "^222Rn", 222.017571},
};

TEST(Isotab, EveryListedSlotHoldsItsMassAndLabel) {
  // The loop checks just the rows present, so the count guards against a row lost from this list.
  EXPECT_EQ(84u, std::size(kListedSlots));
  for (const ListedSlot& listed : kListedSlots) {
    const IsotopeSlot slot = ISOTAB(listed.number);
    // Views compare by length and content, so the padding blanks count too.
    EXPECT_EQ(listed.label, slot.label) << "slot " << listed.number;
    // Exact bits, with no tolerance, so a change in the last digit of a mass is seen.
    EXPECT_EQ(bits(listed.mass), bits(slot.mass))
        << "slot " << listed.number << ": expected " << hex(listed.mass) << ", got " << hex(slot.mass);
  }
}

// The complement of the test above: it catches an extra entry in the table, which a walk over the
// listed slots would miss.
TEST(Isotab, EverySlotNotListedIsEmpty) {
  std::set<int> listed;
  for (const ListedSlot& slot : kListedSlots) listed.insert(slot.number);
  for (int number = 1; number <= kIsotopeSlots; ++number) {
    if (listed.count(number) != 0) continue;
    const IsotopeSlot slot = ISOTAB(number);
    // Comparing bits also tells 0.0 from -0.0, which == would not.
    EXPECT_EQ(bits(0.0), bits(slot.mass)) << "slot " << number;
    EXPECT_EQ("      ", slot.label) << "slot " << number;
  }
}

// Two isotopes of mass number 40 and of 210: the second one moves up a slot.
TEST(Isotab, SharedMassNumbersTakeTheNextSlot) {
  EXPECT_EQ("^40Ar ", ISOTAB(40).label);
  EXPECT_EQ("^40Ca ", ISOTAB(41).label);
  EXPECT_EQ("^210Po", ISOTAB(210).label);
  EXPECT_EQ("^210At", ISOTAB(211).label);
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
    // Widening a float to double is exact, so this holds just when the table has the
    // single-precision value. A table entry of 63.929142 typed as a double would fail, since the
    // float nearest to it is 63.929141998291016.
    EXPECT_EQ(bits(static_cast<double>(test.single)), bits(mass)) << "slot " << test.number;
    EXPECT_EQ(bits(test.widened), bits(mass)) << "slot " << test.number;
  }
}

// The mass number written in a label (" ^1H  " -> 1, "^210At" -> 210).
int label_mass_number(std::string_view label) {
  // Without a caret, find gives npos and caret + 1 wraps to 0, so the scan starts at the first
  // character; a blank label then yields 0.
  const std::size_t caret = label.find('^');
  int number = 0;
  // The cast keeps the argument valid for isdigit where char is signed. The scan ends at the
  // symbol's first letter.
  for (std::size_t i = caret + 1; i < label.size() && std::isdigit(static_cast<unsigned char>(label[i])); ++i) {
    // For "^210At" the number grows 2, 21, 210.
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
    // An assertion that ends the test, because the character positions worked out below rely on
    // this length.
    ASSERT_EQ(6u, slot.label.size());
    // The mass alone decides that a slot is empty; its label must then agree.
    if (slot.mass == 0.0) {
      EXPECT_EQ("      ", slot.label);
      continue;
    }
    ++filled;
    // Label: optional blank, caret, mass number, symbol, blanks to six.
    const int mass_number = label_mass_number(slot.label);
    const std::size_t caret = slot.label.find('^');
    ASSERT_NE(std::string_view::npos, caret);
    // One-digit mass numbers are padded on the left, so the caret is at index 1 in " ^4He " and at
    // 0 in "^12C  ".
    EXPECT_EQ(mass_number < 10 ? 1u : 0u, caret) << slot.label;
    // Index of the symbol's first letter: 0 + 1 + 2 = 3 for "^12C  ", 1 + 1 + 1 = 3 for " ^4He ",
    // and 4 for "^210At".
    const std::size_t symbol = caret + 1 + std::to_string(mass_number).size();
    ASSERT_LT(symbol, slot.label.size()) << slot.label;
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(slot.label[symbol]))) << slot.label;
    const std::size_t end = slot.label.find(' ', symbol);
    // A label filled to the end has no blank after the symbol, so 6 stands in for its end:
    // "^210At" gives 6 - 4 = 2, "^12C  " gives 4 - 3 = 1.
    const std::size_t symbol_length = (end == std::string_view::npos ? 6 : end) - symbol;
    EXPECT_TRUE(symbol_length == 1 || symbol_length == 2) << slot.label;
    if (symbol_length == 2) {
      EXPECT_TRUE(std::islower(static_cast<unsigned char>(slot.label[symbol + 1]))) << slot.label;
    }
    if (end != std::string_view::npos) {
      // Nothing but blanks may follow the first blank after the symbol.
      EXPECT_EQ(std::string(6 - end, ' '), slot.label.substr(end)) << slot.label;
    }
    // Slot number = mass number, but for ^40Ca in 41 and ^210At in 211.
    const int expected_slot = (number == 41 || number == 211) ? mass_number + 1 : mass_number;
    EXPECT_EQ(expected_slot, number) << slot.label;
    // Every listed mass lies within half a unit of its mass number.
    EXPECT_LT(std::fabs(slot.mass - mass_number), 0.5) << slot.label << " " << slot.mass;
  }
  // A slot wrongly left empty passes the loop above, so the total is what reveals it here.
  EXPECT_EQ(84, filled);
}

#ifndef NDEBUG
// Built just when assert is active. 0 and 301 are the nearest numbers outside the range, and the
// empty pattern accepts any message.
TEST(IsotabDeathTest, NumberOutsideTableIsAnAssertion) {
  EXPECT_DEATH(ISOTAB(0), "");
  EXPECT_DEATH(ISOTAB(301), "");
}
#endif

}  // namespace
}  // namespace brevon
