#include "deckmaker/units.h"

namespace brevon::deck {
namespace {

constexpr Unit kDistanceUnits[] = {
    {"bohr", "bohr", 1.0},
    {"angstrom", "angstrom", kAngstromPerBohr},
};

// kJ/mol: 4.3597447222071e-18 J x 6.02214076e23 / 1000 = 2625.49963947982540...
// kcal/mol: that divided by 4.184 = 627.50947406305578...
constexpr Unit kEnergyUnits[] = {
    {"hartree", "hartree", 1.0},
    {"ev", "eV", 27.211386245988},
    {"kcal/mol", "kcal/mol", 627.50947406305579},
    {"kj/mol", "kJ/mol", 2625.4996394798254},
    {"cm-1", "cm-1", kCmPerHartree},
};

constexpr Unit kDipoleUnits[] = {
    {"debye", "debye", 2.541746473},
    {"au", "e a0", 1.0},
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::span<const Unit> distance_units() { return kDistanceUnits; }

std::span<const Unit> energy_units() { return kEnergyUnits; }

std::span<const Unit> dipole_units() { return kDipoleUnits; }

std::optional<Unit> find_unit(std::span<const Unit> units, std::string_view name) {
  for (const Unit& unit : units) {
    if (same_ignoring_case(unit.name, name)) return unit;
  }
  return std::nullopt;
}

double to_atomic_units(double value, const Unit& unit) { return value / unit.per_atomic_unit; }

}  // namespace brevon::deck
