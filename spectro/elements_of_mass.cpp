/*
 * Lists the elements an atom of a given mass could be, in two passes over the mass table. The
 * first collects the elements with a nuclide within 0.05 u. The second measures the distance to
 * the most abundant isotope, of those elements or of the whole table when there are none, and
 * keeps the closest.
 */
#include <algorithm>
#include <cmath>

#include "spectro/atomic_masses.h"

namespace brevon {

std::vector<std::string_view> elements_of_mass(double mass_u) {
  constexpr double kSameNuclideU = 0.05, kNearestIsotopeSlackU = 0.5;
  if (!(mass_u > 0.0) || !std::isfinite(mass_u)) return {};
  const std::span<const AtomicMass> table = atomic_masses();
  // The elements with a nuclide of this mass: none for an atomic weight.
  std::vector<std::string_view> with_nuclide;
  for (const AtomicMass& m : table) {
    if (std::fabs(m.mass_u - mass_u) <= kSameNuclideU &&
        std::find(with_nuclide.begin(), with_nuclide.end(), m.symbol) == with_nuclide.end()) {
      with_nuclide.push_back(m.symbol);
    }
  }
  struct Distance {
    std::string_view symbol;
    double u;
  };
  std::vector<Distance> distances;
  for (const AtomicMass& m : table) {
    if (!m.most_abundant) continue;
    if (!with_nuclide.empty() && std::find(with_nuclide.begin(), with_nuclide.end(), m.symbol) == with_nuclide.end()) {
      continue;
    }
    distances.push_back({m.symbol, std::fabs(m.mass_u - mass_u)});
  }
  if (distances.empty()) return {};
  double nearest = distances.front().u;
  for (const Distance& d : distances) nearest = std::min(nearest, d.u);
  // A mass far from every element's (beyond the heaviest, say) names none.
  if (nearest > 3.0) return {};
  std::vector<std::string_view> elements;
  for (const Distance& d : distances) {
    // The limit follows the nearest distance: with distances 0.1, 0.55 and 0.7 it is 0.6, so the
    // first two stay.
    if (d.u <= nearest + kNearestIsotopeSlackU) elements.push_back(d.symbol);
  }
  return elements;
}

}  // namespace brevon
