// The units a scan may give its distances and energies in, and their factors
// to the deck's bohr and hartree (CODATA 2018).
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace brevon::deck {

struct Unit {
  std::string_view name;    // as the command line names it, lower case
  std::string_view label;   // as titles and messages write it ("eV")
  double per_atomic_unit;   // how many of this unit make one bohr or one hartree
};

// The factors the deck's own checks convert with as well.
inline constexpr double kAngstromPerBohr = 0.529177210903;
inline constexpr double kCmPerHartree = 219474.6313632;

// 1 bohr = 0.529177210903 angstrom.
std::span<const Unit> distance_units();

// 1 hartree = 27.211386245988 eV = 219474.6313632 cm-1; the molar units are
// the hartree energy 4.3597447222071e-18 J times the Avogadro constant
// 6.02214076e23 /mol (1 cal = 4.184 J), to 17 digits.
std::span<const Unit> energy_units();

// Dipole moments: 1 e a0 = 2.541746473 debye (1.602176634e-19 C x
// 5.29177210903e-11 m over 1e-21 / c C m).
std::span<const Unit> dipole_units();

// The unit of `units` whose name is `name`, in any letter case.
std::optional<Unit> find_unit(std::span<const Unit> units, std::string_view name);

// `value` in `unit` as bohr or hartree: one division, so a factor of 1 keeps
// the value exactly.
double to_atomic_units(double value, const Unit& unit);

}  // namespace brevon::deck
