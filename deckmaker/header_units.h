// The units a scan file's header names for its columns: the axis labels of
// an xmgrace file (`@xaxis label "Distance (Angstrom)"`) and column heads
// ("R/Angstrom", "r (bohr)", "E (cm-1)", "Energy/Hartree", "eV").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deckmaker/units.h"

namespace brevon::deck {

enum class Quantity { distance, energy, dipole };

// The unit a unit word names for `quantity`, in any letter case, with
// blanks, '^', '*', '.' and '_' ignored: distances "bohr", "a0", "au",
// "angstrom", "ang", "A", "Å"; energies "hartree", "Eh", "au", "eV",
// "cm-1" ("cm^-1", "1/cm", "cm⁻¹"), "kcal/mol" ("kcal mol-1"), "kJ/mol";
// dipole moments "debye", "D", "au" ("a.u."), "e a0", "ea0".
// Nullopt for any other word.
std::optional<Unit> unit_named(std::string_view word, Quantity quantity);

// One column head and the unit it names, if any.
struct ColumnHead {
  std::string text;       // as written: "r (bohr)"
  std::string unit_word;  // "bohr"; empty when the head names none
};

// The heads of a header line, one per column, or nullopt when the line is
// not a row of heads. Grammar, per head:
//   head := unit-word | name [ blanks ] "(" unit ")" | name "[" unit "]" | name "/" unit | name
//   name := one word of letters, digits, '_', '-', '.', no blank, not a number
// Heads are separated by blanks, tabs, commas or semicolons; a group in
// parentheses or brackets after blanks belongs to the word before it. A
// line of prose ("distance in angstrom, energy above the minimum") has
// more than one word in a head and is no row of heads.
std::optional<std::vector<ColumnHead>> column_heads(std::string_view line);

// The label of an xmgrace axis line, `@ xaxis label "TEXT"` (blanks free,
// "xaxis" or "yaxis"): the axis ('x' or 'y') and the unit word of TEXT, in
// parentheses or brackets at its end or after its last '/'. Nullopt for
// any other line.
struct AxisLabel {
  char axis;
  std::string text;  // TEXT
  std::string unit_word;
};
std::optional<AxisLabel> axis_label(std::string_view line);

// A unit a header line that is no row of heads mentions, in the order
// written: the group in parentheses or brackets of a word ("length (bohr)",
// "E[eV]"), the part after a '/' ("Energy/kcal mol-1", "E / Eh"), or a
// bare unit word ("R in bohr, E in cm-1", "kcal mol-1"). `marked`: in a
// group or after a '/', so meant as a unit even when no unit reads it.
// None from a line with a number in it: it states values, not its columns'
// units ("De 0.0471 (cm-1), re 0.74144 angstrom").
struct UnitMention {
  std::string text;       // as written: "length (bohr)"
  std::string unit_word;  // "bohr"
  bool marked = false;
};
std::vector<UnitMention> unit_mentions(std::string_view line);

// Whether a word no unit reads still looks like a unit ("pm", "meV",
// "kcal"), for a note: 2 to 10 characters, letters among them, and nothing
// but letters, digits, '-', '^', '/', '.', '*' and blanks.
bool looks_like_unit(std::string_view word);

}  // namespace brevon::deck
