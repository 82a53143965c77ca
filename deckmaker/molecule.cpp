#include "deckmaker/molecule.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "spectro/atomic_masses.h"
#include "deckmaker/input_error.h"
#include "deckmaker/number_text.h"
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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// 1 for H ... 118 for Og; D and T count as H; 0 for no element.
int atomic_number(std::string_view symbol) {
  if (symbol == "D" || symbol == "T") return 1;
  // The place in the list is the atomic number less one, so the order of kElementSymbols must be
  // kept. The comparison is case-sensitive: "Co" is 27, "CO" is 0.
  auto found = std::find(std::begin(kElementSymbols), std::end(kElementSymbols), symbol);
  return found == std::end(kElementSymbols) ? 0 : static_cast<int>(found - std::begin(kElementSymbols)) + 1;
}

// The isotope of an atomic mass, with its slot in the isotope table.
Isotope isotope_of(const AtomicMass& mass) {
  // Slot 0 stands for an isotope the slot table lacks, and mass_notes tests for it. The mass comes
  // from the table of atomic masses even when a slot is found.
  int slot = 0;
  for (const Isotope& held : held_isotopes()) {
    if (held.symbol == mass.symbol && held.mass_number == mass.mass_number) slot = held.isotope_number;
  }
  return {mass.symbol, mass.mass_number, mass.mass_u, slot};
}

// The mass number and symbol of a slot's label: " ^1H  " gives 1 and "H".
Isotope isotope_of_slot(int number) {
  std::string_view label = ISOTAB(number).label;
  // In " ^1H  " the '^' is at 1, so reading starts at 2, the digits give 1, and the symbol is what
  // stands from 3 up to the next blank.
  std::size_t i = label.find('^') + 1;
  int mass_number = 0;
  for (; i < label.size() && is_digit(label[i]); ++i) mass_number = mass_number * 10 + (label[i] - '0');
  std::string_view symbol = label.substr(i);
  symbol = symbol.substr(0, symbol.find(' '));
  return {symbol, mass_number, ISOTAB(number).mass, number};
}

std::vector<Isotope> scan_isotope_table() {
  std::vector<Isotope> isotopes;
  // Slots count from 1 up to and including kIsotopeSlots, and one with a mass of 0 is passed over
  // as empty.
  for (int number = 1; number <= kIsotopeSlots; ++number) {
    if (ISOTAB(number).mass != 0.0) isotopes.push_back(isotope_of_slot(number));
  }
  return isotopes;
}

std::string isotope_name(const Isotope& isotope) {
  return std::to_string(isotope.mass_number) + std::string(isotope.symbol);
}

// "3He to 10He": the mass numbers the table holds of an element.
std::string held_range(const std::vector<const AtomicMass*>& held) {
  // held must not be empty, which resolve sees to before it calls this. First to last is the true
  // span only if the table lists an element's isotopes by rising mass number.
  std::string first = std::to_string(held.front()->mass_number) + std::string(held.front()->symbol);
  std::string last = std::to_string(held.back()->mass_number) + std::string(held.back()->symbol);
  return held.size() == 1 ? first : first + " to " + last;
}

// An atom as typed, before the masses are consulted: without a mass_number the most abundant
// isotope is meant, and D and T are still symbols of their own.
struct WrittenAtom {
  std::optional<int> mass_number;
  std::string symbol;
  int count = 1;
};

// [[noreturn]] lets resolve end in a call to this with no return after it.
[[noreturn]] void refuse(std::string_view notation, const std::string& why) {
  throw InputError(0, "--molecule " + quoted_text(notation) + ": " + why);
}

// Moves pos past the digits, or leaves it where it is and gives nullopt when there are none.
std::optional<int> digit_run(std::string_view text, std::size_t& pos) {
  if (pos >= text.size() || !is_digit(text[pos])) return std::nullopt;
  long value = 0;
  // The cap keeps a long run from overflowing, as value * 10 + 9 is at most 1000009, while the
  // whole run is still consumed.
  for (; pos < text.size() && is_digit(text[pos]); ++pos) value = std::min(value * 10 + (text[pos] - '0'), 100000L);
  return static_cast<int>(value);
}

