#include "spectro/unit_slips.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "spectro/atomic_masses.h"
#include "spectro/covalent_radii.h"
#include "spectro/physical_constants.h"
#include "textio/traps.h"

namespace brevon {
namespace {

std::string fixed(double value, int decimals) {
  // The C library's conversion may raise flags of its own.
  const TrapsMasked masked;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// An energy in hartree as cm-1 in three significant digits. The standard
// deviation of a wild deck may overflow in cm-1: the traps stay masked.
std::string wavenumber_text(double hartree) {
  const TrapsMasked masked;
  char text[64];
  std::snprintf(text, sizeof text, "%.3g", hartree * physical::kReportCmPerHartree);
  return text;
}

// A fit whose standard deviation exceeds 1 % of omega_e does not follow its
// points: its omega_e says nothing of the units. (A unit slip keeps the
// ratio small: energies f times too large grow the residuals by f and
// omega_e by the square root of f.) Divided, not multiplied: no overflow.
bool fit_misses_its_points(const CaseRecord& record, double omega_e) {
  return record.sigma_hartree > omega_e / physical::kReportCmPerHartree * 0.01;
}

std::string minimum_words(const CaseMinimum& minimum) {
  return std::string(minimum.fitted ? "the minimum of the fitted curve" : "the lowest point") + " is at " +
         fixed(minimum.distance_bohr, 6) + " bohr";
}

}  // namespace

std::optional<CaseMinimum> case_minimum(const CaseRecord& record) {
  const auto& r = record.distance_bohr;
  if (r.empty() || record.energy_hartree.size() != r.size()) return std::nullopt;
  double shortest = r[0], longest = r[0];
  std::size_t lowest = 0;
  for (std::size_t k = 1; k < r.size(); ++k) {
    if (r[k] < shortest) shortest = r[k];
    if (r[k] > longest) longest = r[k];
    if (record.energy_hartree[k] < record.energy_hartree[lowest]) lowest = k;
  }
  const double shift = record.expansion_point_bohr;
  if (record.nexpnd == 0 && !record.stationary_point_not_found && record.coefficients.size() > 2 &&
      record.coefficients[2] > 0.0 && shift >= shortest && shift <= longest) {
    return CaseMinimum{shift, true};
  }
  if (r[lowest] > shortest && r[lowest] < longest) return CaseMinimum{r[lowest], false};
  return std::nullopt;
}

std::string element_of_label(const std::string& label) {
  std::string symbol;
  for (char c : label) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) symbol += c;
  }
  return symbol;
}

namespace {

// The smallest covalent radius of the elements an atom may be, and the one
// it belongs to.
struct AtomRadius {
  std::string symbol;
  double angstrom;
};

std::optional<AtomRadius> smallest_radius(const std::vector<std::string>& symbols) {
  std::optional<AtomRadius> smallest;
  for (const std::string& symbol : symbols) {
    const std::optional<double> radius = covalent_radius_angstrom(symbol);
    if (!radius) return std::nullopt;  // an element without a radius: no rule
    if (!smallest || *radius < smallest->angstrom) smallest = AtomRadius{symbol, *radius};
  }
  return smallest;
}

// The rules for a case whose atoms are each one of `first` and `second`.
std::optional<std::string> slip_of(const CaseRecord& record, const std::vector<std::string>& first,
                                   const std::vector<std::string>& second) {
  const std::optional<CaseMinimum> minimum = case_minimum(record);
  if (!minimum) return std::nullopt;
  const double r = minimum->distance_bohr;
  if (r < kShortestBondBohr) {
    return minimum_words(*minimum) + ", shorter than any chemical bond (the shortest, H2's, is 1.401 bohr): " +
           "a scan in angstrom read as bohr gives this";
  }
  if (!record.constants) return std::nullopt;
  const double omega_e = record.constants->values.omega_e_cm;
  if (minimum->fitted && omega_e > kHighestOmegaCm) {
    const std::string above =
        "omega_e is " + fixed(omega_e, 2) + " cm-1, above any molecule's (the highest, H2's, is 4401 cm-1)";
    if (fit_misses_its_points(record, omega_e)) {
      return above + ", and the fit misses its points by " + wavenumber_text(record.sigma_hartree) +
             " cm-1 (its standard deviation): a polynomial that cannot follow the points gives this (a narrower " +
             "window or another degree), more likely than a unit slip";
    }
    return above + ": a scan in angstrom read as bohr, or energies in a unit other than hartree, give this";
  }
  if (first.empty() || second.empty()) return std::nullopt;
  const std::optional<AtomRadius> radius_a = smallest_radius(first);
  const std::optional<AtomRadius> radius_b = smallest_radius(second);
  if (!radius_a || !radius_b) return std::nullopt;
  const double sum_bohr = (radius_a->angstrom + radius_b->angstrom) / physical::kBohrAngstrom;
  const double fraction = r / sum_bohr;
  if (fraction < kLeastFractionOfRadii) {
    return minimum_words(*minimum) + ", " + fixed(fraction, 2) + " of the sum of the covalent radii of " +
           radius_a->symbol + " and " + radius_b->symbol + " (" + fixed(sum_bohr, 6) +
           " bohr): a scan in angstrom read as bohr gives this";
  }
  return std::nullopt;
}

std::vector<std::string> elements_of_label(const std::string& label) {
  std::string symbol = element_of_label(label);
  if (symbol.empty()) return {};
  return {symbol};
}

std::vector<std::string> elements_of(double mass_u) {
  std::vector<std::string> symbols;
  for (std::string_view symbol : elements_of_mass(mass_u)) symbols.emplace_back(symbol);
  return symbols;
}

}  // namespace

std::optional<std::string> unit_slip_warning(const CaseRecord& record) {
  if (!record.constants) return slip_of(record, {}, {});
  return slip_of(record, elements_of_label(record.constants->isotope_a.label),
                 elements_of_label(record.constants->isotope_b.label));
}

std::optional<std::string> unit_slip_warning_from_masses(const CaseRecord& record) {
  if (!record.constants) return slip_of(record, {}, {});
  const auto atom = [](const Isotope& isotope) {
    const std::vector<std::string> labelled = elements_of_label(isotope.label);
    return labelled.empty() ? elements_of(isotope.mass_u) : labelled;
  };
  return slip_of(record, atom(record.constants->isotope_a), atom(record.constants->isotope_b));
}

double force_constant_mdyn_per_angstrom(double curvature_hartree_per_bohr2) {
  const double bohr_metre = physical::kBohrAngstrom * physical::kMetrePerAngstrom;
  return curvature_hartree_per_bohr2 * physical::kHartreeJoule / (bohr_metre * bohr_metre) / 100.0;
}

std::optional<std::string> force_constant_warning(double curvature_hartree_per_bohr2) {
  const TrapsMasked masked;
  const double k = force_constant_mdyn_per_angstrom(curvature_hartree_per_bohr2);
  if (!std::isfinite(k) || !(k > kHighestForceConstantMdynPerAngstrom * kForceConstantMargin)) return std::nullopt;
  return "a force constant of " + fixed(k, 1) + " mdyn/A at the minimum (k = mu omega_e^2 = V''(re)), above any " +
         "diatomic molecule's (the stiffest, N2 and NO+, have about 25 mdyn/A)";
}

}  // namespace brevon
