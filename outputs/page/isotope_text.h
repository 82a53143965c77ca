// An isotope as a person writes it: the mass number as superscript digits
// before the symbol ("^12C" becomes "¹²C").
#pragma once

#include <string>
#include <string_view>

namespace brevon::outputs {

// `label` is the isotope table's text ("^12C  ", " ^1H  "): blanks around it
// are dropped and a caret followed by digits becomes those digits in
// superscript; anything else is kept as it is.
std::string isotope_text(std::string_view label);

}  // namespace brevon::outputs
