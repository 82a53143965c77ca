// Reading a scan: the two columns of a text table of distances and energies.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deckmaker/header_units.h"
#include "deckmaker/units.h"

namespace brevon::deck {

// Which fields of a line hold the distance and the energy, counted from 1.
struct ColumnChoice {
  int distance = 1;
  int energy = 2;
  // The dipole moment's field, 0 for none: when the first point has a
  // number there, every point must.
  int dipole = 0;
};

// One point as the file gives it, in the file's units.
struct ScanPoint {
  double distance;
  double energy;
  int line;  // counted from 1
  std::optional<double> dipole = std::nullopt;  // in the file's unit, when the table has a dipole column
};

// A unit a header line names, and where.
struct HeaderUnit {
  Unit unit;
  int line;          // counted from 1
  std::string text;  // the head or label as written: "R/Angstrom"
};

// What a scan file holds: its points in file order, the units its header
// names, and the first point line that looks written with decimal commas.
struct ScanTable {
  std::vector<ScanPoint> points;
  std::optional<HeaderUnit> distance_unit;
  std::optional<HeaderUnit> energy_unit;
  std::optional<HeaderUnit> dipole_unit;
  // The column heads of the header, as written ("r/bohr", "mu"), when its
  // last line before the first point has one a field.
  std::vector<ColumnHead> column_heads;
  // The units the header names that no unit word reads ("R (pm)"), with
  // the quantity they were meant for: a note, not silence.
  struct UnreadUnit {
    Quantity quantity;
    int line;
    std::string text;  // the head or mention as written
    std::string unit_word;
  };
  std::vector<UnreadUnit> unread_units;
  // A line such as "1,07 8273,07": no '.', no ';', a comma between two
  // digits; 0 when there is none.
  int decimal_comma_line = 0;
  std::string decimal_comma_text;
};

// The points of a scan file, in file order. The text is cut into lines at LF
// (a CR before it is dropped, and a UTF-8 byte-order mark at the start).
// A line is split into fields at commas and at runs of blanks and tabs; a
// comma with blanks around it is one separator, two commas enclose an empty
// field. A line that holds a semicolon is split at semicolons (and runs of
// blanks) instead, and a comma between digits in it is a decimal comma:
// "1,07;8273,07" is the point 1.07, 8273.07. The lines that are skipped:
//   - blank lines;
//   - comment lines, whose first non-blank character is '#', '!', '%' or '@';
//     anything after a '#' in a line is a comment too;
//   - header lines: lines before the first point in which neither chosen
//     field begins like a number ("R E", "distance,energy", "-----").
// Every other line is a point, and both its chosen fields must be numbers
// (number_text.h): otherwise InputError on that line.
//
// The units of the header (header_units.h): an xmgrace axis label before the
// first point (the x axis names column 1, the y axis the others), and the
// column heads of the last header or comment line before the first point
// (its comment mark dropped) when it has as many heads as the first point
// has fields. Two units for one column
// are refused (InputError on the later line).
ScanTable read_scan_table(std::string_view text, ColumnChoice columns);

// The refusal of a file whose point line `line` looks written with decimal
// commas, in place of what the commas made of it (a repeated distance, a
// column that is no number).
std::string decimal_comma_hint(std::string_view line);

// read_scan_table(...).points.
std::vector<ScanPoint> read_scan(std::string_view text, ColumnChoice columns);

}  // namespace brevon::deck
