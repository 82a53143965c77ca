/*
 * Builds the deck by appending to one string, case after case, in the order in which the records
 * are read back.
 */
#include "deckmaker/deck_text.h"

#include "deckmaker/number_text.h"

namespace brevon::deck {

std::string deck_text(std::span<const DeckCase> cases) {
  std::string text = std::to_string(cases.size()) + "\n";
  for (const DeckCase& c : cases) {
    text += c.title + "\n";
    text += std::to_string(c.points.size()) + " " + std::to_string(c.norder) + " " + std::to_string(c.nexpnd) +
            " " + std::to_string(c.npert) + "\n";
    text += shortest_text(c.shift) + "\n";
    for (const DeckPoint& p : c.points) text += shortest_text(p.distance) + " " + shortest_text(p.energy) + "\n";
    // The molecule is optional, so it is tested before it is dereferenced; with any other npert it
    // is not looked at.
    if (c.npert == 0 && c.molecule) {
      text += std::to_string(c.molecule->first.isotope_number) + " " +
              std::to_string(c.molecule->second.isotope_number) + "\n";
    }
  }
  return text;
}

}  // namespace brevon::deck
