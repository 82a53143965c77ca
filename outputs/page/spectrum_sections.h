// The page's parts of a scan's spectrum, each an HTML fragment: the line
// list's stick spectrum on a logarithmic intensity axis (pure rotation,
// fundamental, overtones and hot bands told apart by colour and dash) with
// a table of the strongest lines; the two curves' bands as a heat map of the
// Franck-Condon factors beside the two curves with their levels.
#pragma once

#include <string>

#include "analysis/franck_condon.h"
#include "analysis/line_intensities.h"

namespace brevon::outputs {

inline constexpr int kStrongestLines = 20;

// Empty when the list has no lines.
std::string line_list_section(const analysis::LineList& list);
// Empty when there are no bands.
std::string franck_condon_section(const analysis::FranckCondon& bands);

}  // namespace brevon::outputs
