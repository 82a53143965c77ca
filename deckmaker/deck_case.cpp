/*
 * Turns the text of a scan file into one deck case, or two when the whole scan is wanted as well.
 * The table that is read first settles the units, then its points are sorted, filtered, counted
 * against the limits and converted to bohr and hartree. Filtering, window and titles work in the
 * units of the input, so conversion comes last, and the plausibility checks then look at the
 * converted numbers. Notes and warnings gather in one vector that the caller passes through each
 * step, while input that cannot make a case ends in an InputError carrying a line, or 0 when no
 * single line is to blame.
 */
#include "deckmaker/deck_case.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "deckmaker/input_error.h"
#include "deckmaker/number_text.h"
#include "deckmaker/units.h"
#include "spectro/covalent_radii.h"
#include "spectro/unit_slips.h"

namespace brevon::deck {
namespace {

std::string plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Sorting puts equal distances side by side, so comparing each point with its neighbour finds
// every repeat. The later steps count on the increasing, distinct distances this leaves.
void sort_and_refuse_repeats(std::vector<ScanPoint>& points) {
  std::stable_sort(points.begin(), points.end(),
                   [](const ScanPoint& a, const ScanPoint& b) { return a.distance < b.distance; });
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i].distance == points[i - 1].distance) {
      const ScanPoint& later = points[i].line > points[i - 1].line ? points[i] : points[i - 1];
      const ScanPoint& earlier = points[i].line > points[i - 1].line ? points[i - 1] : points[i];
      throw InputError(later.line, "the distance " + shortest_text(later.distance) +
                                       " is already on line " + std::to_string(earlier.line));
    }
  }
}

// The lowest point: the first of the lowest energy.
std::size_t lowest_of(const std::vector<ScanPoint>& points) {
  // An empty vector would also give 0, which is no valid index then, so callers must rule that out
  // first.
  std::size_t lowest = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i].energy < points[lowest].energy) lowest = i;
  }
  return lowest;
}

// Both ends are inclusive and an end that is not set does not limit. The result can be empty,
// which the caller has to check, and the order of the points is unchanged.
void keep_range(std::vector<ScanPoint>& points, const CaseSettings& settings) {
  std::erase_if(points, [&](const ScanPoint& p) {
    return (settings.range_low && p.distance < *settings.range_low) ||
           (settings.range_high && p.distance > *settings.range_high);
  });
}

// The points from the lowest one outwards while each lies at most `window`
// above it.
void keep_window(std::vector<ScanPoint>& points, double window) {
  // Needs at least one point, sorted by distance. Energies 5, 1, 0, 2, 9, 1 with a window of 2
  // keep 1, 0, 2: the walk to the right stops at 9, so the last 1 is dropped although its own
  // energy would fit. The lowest point itself stays whatever the window is.
  std::size_t lowest = lowest_of(points);
  double floor = points[lowest].energy;
  std::size_t first = lowest;
  while (first > 0 && points[first - 1].energy - floor <= window) --first;
  std::size_t last = lowest;
  while (last + 1 < points.size() && points[last + 1].energy - floor <= window) ++last;
  // `last` is the index of a point that is kept, hence the + 1 for the end iterator.
  points = std::vector<ScanPoint>(points.begin() + first, points.begin() + last + 1);
}

// The points are in order of distance, and a scan may be written from far to near, so the smallest
// and largest line are searched for instead of taken from the ends. Points must not be empty,
// since front() is read.
std::string lines_of(const std::vector<ScanPoint>& points) {
  int first = points.front().line, last = points.front().line;
  for (const ScanPoint& p : points) {
    first = std::min(first, p.line);
    last = std::max(last, p.line);
  }
  return first == last ? "line " + std::to_string(first)
                       : "lines " + std::to_string(first) + " to " + std::to_string(last);
}

