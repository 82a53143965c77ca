#include "deckmaker/molecule.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "deckmaker/input_error.h"
#include "spectro/isotab.h"

namespace brevon::deck {
namespace {

// Every element symbol, by atomic number.
constexpr std::string_view kElementSymbols[] = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",
    "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn",
    "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh",
    "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd",
    "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re",
    "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
    "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Rf", "Db",
    "Sg", "Bh", "Hs", "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og",
};

struct Abundance {
  std::string_view symbol;
  int mass_number;
  double percent;
};

// Natural abundances (atom percent, IUPAC representative values) of the
// isotopes the isotope table holds; 0 for 3H, 210Po, 210At and 222Rn, which
// have no stable form. Every element's most abundant isotope in nature is
// among those the table holds, so the largest value here is the element's
// most abundant isotope.
constexpr Abundance kAbundances[] = {
    {"H", 1, 99.9885},    {"H", 2, 0.0115},     {"H", 3, 0.0},        {"He", 4, 99.999866},
    {"Li", 6, 7.59},      {"Li", 7, 92.41},     {"Be", 9, 100.0},     {"B", 10, 19.9},
    {"B", 11, 80.1},      {"C", 12, 98.93},     {"C", 13, 1.07},      {"N", 14, 99.636},
    {"N", 15, 0.364},     {"O", 16, 99.757},    {"O", 17, 0.038},     {"O", 18, 0.205},
    {"F", 19, 100.0},     {"Ne", 20, 90.48},    {"Ne", 21, 0.27},     {"Ne", 22, 9.25},
    {"Na", 23, 100.0},    {"Mg", 24, 78.99},    {"Mg", 25, 10.00},    {"Mg", 26, 11.01},
    {"Al", 27, 100.0},    {"Si", 28, 92.223},   {"Si", 29, 4.685},    {"Si", 30, 3.092},
    {"P", 31, 100.0},     {"S", 32, 94.99},     {"S", 33, 0.75},      {"S", 34, 4.25},
    {"Cl", 35, 75.76},    {"Cl", 37, 24.24},    {"Ar", 36, 0.3336},   {"Ar", 38, 0.0629},
    {"Ar", 40, 99.6035},  {"K", 39, 93.2581},   {"Ca", 40, 96.941},   {"Cu", 63, 69.15},
    {"Cu", 65, 30.85},    {"Zn", 64, 49.17},    {"Zn", 66, 27.73},    {"Zn", 67, 4.04},
    {"Zn", 68, 18.45},    {"Zn", 70, 0.61},     {"Ga", 69, 60.108},   {"Ge", 74, 36.50},
    {"As", 75, 100.0},    {"Se", 80, 49.61},    {"Br", 79, 50.69},    {"Br", 81, 49.31},
    {"Kr", 84, 56.987},   {"Y", 89, 100.0},     {"Cd", 106, 1.25},    {"Ag", 107, 51.839},
    {"Cd", 108, 0.89},    {"Ag", 109, 48.161},  {"Cd", 110, 12.49},   {"Cd", 111, 12.80},
    {"Cd", 112, 24.13},   {"Cd", 113, 12.22},   {"Cd", 114, 28.73},   {"In", 115, 95.71},
    {"Cd", 116, 7.49},    {"Sn", 120, 32.58},   {"Sb", 121, 57.21},   {"I", 127, 100.0},
    {"Te", 130, 34.08},   {"Xe", 132, 26.9086}, {"Hg", 196, 0.15},    {"Au", 197, 100.0},
    {"Hg", 198, 9.97},    {"Hg", 199, 16.87},   {"Hg", 200, 23.10},   {"Hg", 201, 13.18},
    {"Hg", 202, 29.86},   {"Hg", 204, 6.87},    {"Tl", 205, 70.48},   {"Pb", 208, 52.4},
    {"Bi", 209, 100.0},   {"Po", 210, 0.0},     {"At", 210, 0.0},     {"Rn", 222, 0.0},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// 1 for H ... 118 for Og; D and T count as H; 0 for no element.
int atomic_number(std::string_view symbol) {
  if (symbol == "D" || symbol == "T") return 1;
  auto found = std::find(std::begin(kElementSymbols), std::end(kElementSymbols), symbol);
  return found == std::end(kElementSymbols) ? 0 : static_cast<int>(found - std::begin(kElementSymbols)) + 1;
}

// The mass number and symbol of a slot's label: " ^1H  " gives 1 and "H".
Isotope isotope_of_slot(int number) {
  std::string_view label = ISOTAB(number).label;
  std::size_t i = label.find('^') + 1;
  int mass_number = 0;
  for (; i < label.size() && is_digit(label[i]); ++i) mass_number = mass_number * 10 + (label[i] - '0');
  std::string_view symbol = label.substr(i);
  symbol = symbol.substr(0, symbol.find(' '));
  double percent = -1.0;
  for (const Abundance& a : kAbundances) {
    if (a.symbol == symbol && a.mass_number == mass_number) percent = a.percent;
  }
  return {symbol, mass_number, number, percent};
}

std::vector<Isotope> scan_isotope_table() {
  std::vector<Isotope> isotopes;
  for (int number = 1; number <= kIsotopeSlots; ++number) {
    if (ISOTAB(number).mass != 0.0) isotopes.push_back(isotope_of_slot(number));
  }
  return isotopes;
}

std::string isotope_name(const Isotope& isotope) {
  return std::to_string(isotope.mass_number) + std::string(isotope.symbol);
}

struct WrittenAtom {
  std::optional<int> mass_number;
  std::string symbol;
  int count = 1;
};

[[noreturn]] void refuse(std::string_view notation, const std::string& why) {
  throw InputError(0, "--molecule " + quoted_text(notation) + ": " + why);
}

std::optional<int> digit_run(std::string_view text, std::size_t& pos) {
  if (pos >= text.size() || !is_digit(text[pos])) return std::nullopt;
  long value = 0;
  for (; pos < text.size() && is_digit(text[pos]); ++pos) value = std::min(value * 10 + (text[pos] - '0'), 100000L);
  return static_cast<int>(value);
}

std::vector<WrittenAtom> split_atoms(std::string_view notation) {
  std::vector<WrittenAtom> atoms;
  std::size_t pos = 0;
  while (pos < notation.size()) {
    std::optional<int> number = digit_run(notation, pos);
    if (number && pos == notation.size()) {
      if (atoms.empty()) refuse(notation, "no element symbol");
      if (*number < 1) refuse(notation, "a count of 0 atoms");
      atoms.back().count = *number;
      break;
    }
    char c = notation[pos];
    if (c < 'A' || c > 'Z') {
      refuse(notation, "expected an element symbol (a capital letter) at " + quoted_text(notation.substr(pos)));
    }
    std::size_t length = pos + 1 < notation.size() && notation[pos + 1] >= 'a' && notation[pos + 1] <= 'z' ? 2 : 1;
    std::string symbol(notation.substr(pos, length));
    pos += length;
    // No nucleus has fewer nucleons than protons: the 2 of "H2O" counts
    // hydrogens, the 16 of "12C16O" is a mass number.
    if (number && !atoms.empty() && *number < atomic_number(symbol)) {
      if (*number < 1) refuse(notation, "a count of 0 atoms");
      atoms.back().count = *number;
      number.reset();
    }
    atoms.push_back({number, symbol});
  }
  if (atoms.empty()) refuse(notation, "no element symbol");
  return atoms;
}

Isotope resolve(std::string_view notation, const WrittenAtom& atom) {
  std::string symbol = atom.symbol;
  std::optional<int> mass_number = atom.mass_number;
  if (symbol == "D" || symbol == "T") {
    if (mass_number) refuse(notation, symbol + " is already an isotope (" + (symbol == "D" ? "2H" : "3H") + "): write it without a mass number");
    mass_number = symbol == "D" ? 2 : 3;
    symbol = "H";
  }
  if (atomic_number(symbol) == 0) {
    refuse(notation, quoted_text(symbol) + " is not an element symbol");
  }
  std::vector<Isotope> held;
  for (const Isotope& isotope : held_isotopes()) {
    if (isotope.symbol == symbol) held.push_back(isotope);
  }
  if (held.empty()) refuse(notation, "the isotope table holds no isotope of " + symbol);
  std::string held_list;
  for (const Isotope& isotope : held) held_list += (held_list.empty() ? "" : ", ") + isotope_name(isotope);
  if (mass_number) {
    for (const Isotope& isotope : held) {
      if (isotope.mass_number == *mass_number) return isotope;
    }
    refuse(notation, "the isotope table holds no " + std::to_string(*mass_number) + symbol +
                         "; of " + symbol + " it holds " + held_list);
  }
  auto most = std::max_element(held.begin(), held.end(), [](const Isotope& a, const Isotope& b) {
    return a.abundance_percent < b.abundance_percent;
  });
  if (most->abundance_percent <= 0.0) {
    refuse(notation, symbol + " has no stable isotope: give the mass number (the isotope table holds " +
                         held_list + ")");
  }
  return *most;
}

}  // namespace

std::span<const Isotope> held_isotopes() {
  static const std::vector<Isotope> isotopes = scan_isotope_table();
  return isotopes;
}

std::string Molecule::name() const { return isotope_name(first) + " " + isotope_name(second); }

Molecule parse_molecule(std::string_view notation) {
  std::vector<WrittenAtom> atoms = split_atoms(notation);
  int total = 0;
  for (const WrittenAtom& atom : atoms) total += atom.count;
  if (total != 2) {
    refuse(notation, std::to_string(total) + (total == 1 ? " atom" : " atoms") + "; a diatomic molecule has 2");
  }
  Isotope first = resolve(notation, atoms.front());
  Isotope second = atoms.size() == 1 ? first : resolve(notation, atoms.back());
  return {first, second};
}

}  // namespace brevon::deck
