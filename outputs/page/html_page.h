// The frame of the fit page: an HTML5 document whose style sheet is inline and
// whose charts are inline SVG, so it opens offline in any browser with no
// script and nothing fetched, and prints cleanly (one case a page, charts
// kept whole, the warning colours kept).
//
// The page is written as the run goes: the opening first, then each case's
// section as the case ends, then the run's last section and the closing.
#pragma once

#include <string>
#include <string_view>

namespace brevon::outputs {

// Everything up to and including the opening of <main>.
std::string page_opening(std::string_view program_version);

// The closing of <main>, <body> and <html>.
std::string page_closing();

}  // namespace brevon::outputs