// The program's limits on the count and the degree.
void check_limits(const std::vector<ScanPoint>& points, int norder, bool given, bool constants) {
  int count = static_cast<int>(points.size());
  std::string degree = (given ? "the degree " : "the default degree ") + std::to_string(norder);
  // A polynomial of degree N has N + 1 coefficients and needs as many points: degree 8 takes at
  // least 9. This is the one check that can meet few or no points, so it guards the call of
  // lines_of.
  if (count < norder + 1) {
    throw InputError(0, plural(points.size(), "point is", "points are") + " kept" +
                            (points.empty() ? "" : " (" + lines_of(points) + ")") + "; " + degree +
                            " needs at least " + std::to_string(norder + 1));
  }
  if (count > kMaxPoints) {
    throw InputError(0, std::to_string(count) + " points are kept (" + lines_of(points) +
                            "); a case holds at most " + std::to_string(kMaxPoints) +
                            ": choose fewer with --window or --r-range");
  }
  // `constants` is true here only for a molecule whose atoms are both in the isotope table; with
  // other molecules this limit does not apply.
  if (constants && norder > kMaxOrderForConstants) {
    throw InputError(0, degree + " is above " + std::to_string(kMaxOrderForConstants) +
                            ", the highest the constants take");
  }
  long long n = norder + 1;
  // With 200 points, degree 20 has N = 21 and needs 441 + 42 + 400 = 883 values, which fit in 923;
  // degree 21 needs 484 + 44 + 400 = 928 and is refused, though with 197 points it would fit at
  // 922.
  long long work = n * n + 2 * n + 2LL * count;
  if (work > kWorkAreaValues) {
    throw InputError(0, degree + " with " + std::to_string(count) + " points needs " + std::to_string(work) +
                            " work values (N*N + 2N + 2*Npts with N = Norder + 1); the program has " +
                            std::to_string(kWorkAreaValues));
  }
}

