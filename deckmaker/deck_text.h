// The text of a deck: the groups the program reads, one record each.
#pragma once

#include <span>
#include <string>

#include "deckmaker/deck_case.h"

namespace brevon::deck {

// The case count, then for every case its title, "Npts Norder Nexpnd Npert",
// the initial expansion point, one "distance energy" record per point and,
// when Npert is 0, the two isotope numbers. Reals are written in their
// shortest round-trip form; records end in LF.
std::string deck_text(std::span<const DeckCase> cases);

}  // namespace brevon::deck
