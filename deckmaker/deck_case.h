// One case of a deck, made from the points of one scan file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deckmaker/molecule.h"
#include "deckmaker/scan_table.h"
#include "deckmaker/units.h"

namespace brevon::deck {

// What the program accepts in one case.
inline constexpr int kMaxPoints = 200;
inline constexpr int kWorkAreaValues = 923;     // N*N + 2N + 2*Npts at most, N = Norder + 1
inline constexpr int kMaxOrderForConstants = 13;
inline constexpr int kTitleLength = 80;

// The choices of the command line that shape every case.
struct CaseSettings {
  Unit distance_unit{"bohr", "bohr", 1.0};
  Unit energy_unit{"hartree", "hartree", 1.0};
  bool distance_unit_given = false;  // by --r-unit: a header must agree
  bool energy_unit_given = false;    // by --e-unit
  std::optional<double> range_low;   // keep distances >= this (distance unit)
  std::optional<double> range_high;  // keep distances <= this (distance unit)
  std::optional<double> window;      // keep energies up to this above the lowest point (energy unit)
  std::optional<int> norder;         // else default_norder()
  int nexpnd = 0;
  std::optional<double> shift;       // distance unit; else the lowest point's distance
  // The constants are asked for: in the report (Npert 0) when the isotope
  // table holds both atoms, else in brevon's analysis given --masses.
  std::optional<Molecule> molecule;
};

struct DeckPoint {
  double distance;  // bohr
  double energy;    // hartree
};

struct DeckCase {
  std::string title;  // at most 80 characters, no line end
  int norder = 0;
  int nexpnd = 0;
  double shift = 0.0;  // bohr
  std::vector<DeckPoint> points;  // by increasing distance
  int npert = 1;  // 0 exactly when the molecule's atoms are in the isotope table
  std::optional<Molecule> molecule;
};

// A remark about a case that does not stop it, with its line (0: none): a
// warning (the case is most likely not what was meant) or a note (what
// brevon-deck chose for it).
struct Warning {
  int line;
  std::string message;
  std::string_view kind = "warning";
};

// The settings for one scan file: where the command line names no unit, the
// unit its header names (with a note that says so); a header unit that the
// command line contradicts is refused (InputError on the header's line).
CaseSettings settings_for_file(const ScanTable& table, const CaseSettings& settings, std::vector<Warning>& remarks);

// The degree used when none is given, for `points` points: two points for
// each coefficient, at most 8; at least 4 when the constants are asked for
// (they take the curve's 4th derivative) and at least 2 otherwise.
int default_norder(int points, bool constants);

// Builds the case of one scan file, named `source` (for the default title).
// In order: the points are sorted by distance (a repeated distance is
// refused); --r-range keeps the distances inside it; --window keeps the run
// of points on either side of the lowest one up to the first that lies more
// than EMAX above it; then the count is checked against the degree and the
// program's limits. Throws InputError with the line concerned (0 for the file
// as a whole). Without `title`, the default title: "<source>, <first> to
// <last> <unit>" with the window and the molecule, cut to 80 characters.
DeckCase make_case(std::vector<ScanPoint> points, const CaseSettings& settings, std::string_view source,
                   std::optional<std::string_view> title, std::vector<Warning>& warnings);

// The case of a scan file's text, as brevon-deck makes it: read_scan_table,
// settings_for_file (the notes of the header's units first in `warnings`),
// make_case. A file that looks written with decimal commas is refused on its
// first such line with decimal_comma_hint, in place of whatever the commas
// made of it, and warned of when it is not refused.
DeckCase make_case_of_text(std::string_view text, ColumnChoice columns, const CaseSettings& settings,
                           std::string_view source, std::optional<std::string_view> title,
                           std::vector<Warning>& warnings);

// The same, and with `whole_scan` a second case after it: every point of the
// file inside --r-range (no --window), for the levels of the curve through
// the points. That case asks the report for no constants (Npert 1: a
// polynomial through a whole curve has none worth printing), keeps its
// expansion point at the lowest point (Nexpnd 1), takes the default degree
// and the title given or the default one (without the window), cut to 68
// characters, with ", whole scan": brevon's analysis knows the case by that
// ending and gives it the levels of the curve through the points only. More than 200 points are
// refused with the count and the hint --r-range. Its warnings are those the
// first case has not given.
std::vector<DeckCase> make_cases_of_text(std::string_view text, ColumnChoice columns, const CaseSettings& settings,
                                         std::string_view source, std::optional<std::string_view> title,
                                         bool whole_scan, std::vector<Warning>& warnings);

}  // namespace brevon::deck