// A file name as a title may hold it: the last part of the path, control
// characters as '?'.
std::string title_name(std::string_view source) {
  // "runs/h2.txt" becomes "h2.txt". A path that ends in a slash is kept whole, as cutting there
  // would leave an empty name.
  if (std::size_t slash = source.rfind('/'); slash != std::string_view::npos && slash + 1 < source.size()) {
    source.remove_prefix(slash + 1);
  }
  std::string name(source);
  for (char& c : name) {
    // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative, count
    // as below 32 and turn into '?'.
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return name;
}

// At most `length` bytes, never cutting a UTF-8 sequence in two.
std::string cut_to(std::string text, std::size_t length) {
  if (text.size() <= length) return text;
  // text[end] is the first byte dropped. If it is a continuation byte (10xxxxxx), the cut lies
  // inside a character, so `end` moves back to the lead byte and the whole character goes: a
  // two-byte letter at bytes 79 and 80 leaves 79 bytes for a length of 80.
  std::size_t end = length;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// Takes the points after range and window but before conversion, so the first and last distance
// are those kept, in the unit the label names.
std::string default_title(const std::vector<ScanPoint>& points, const CaseSettings& settings,
                          std::string_view source) {
  std::string title = title_name(source) + ", " + shortest_text(points.front().distance) + " to " +
                      shortest_text(points.back().distance) + " " + std::string(settings.distance_unit.label);
  if (settings.window) {
    title += " (window " + shortest_text(*settings.window) + " " + std::string(settings.energy_unit.label) + ")";
  }
  if (settings.molecule) {
    title += ", " + settings.molecule->name();
    if (int charge = settings.molecule->charge; charge != 0) {
      // The sign is written apart from the magnitude so that a positive charge shows its plus: 1
      // gives "(charge +1)", -2 gives "(charge -2)".
      title += std::string(" (charge ") + (charge > 0 ? "+" : "-") + std::to_string(std::abs(charge)) + ")";
    }
  }
  return cut_to(title, kTitleLength);
}

// Finite input can still overflow when it is scaled, and an infinity must not reach the deck. The
// first letter of `what` picks the unit in the message, so a distance has to be passed as a word
// with 'd' in front and an energy as one without.
double converted(double value, const Unit& unit, int line, const char* what) {
  double result = to_atomic_units(value, unit);
  if (!std::isfinite(result)) {
    throw InputError(line, std::string("the ") + what + " " + shortest_text(value) + " " +
                               std::string(unit.label) + " is beyond the range of a double in " +
                               (what[0] == 'd' ? "bohr" : "hartree"));
  }
  return result;
}

}  // namespace

namespace {

// `unit` comes in as the command line's or the default unit and is replaced only if the header
// names another one and no option was given. Units are compared by name; an option that agrees
// with the header passes silently, and one that disagrees throws.
void take_header_unit(const std::optional<HeaderUnit>& header, Unit& unit, bool given, const char* what,
                      const char* option, std::vector<Warning>& remarks) {
  if (!header) return;
  if (given && header->unit.name != unit.name) {
    throw InputError(header->line, std::string("the header names the ") + what + " in " +
                                       std::string(header->unit.label) + " (" + quoted_text(header->text) + "), " +
                                       option + " " + std::string(unit.name) + " says " +
                                       std::string(unit.label) + ": drop " + option + " or check the file");
  }
  // A header that names the default unit changes nothing: no note.
  if (!given && header->unit.name != unit.name) {
    unit = header->unit;
    remarks.push_back({header->line,
                       std::string(what) + " read in " + std::string(unit.label) + ", as the header names them (" +
                           quoted_text(header->text) + ")",
                       "note"});
  }
}

// The curvature V'' (hartree/bohr^2) of the parabola through the lowest
// point and its two neighbours.
std::optional<double> three_point_curvature(const DeckCase& c, std::size_t lowest) {
  // Both neighbours must exist. The test is written as lowest + 1 >= size because size - 1 would
  // wrap round for an empty vector.
  if (lowest == 0 || lowest + 1 >= c.points.size()) return std::nullopt;
  const DeckPoint& a = c.points[lowest - 1];
  const DeckPoint& b = c.points[lowest];
  const DeckPoint& d = c.points[lowest + 1];
  // The difference of the two slopes over the full span allows uneven spacing. For (r - 2)^2 at r
  // = 1, 2, 4 the energies are 1, 0, 4, the slopes -1 and 2, and (2 + 1) / 3 = 1; doubled, that is
  // the second derivative, 2.
  const double second_difference =
      ((d.energy - b.energy) / (d.distance - b.distance) - (b.energy - a.energy) / (b.distance - a.distance)) /
      (d.distance - a.distance);
  const double curvature = 2.0 * second_difference;
  // Written as a negated comparison so that a NaN is turned away together with zero and negative
  // curvatures.
  if (!(curvature > 0.0)) return std::nullopt;
  return curvature;
}

// The harmonic frequency (cm-1) of that parabola: omega = sqrt(V'' / mu) in
// atomic units.
std::optional<double> three_point_omega_cm(const DeckCase& c, std::size_t lowest, const Molecule& molecule) {
  const std::optional<double> curvature = three_point_curvature(c, lowest);
  const double mu = molecule.first.mass_u * molecule.second.mass_u / (molecule.first.mass_u + molecule.second.mass_u);
  if (!curvature || !(mu > 0.0)) return std::nullopt;
  // Atomic units want the reduced mass in electron masses, hence the factor on mu. With hbar = 1
  // the root is an energy in hartree, which the last factor brings to cm-1.
  return std::sqrt(*curvature / (mu * physical::kCodataElectronMassesPerU)) * physical::kCodataCmPerHartree;
}

// snprintf never writes past the buffer: a text longer than 63 characters is cut.
std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// brevon-deck's own check of the numbers after conversion: the rules of
// spectro/unit_slips.h on the lowest point (inside the points kept) and, for
// a molecule, the harmonic estimate of its three lowest points.
void check_plausible(const DeckCase& c, const std::vector<ScanPoint>& points, std::size_t lowest,
                     const CaseSettings& settings, std::vector<Warning>& warnings) {
  // `lowest` indexes both vectors, so `points` and c.points must hold the same points in the same
  // order: lines come from the first, converted values from the second. A lowest point at an end
  // has no neighbours to judge by. Each rule returns after its warning, so at most one is given.
  if (lowest == 0 || lowest + 1 >= c.points.size()) return;
  const double r = c.points[lowest].distance;
  const int line = points[lowest].line;
  const std::string where = "the lowest point is at " + fixed(r, 4) + " bohr";
  // An H2 scan in angstrom has its minimum near 0.74; read as bohr, that is about half the bond
  // length the message quotes.
  if (r < kShortestBondBohr) {
    warnings.push_back({line, where + ", shorter than any chemical bond (the shortest, H2's, is 1.401 bohr): " +
                                  "were the distances in angstrom (--r-unit)?"});
    return;
  }
  if (settings.molecule) {
    const Molecule& molecule = *settings.molecule;
    if (std::optional<double> omega = three_point_omega_cm(c, lowest, molecule); omega && *omega > kHighestOmegaCm) {
      warnings.push_back({line, "the three lowest points give " + molecule.name() + " an omega_e of about " +
                                    fixed(*omega, 0) + " cm-1, above any molecule's (the highest, H2's, is 4401 " +
                                    "cm-1): were the energies in another unit (--e-unit), or the distances in " +
                                    "angstrom (--r-unit)?"});
      return;
    }
  }
  // The stiffness needs no masses: a heavy molecule's energies in eV read as
  // hartree keep omega_e below the rule above.
  if (const std::optional<double> curvature = three_point_curvature(c, lowest)) {
    if (const std::optional<std::string> stiff = force_constant_warning(*curvature)) {
      warnings.push_back({line, "the three lowest points give " + *stiff + ": were the energies in another unit "
                                "than " + std::string(settings.energy_unit.label) + " (--e-unit)?"});
      return;
    }
  }
  // The radii find what the first rule misses: a heavier molecule's distance in angstrom may still
  // pass as a short bond in bohr. Where the bond is as long as the sum of the radii, angstrom read
  // as bohr gives a fraction of about 0.53.
  if (!settings.molecule) return;
  const Molecule& molecule = *settings.molecule;
  const std::optional<double> radius_a = covalent_radius_angstrom(molecule.first.symbol);
  const std::optional<double> radius_b = covalent_radius_angstrom(molecule.second.symbol);
  // Without a radius for both atoms there is nothing to compare with, and the check ends silently.
  if (!radius_a || !radius_b) return;
  const double sum_bohr = (*radius_a + *radius_b) / physical::kCodataAngstromPerBohr;
  if (r / sum_bohr < kLeastFractionOfRadii) {
    warnings.push_back({line, where + ", " + fixed(r / sum_bohr, 2) + " of the sum of the covalent radii of " +
                                  std::string(molecule.first.symbol) + " and " + std::string(molecule.second.symbol) +
                                  " (" + fixed(sum_bohr, 4) + " bohr): were the distances in angstrom (--r-unit)?"});
  }
}

}  // namespace

CaseSettings settings_for_file(const ScanTable& table, const CaseSettings& settings, std::vector<Warning>& remarks) {
  // Works on a copy, so a unit taken from one header does not carry over to another file read with
  // the same settings.
  CaseSettings file_settings = settings;
  take_header_unit(table.distance_unit, file_settings.distance_unit, settings.distance_unit_given, "distances",
                   "--r-unit", remarks);
  take_header_unit(table.energy_unit, file_settings.energy_unit, settings.energy_unit_given, "energies", "--e-unit",
                   remarks);
  // A unit the header names that no unit word reads: a note of what was taken instead.
  for (const ScanTable::UnreadUnit& unread : table.unread_units) {
    // Dipoles have no unit setting here, so there is nothing to note.
    if (unread.quantity == Quantity::dipole) continue;
    const bool distance = unread.quantity == Quantity::distance;
    const std::optional<HeaderUnit>& read = distance ? table.distance_unit : table.energy_unit;
    if (read) continue;  // another part of the header names a unit that is read
    // Read after both take_header_unit calls, so the note names the unit that is really used.
    const Unit& unit = distance ? file_settings.distance_unit : file_settings.energy_unit;
    const bool given = distance ? settings.distance_unit_given : settings.energy_unit_given;
    const char* option = distance ? "--r-unit" : "--e-unit";
    remarks.push_back({unread.line,
                       std::string("the header names the ") + (distance ? "distances" : "energies") + " in " +
                           quoted_text(unread.unit_word) + " (" + quoted_text(unread.text) +
                           "), a unit brevon-deck does not read: they are read in " + std::string(unit.label) +
                           (given ? std::string(", as ") + option + " says"
                                  : std::string(" (give ") + option + " if that is wrong)"),
                       "note"});
  }
  return file_settings;
}

int default_norder(int points, bool constants) {
  // 9 points give degree 4 and 17 or more give 8. With constants, 5 points give 2, raised to 4,
  // which they just allow; 4 points are raised to 4 as well and then refused by check_limits.
  int norder = std::min(8, (points - 1) / 2);
  return std::max(norder, constants ? 4 : 2);
}

DeckCase make_case(std::vector<ScanPoint> points, const CaseSettings& settings, std::string_view source,
                   std::optional<std::string_view> title, std::vector<Warning>& warnings) {
  if (points.empty()) throw InputError(0, "the file holds no points");
  // Runs before the range is applied, so a repeated distance is refused even where --r-range would
  // have dropped it. The same holds for the check of positive distances below, for which the first
  // point is enough once they are sorted.
  sort_and_refuse_repeats(points);
  if (points.front().distance <= 0.0) {
    throw InputError(points.front().line,
                     "the distance " + shortest_text(points.front().distance) + " is not positive");
  }
  keep_range(points, settings);
  // Must come before the window, which reads the energy of the lowest point.
  if (points.empty()) throw InputError(0, "no point lies in the --r-range");
  if (settings.window) keep_window(points, *settings.window);

  bool constants = settings.molecule.has_value();
  // Two separate conditions: any molecule raises the default degree, but only one found in the
  // isotope table brings the degree limit for constants and npert 0.
  bool legacy_constants = constants && settings.molecule->in_isotope_table();
  int count = static_cast<int>(points.size());
  int norder = settings.norder.value_or(default_norder(count, constants));
  check_limits(points, norder, settings.norder.has_value(), legacy_constants);

  // Searched again, as range and window have shifted the indexes.
  std::size_t lowest = lowest_of(points);
  // A single point is both first and last, so it gets no warning.
  if (count > 1 && (lowest == 0 || lowest + 1 == points.size())) {
    warnings.push_back({points[lowest].line,
                        "the lowest point is the " + std::string(lowest == 0 ? "first" : "last") +
                            " of those kept: the curve has no minimum inside them"});
  }

  DeckCase deck_case;
  deck_case.title = title ? std::string(*title) : default_title(points, settings, source);
  deck_case.norder = norder;
  deck_case.nexpnd = settings.nexpnd;
  deck_case.npert = legacy_constants ? 0 : 1;
  deck_case.molecule = settings.molecule;
  deck_case.shift = settings.shift ? converted(*settings.shift, settings.distance_unit, 0, "distance")
                                   : converted(points[lowest].distance, settings.distance_unit,
                                               points[lowest].line, "distance");
  for (const ScanPoint& p : points) {
    deck_case.points.push_back({converted(p.distance, settings.distance_unit, p.line, "distance"),
                                converted(p.energy, settings.energy_unit, p.line, "energy")});
  }
  // Comes after the loop because it reads the converted points.
  check_plausible(deck_case, points, lowest, settings, warnings);
  return deck_case;
}

namespace {

// The case of every point inside --r-range, after the window case `first`.
DeckCase whole_scan_case(const ScanTable& table, const CaseSettings& settings, std::optional<std::string_view> title,
                         std::string_view source, std::vector<Warning>& warnings) {
  // This filtered copy serves only the count and its message; make_case gets the full table and
  // applies the range itself. Counting first lets the error speak of --r-range alone, since
  // --window has no effect on this case.
  std::vector<ScanPoint> points = table.points;
  keep_range(points, settings);
  if (points.size() > static_cast<std::size_t>(kMaxPoints)) {
    throw InputError(0, "--whole-scan: the scan holds " + std::to_string(points.size()) + " points (" +
                            lines_of(points) + ") inside the range; a case holds at most " +
                            std::to_string(kMaxPoints) + ": keep fewer with --r-range");
  }
  CaseSettings whole = settings;
  // With these choices cleared, make_case picks its own degree, shift and npert 1. Losing the
  // molecule also lowers the least degree from 4 to 2 and skips the checks that need masses or
  // radii, so the name for the title is taken from `settings` further down.
  whole.window.reset();
  whole.norder.reset();
  whole.nexpnd = 1;
  whole.shift.reset();
  whole.molecule.reset();
  std::vector<Warning> own;
  DeckCase deck_case = make_case(table.points, whole, source, std::nullopt, own);
  // "h2.txt, 0.1 to 20 bohr, 1H 1H, whole scan", or the title given and ", whole scan"; the
  // ending always kept, as brevon's analysis knows the case by it.
  std::string molecule = settings.molecule ? ", " + settings.molecule->name() : "";
  const std::string_view ending = ", whole scan";
  // The ending is 12 characters, so the rest is cut to 68 before it is added; cutting the joined
  // text could lose the ending. A long default title can push the molecule out in part or whole.
  deck_case.title = cut_to(title ? std::string(*title) : deck_case.title + molecule, kTitleLength - ending.size()) +
                    std::string(ending);
  // Compares the message alone, not the line. `own` is kept apart until here so that what the
  // first case already said is not said twice, which is why that case must be made first.
  for (Warning& warning : own) {
    bool given = false;
    for (const Warning& earlier : warnings) given = given || earlier.message == warning.message;
    if (!given) warnings.push_back(std::move(warning));
  }
  return deck_case;
}

}  // namespace

std::vector<DeckCase> make_cases_of_text(std::string_view text, ColumnChoice columns, const CaseSettings& settings,
                                         std::string_view source, std::optional<std::string_view> title,
                                         bool whole_scan, std::vector<Warning>& warnings) {
  // Stands outside the try block: the handler needs the finished table, so an error from reading
  // it reaches the caller unchanged.
  ScanTable table = read_scan_table(text, columns);
  try {
    const CaseSettings file_settings = settings_for_file(table, settings, warnings);
    std::vector<DeckCase> cases = {make_case(table.points, file_settings, source, title, warnings)};
    if (whole_scan) cases.push_back(whole_scan_case(table, file_settings, title, source, warnings));
    // Reached only when every case asked for was made; otherwise the handler below gives the same
    // hint as an error.
    if (table.decimal_comma_line > 0) {
      warnings.push_back({table.decimal_comma_line, decimal_comma_hint(table.decimal_comma_text)});
    }
    return cases;
  } catch (const InputError&) {
    // What decimal commas made of a file is no help: say what they are.
    if (table.decimal_comma_line > 0) {
      throw InputError(table.decimal_comma_line, decimal_comma_hint(table.decimal_comma_text));
    }
    throw;
  }
}

DeckCase make_case_of_text(std::string_view text, ColumnChoice columns, const CaseSettings& settings,
                           std::string_view source, std::optional<std::string_view> title,
                           std::vector<Warning>& warnings) {
  // Without the whole scan the vector holds exactly one case, so front() is valid.
  return make_cases_of_text(text, columns, settings, source, title, false, warnings).front();
}

}  // namespace brevon::deck
