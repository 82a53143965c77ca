// The units a scan may give its distances, energies and dipole moments in,
// and their factors to the deck's bohr, hartree and e a0: the program's table
// of them (spectro/physical_constants.h, CODATA 2018).
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "spectro/physical_constants.h"

namespace brevon::deck {

using Unit = physical::Unit;

std::span<const Unit> distance_units();
std::span<const Unit> energy_units();
std::span<const Unit> dipole_units();

// The unit of `units` whose name is `name`, in any letter case.
std::optional<Unit> find_unit(std::span<const Unit> units, std::string_view name);

// `value` in `unit` as bohr or hartree: one division, so a factor of 1 keeps
// the value exactly.
double to_atomic_units(double value, const Unit& unit);

}  // namespace brevon::deck
