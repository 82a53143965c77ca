#include "deckmaker/header_units.h"

#include <gtest/gtest.h>

#include <string>

namespace brevon::deck {
namespace {

// "text=unit|text=unit|..." of the heads, the unit as the distance or the
// energy column would take it; "no heads" for a line that is none.
std::string heads_of(std::string_view line, Quantity quantity) {
  std::optional<std::vector<ColumnHead>> heads = column_heads(line);
  if (!heads) return "no heads";
  std::string out;
  for (const ColumnHead& head : *heads) {
    std::optional<Unit> unit = unit_named(head.unit_word, quantity);
    out += head.text + "=" + (unit ? std::string(unit->name) : "") + "|";
  }
  return out;
}

TEST(ColumnHeads, ReadTheUnitsPeopleWrite) {
  const struct {
    const char* line;
    Quantity quantity;
    const char* heads;
  } cases[] = {
      {"R/Angstrom E/Hartree", Quantity::distance, "R/Angstrom=angstrom|E/Hartree=|"},
      {"R/Angstrom E/Hartree", Quantity::energy, "R/Angstrom=|E/Hartree=hartree|"},
      {"r (bohr)   E (cm-1)", Quantity::distance, "r (bohr)=bohr|E (cm-1)=|"},
      {"r (bohr)   E (cm-1)", Quantity::energy, "r (bohr)=|E (cm-1)=cm-1|"},
      {"Distance(A)\tEnergy(eV)", Quantity::distance, "Distance(A)=angstrom|Energy(eV)=|"},
      {"R [a.u.] ; E [a.u.]", Quantity::energy, "R [a.u.]=hartree|E [a.u.]=hartree|"},
      {"R,E/kcal/mol", Quantity::energy, "R=|E/kcal/mol=kcal/mol|"},
      {"R/Ang E/cm^-1", Quantity::energy, "R/Ang=|E/cm^-1=cm-1|"},
      {"R E(kJ mol-1)", Quantity::energy, "R=|E(kJ mol-1)=kj/mol|"},
      {"R eV", Quantity::energy, "R=|eV=ev|"},
      // Typeset: a middle dot, the minus sign and the superscripts.
      {"R E(kJ\xC2\xB7mol\xE2\x81\xBB\xC2\xB9)", Quantity::energy, "R=|E(kJ\xC2\xB7mol\xE2\x81\xBB\xC2\xB9)=kj/mol|"},
      {"R E(kcal mol\xE2\x88\x92" "1)", Quantity::energy, "R=|E(kcal mol\xE2\x88\x92" "1)=kcal/mol|"},
      {"R E(cm\xE2\x88\x92" "1)", Quantity::energy, "R=|E(cm\xE2\x88\x92" "1)=cm-1|"},
      {"R_e E_h", Quantity::energy, "R_e=|E_h=hartree|"},  // a bare "E_h" is the unit
      {"R \xC3\x85 E Eh", Quantity::distance, "R=|\xC3\x85=angstrom|E=|Eh=|"},
      {"R E", Quantity::distance, "R=|E=|"},
      {"R A", Quantity::distance, "R=|A=|"},  // a bare A is no angstrom
      {"Columns: internuclear distance R (bohr), energy E (hartree)", Quantity::distance, "no heads"},
      // Words, each a head: the scan's reader takes them only as many as its columns.
      {"energy above the minimum (cm-1)", Quantity::energy, "energy=|above=|the=|minimum (cm-1)=cm-1|"},
      {"De 0.0471 (cm-1), re 0.74144 angstrom.", Quantity::energy, "no heads"},
      {"E (total)", Quantity::energy, "E (total)=|"},  // a word in parentheses that is no unit
  };
  for (const auto& c : cases) EXPECT_EQ(heads_of(c.line, c.quantity), c.heads) << c.line;
}

TEST(AxisLabel, ReadsXmgraceLabels) {
  std::optional<AxisLabel> x = axis_label("@    xaxis  label \"Distance (Angstrom)\"");
  ASSERT_TRUE(x);
  EXPECT_EQ(x->axis, 'x');
  EXPECT_EQ(x->unit_word, "Angstrom");
  std::optional<AxisLabel> y = axis_label("@yaxis label \"Energy (1/cm)\"");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->axis, 'y');
  EXPECT_EQ(unit_named(y->unit_word, Quantity::energy)->name, "cm-1");
  EXPECT_EQ(axis_label("@yaxis label \"E/kJ/mol\"")->unit_word, "kJ/mol");
  EXPECT_FALSE(axis_label("@title \"CO\""));
  EXPECT_FALSE(axis_label("@xaxis tick major 0.5"));
  EXPECT_FALSE(axis_label("# xaxis label \"R (bohr)\""));
}

}  // namespace
}  // namespace brevon::deck
