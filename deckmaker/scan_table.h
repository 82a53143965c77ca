// Reading a scan: the two columns of a text table of distances and energies.
#pragma once

#include <string_view>
#include <vector>

namespace brevon::deck {

// Which fields of a line hold the distance and the energy, counted from 1.
struct ColumnChoice {
  int distance = 1;
  int energy = 2;
};

// One point as the file gives it, in the file's units.
struct ScanPoint {
  double distance;
  double energy;
  int line;  // counted from 1
};

// The points of a scan file, in file order. The text is cut into lines at LF
// (a CR before it is dropped, and a UTF-8 byte-order mark at the start).
// A line is split into fields at commas and at runs of blanks and tabs; a
// comma with blanks around it is one separator, two commas enclose an empty
// field. The lines that are skipped:
//   - blank lines;
//   - comment lines, whose first non-blank character is '#', '!', '%' or '@';
//     anything after a '#' in a line is a comment too;
//   - header lines: lines before the first point in which neither chosen
//     field begins like a number ("R E", "distance,energy", "-----").
// Every other line is a point, and both its chosen fields must be numbers
// (number_text.h): otherwise InputError on that line.
std::vector<ScanPoint> read_scan(std::string_view text, ColumnChoice columns);

}  // namespace brevon::deck