// notation is the full text, used for the messages; written is the part without the charge.
std::vector<WrittenAtom> split_atoms(std::string_view notation, std::string_view written) {
  std::vector<WrittenAtom> atoms;
  std::size_t pos = 0;
  while (pos < written.size()) {
    // The number is read before its meaning is known. At the end it counts the last atom, so "N2"
    // is N with count 2; before a symbol it is a mass number or, by the test below, the count of
    // the atom before it.
    std::optional<int> number = digit_run(written, pos);
    if (number && pos == written.size()) {
      if (atoms.empty()) refuse(notation, "no element symbol");
      if (*number < 1) refuse(notation, "a count of 0 atoms");
      atoms.back().count = *number;
      break;
    }
    char c = written[pos];
    if (c < 'A' || c > 'Z') {
      refuse(notation, "expected an element symbol (a capital letter) at " + quoted_text(written.substr(pos)));
    }
    // At most one small letter joins the capital, so "CO" is two atoms and "Co" is one.
    std::size_t length = pos + 1 < written.size() && written[pos + 1] >= 'a' && written[pos + 1] <= 'z' ? 2 : 1;
    std::string symbol(written.substr(pos, length));
    pos += length;
    // No nucleus has fewer nucleons than protons: the 2 of "H2O" counts
    // hydrogens, the 16 of "12C16O" is a mass number.
    if (number && !atoms.empty() && *number < atomic_number(symbol)) {
      // "C0O" ends here: 0 is below oxygen's 8, so it is read as a count, and a count must be at
      // least 1.
      if (*number < 1) refuse(notation, "a count of 0 atoms");
      atoms.back().count = *number;
      // Otherwise the O of "H2O" would also carry 2 as its mass number. An unknown symbol has
      // atomic number 0, so a number before it stays a mass number and resolve refuses the symbol.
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
    // From here D is H with mass number 2 and T is H with 3, because the masses are looked up
    // under "H".
    mass_number = symbol == "D" ? 2 : 3;
    symbol = "H";
  }
  // Tested apart from held.empty() so that a misspelt symbol and an element without masses get
  // different messages.
  if (atomic_number(symbol) == 0) {
    refuse(notation, quoted_text(symbol) + " is not an element symbol");
  }
  std::vector<const AtomicMass*> held;
  for (const AtomicMass& mass : atomic_masses()) {
    if (mass.symbol == symbol) held.push_back(&mass);
  }
  if (held.empty()) refuse(notation, "the table of atomic masses holds no isotope of " + symbol);
  for (const AtomicMass* mass : held) {
    // A written mass number must match exactly. Without one the isotope flagged most abundant is
    // taken, and an element with none flagged falls through to the last refusal.
    if (mass_number ? mass->mass_number == *mass_number : mass->most_abundant) return isotope_of(*mass);
  }
  if (mass_number) {
    refuse(notation, "the table of atomic masses holds no " + std::to_string(*mass_number) + symbol + "; of " +
                         symbol + " it holds " + held_range(held));
  }
  refuse(notation, symbol + " has no stable isotope that makes up the element in nature: give the mass number (" +
                       held_range(held) + ")");
}

// The charge at the end of the notation, cut off it: "N2+" is +1 and "N2",
// "O2^2-" is -2 and "O2".
int cut_charge(std::string_view notation, std::string_view& atoms) {
  atoms = notation;
  if (atoms.empty() || (atoms.back() != '+' && atoms.back() != '-')) return 0;
  const char sign = atoms.back();
  int count = 0;
  // Only one kind of sign is taken off: in "N2+-" the '+' stays behind and split_atoms refuses it.
  while (!atoms.empty() && atoms.back() == sign) {
    atoms.remove_suffix(1);
    ++count;
  }
  // For "O2^2-" the sign is already gone, the caret is at 2 and the digits are "2", so count
  // becomes 2 and the result -2. "N2^+" has no digits and keeps its count of 1. Without a caret a
  // number before the sign belongs to the atoms, as in "N2+".
  if (std::size_t caret = atoms.rfind('^'); caret != std::string_view::npos) {
    std::string_view digits = atoms.substr(caret + 1);
    if (count != 1) refuse(notation, "write the charge as '^2+' or as '++', not both");
    if (!digits.empty()) {
      std::size_t pos = 0;
      std::optional<int> value = digit_run(digits, pos);
      // The run must reach the end of the digits, so "^2x+" is refused and not read as 2.
      if (!value || pos != digits.size() || *value < 1) refuse(notation, "the charge " + quoted_text(digits) + " is no count");
      count = *value;
    }
    atoms = atoms.substr(0, caret);
  }
  if (atoms.empty()) refuse(notation, "no element symbol");
  return sign == '+' ? count : -count;
}

}  // namespace

std::span<const Isotope> held_isotopes() {
  // Built on the first call and kept for the life of the program, so the span stays valid and
  // isotope_of can ask again without a new scan.
  static const std::vector<Isotope> isotopes = scan_isotope_table();
  return isotopes;
}

std::string Molecule::name() const { return isotope_name(first) + " " + isotope_name(second); }

std::string Molecule::masses_text() const { return shortest_text(first.mass_u) + "," + shortest_text(second.mass_u); }

std::vector<std::string> mass_notes(const Molecule& molecule) {
  std::vector<std::string> notes;
  if (molecule.charge != 0) {
    notes.push_back("the constants of the ion take the neutral atoms' masses; the ion's mass differs by the "
                    "electron's, 1/1823 u per charge (" + std::to_string(std::abs(molecule.charge)) + " here)");
  }
  if (!molecule.in_isotope_table()) {
    // When both atoms lack a slot, the note names only the first.
    const Isotope& missing = molecule.first.isotope_number == 0 ? molecule.first : molecule.second;
    notes.push_back("brevon's isotope table holds no " + std::to_string(missing.mass_number) +
                    std::string(missing.symbol) + ", so the deck asks its report for no constants; for them in " +
                    "the analysis (--json, --html) run brevon --masses " + molecule.masses_text());
  }
  return notes;
}

