/*
 * Finds a unit by name in the program's unit tables and converts a value with its factor.
 */
#include "deckmaker/units.h"

namespace brevon::deck {
namespace {

// Folds ASCII letters only, whatever the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::span<const Unit> distance_units() { return physical::kDistanceUnits; }

std::span<const Unit> energy_units() { return physical::kEnergyUnits; }

std::span<const Unit> dipole_units() { return physical::kDipoleUnits; }

std::optional<Unit> find_unit(std::span<const Unit> units, std::string_view name) {
  for (const Unit& unit : units) {
    if (same_ignoring_case(unit.name, name)) return unit;
  }
  return std::nullopt;
}

// The factor counts units per atomic unit, so 1 angstrom gives 1 / 0.529 = 1.89 bohr.
double to_atomic_units(double value, const Unit& unit) { return value / unit.per_atomic_unit; }

}  // namespace brevon::deck
