/*
 * Finds an isotope's mass and label by slot number in a table worked out during compilation. A
 * sparse list of filled slots is spread by build_table over a dense array, where every other slot
 * gets mass 0.0 and a blank label, and ISOTAB then indexes that array directly. The array is
 * constant, so lookups change no shared state and need no set-up call before them.
 */
#include "spectro/isotab.h"

#include <array>
#include <cassert>

namespace brevon {
namespace {

// One row of the sparse list. Rows are brace-initialised by position, so the order of these fields
// must match the order of the values in kFilledSlots.
struct FilledSlot {
  int number;
  double mass;
  std::string_view label;
};

// As wide as a filled label, so empty slots keep the six-character rule too.
constexpr std::string_view kEmptyLabel = "      ";

// The filled slots. The slot number is the mass number, except that ^40Ca is
// in slot 41 beside ^40Ar in 40, and ^210At in slot 211 beside ^210Po in 210.
// The zinc masses are single-precision values widened to double and are held
// at their widened values (63.929142 in single precision is 63.929141998291016).
constexpr FilledSlot kFilledSlots[] = {
    {1, 1.007825035, " ^1H  "},
    {2, 2.014101779, " ^2H  "},
    {3, 3.01604927, " ^3H  "},
    {4, 4.00260324, " ^4He "},
    {6, 6.0151214, " ^6Li "},
    {7, 7.016003, " ^7Li "},
    {9, 9.0121822, " ^9Be "},
    {10, 10.0129369, "^10B  "},
    {11, 11.0093054, "^11B  "},
    {12, 12.0, "^12C  "},
    {13, 13.003354826, "^13C  "},
    {14, 14.003074002, "^14N  "},
    {15, 15.00010897, "^15N  "},
    {16, 15.99491463, "^16O  "},
    {17, 16.9991312, "^17O  "},
    {18, 17.9991603, "^18O  "},
    {19, 18.99840322, "^19F  "},
    {20, 19.9924356, "^20Ne "},
    {21, 20.9938428, "^21Ne "},
    {22, 21.9913831, "^22Ne "},
    {23, 22.9897677, "^23Na "},
    {24, 23.9850423, "^24Mg "},
    {25, 24.9858374, "^25Mg "},
    {26, 25.9825937, "^26Mg "},
    {27, 26.9815386, "^27Al "},
    {28, 27.9769271, "^28Si "},
    {29, 28.9764949, "^29Si "},
    {30, 29.9737701, "^30Si "},
    {31, 30.973762, "^31P  "},
    {32, 31.972070698, "^32S  "},
    {33, 32.971458428, "^33S  "},
    {34, 33.96786665, "^34S  "},
    {35, 34.968852728, "^35Cl "},
    {36, 35.967545519, "^36Ar "},
    {37, 36.965902619, "^37Cl "},
    {38, 37.9627325, "^38Ar "},
    {39, 38.9637074, "^39K  "},
    {40, 39.9623837, "^40Ar "},
    {41, 39.9625906, "^40Ca "},
    {63, 62.9295975, "^63Cu "},
    {64, 63.929141998291016, "^64Zn "},
    {65, 64.9277895, "^65Cu "},
    {66, 65.92603302001953, "^66Zn "},
    {67, 66.9271240234375, "^67Zn "},
    {68, 67.92484283447266, "^68Zn "},
    {69, 68.92558, "^69Ga "},
    {70, 69.9253158569336, "^70Zn "},
    {74, 73.9211774, "^74Ge "},
    {75, 74.9215942, "^75As "},
    {79, 78.9183361, "^79Br "},
    {80, 79.9165196, "^80Se "},
    {81, 80.916289, "^81Br "},
    {84, 83.911507, "^84Kr "},
    {89, 88.9058479, "^89Y  "},
    {106, 105.906459, "^106Cd"},
    {107, 106.905097, "^107Ag"},
    {108, 107.904184, "^108Cd"},
    {109, 108.904752, "^109Ag"},
    {110, 109.9030021, "^110Cd"},
    {111, 110.9041781, "^111Cd"},
    {112, 111.9027578, "^112Cd"},
    {113, 112.9044017, "^113Cd"},
    {114, 113.9033585, "^114Cd"},
    {115, 114.903882, "^115In"},
    {116, 115.904756, "^116Cd"},
    {120, 119.9021991, "^120Sn"},
    {121, 120.9038212, "^121Sb"},
    {127, 126.904473, "^127I "},
    {130, 129.906229, "^130Te"},
    {132, 131.904144, "^132Xe"},
    {196, 195.965833, "^196Hg"},
    {197, 196.9665687, "^197Au"},
    {198, 197.966769, "^198Hg"},
    {199, 198.9682799, "^199Hg"},
    {200, 199.968326, "^200Hg"},
    {201, 200.9703023, "^201Hg"},
    {202, 201.970643, "^202Hg"},
    {204, 203.9734939, "^204Hg"},
    {205, 204.974401, "^205Tl"},
    {208, 207.976627, "^208Pb"},
    {209, 208.980374, "^209Bi"},
    {210, 209.982848, "^210Po"},
    {211, 209.987126, "^210At"},
    {222, 222.017571, "^222Rn"},
};

// Slots 1..300 at indices 0..299; every slot not listed above is empty.
constexpr std::array<IsotopeSlot, kIsotopeSlots> build_table() {
  std::array<IsotopeSlot, kIsotopeSlots> table{};
  // Needed before the filled slots go in: a value-initialised slot would have a label of length 0,
  // not six blanks.
  for (auto& slot : table) slot = IsotopeSlot{0.0, kEmptyLabel};
  for (const auto& filled : kFilledSlots) {
    // Slot numbers start at 1, so slot 12 goes to index 11. If a number were listed twice, the
    // later row would win.
    table[filled.number - 1] = IsotopeSlot{filled.mass, filled.label};
  }
  return table;
}

// Being constexpr, the table is ready before any run-time initialisation, and a row numbered
// outside 1 to 300 would stop the build.
constexpr std::array<IsotopeSlot, kIsotopeSlots> kTable = build_table();

}  // namespace

IsotopeSlot ISOTAB(int number) {
  // The check disappears when NDEBUG is defined, so keeping to the range is then wholly up to the
  // caller.
  assert(number >= 1 && number <= kIsotopeSlots);
  // The slot is returned by value, and its label views a string literal, so the result stays valid
  // for the whole run.
  return kTable[number - 1];
}

}  // namespace brevon
