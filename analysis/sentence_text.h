// Numbers and counts as the analysis' warning sentences write them. The
// sentences are read by a person, so a number carries only the digits that
// matter to the point being made.
#pragma once

#include <string>

namespace brevon::analysis {

// `significant` significant digits, in %g form ("0.0123", "1.5e-07").
std::string text(double value, int significant = 3);

// "1 point", "3 points": the noun takes an s unless the count is one.
std::string counted(long long count, const std::string& noun);

// A distance in bohr: four significant digits ("1.1", "1.928").
std::string bohr_text(double r);

// A wavenumber: whole cm-1 from 100 on, else three significant digits.
std::string cm_text(double cm);

// "1.1 to 1.7 bohr".
std::string window_text(double from_bohr, double to_bohr);

// "v = 3", "v = 3 and 4", "v = 3 to 7".
std::string level_range_text(int first, int last);

}  // namespace brevon::analysis