namespace {

Molecule parse_as_written(std::string_view notation) {
  std::string_view written;
  const int charge = cut_charge(notation, written);
  std::vector<WrittenAtom> atoms = split_atoms(notation, written);
  int total = 0;
  for (const WrittenAtom& atom : atoms) total += atom.count;
  // Each count is at least 1, so a total of 2 means either one entry with count 2, whose isotope
  // is then used twice, or two entries with count 1; front and back cover both.
  if (total != 2) {
    refuse(notation, std::to_string(total) + (total == 1 ? " atom" : " atoms") + "; a diatomic molecule has 2");
  }
  Isotope first = resolve(notation, atoms.front());
  Isotope second = atoms.size() == 1 ? first : resolve(notation, atoms.back());
  return {first, second, charge};
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Every spelling of the notation's letters as element symbols (a capital,
// then at most one small letter), digits and charge left where they are.
void spellings(std::string_view notation, std::size_t pos, std::string& so_far, std::vector<std::string>& out) {
  // The number of spellings grows exponentially with the letters, so the search stops once out
  // holds 65.
  if (out.size() > 64) return;
  if (pos == notation.size()) {
    out.push_back(so_far);
    return;
  }
  // so_far is one buffer shared by all levels of the recursion, so each call must cut it back to
  // this size before it tries the second branch and before it returns.
  const std::size_t size = so_far.size();
  if (!is_letter(notation[pos])) {
    so_far += notation[pos];
    spellings(notation, pos + 1, so_far, out);
  } else {
    // "NACL" yields NACL, NACl, NAcL, NaCL and NaCl in this order, of which only the last has two
    // atoms.
    so_far += upper(notation[pos]);
    spellings(notation, pos + 1, so_far, out);
    if (pos + 1 < notation.size() && is_letter(notation[pos + 1])) {
      so_far.resize(size);
      so_far += upper(notation[pos]);
      so_far += lower(notation[pos + 1]);
      spellings(notation, pos + 2, so_far, out);
    }
  }
  so_far.resize(size);
}

// Whether every letter of the notation is part of an element symbol as
// written: "CO2" and "TcO" are, "HCL" (no element L) and "co" are not.
bool written_in_symbols(std::string_view notation) {
  for (std::size_t pos = 0; pos < notation.size(); ++pos) {
    const char c = notation[pos];
    if (!is_letter(c)) continue;
    if (c < 'A' || c > 'Z') return false;
    // The same cut as in split_atoms: a capital takes a following small letter with it even when
    // it is an element by itself, so "Hcl" fails on "Hc".
    std::size_t length = pos + 1 < notation.size() && notation[pos + 1] >= 'a' && notation[pos + 1] <= 'z' ? 2 : 1;
    if (atomic_number(notation.substr(pos, length)) == 0) return false;
    pos += length - 1;
  }
  return true;
}

// The spellings of a notation whose letters are not element symbols as
// written that name a diatomic molecule: "HCL" is HCl, "NACL" NaCl.
std::vector<std::string> diatomic_spellings(std::string_view notation) {
  // "CO2" is refused for its three atoms and not for its spelling; without this test it could draw
  // the suggestion "Co2".
  if (written_in_symbols(notation)) return {};
  std::vector<std::string> all, found;
  std::string so_far;
  // A longer notation gets no suggestions, which bounds the depth of the recursion.
  if (notation.size() <= 16) spellings(notation, 0, so_far, all);
  for (const std::string& spelling : all) {
    if (spelling == notation || std::find(found.begin(), found.end(), spelling) != found.end()) continue;
    try {
      // The parser itself is the filter, and its result is dropped. For "hcl" it refuses "HCL" for
      // its three atoms and "HcL" for its unknown symbols, which leaves "HCl".
      parse_as_written(spelling);
      found.push_back(spelling);
    } catch (const InputError&) {
    }
  }
  return found;
}

}  // namespace

Molecule parse_molecule(std::string_view notation) {
  try {
    return parse_as_written(notation);
  } catch (const InputError& refused) {
    const std::vector<std::string> meant = diatomic_spellings(notation);
    // With nothing to suggest, the first refusal goes on unchanged.
    if (meant.empty()) throw;
    std::string suggestion;
    for (std::size_t k = 0; k < meant.size(); ++k) {
      // Two names read "X or Y", three read "X, Y or Z".
      suggestion += (k == 0 ? "" : k + 1 == meant.size() ? " or " : ", ") + meant[k];
    }
    throw InputError(0, std::string(refused.what()) + "; did you mean " + suggestion +
                            "? (an element symbol is a capital letter and at most one small one)");
  }
}

}  // namespace brevon::deck
