// Text for HTML and SVG: any bytes in, well-formed UTF-8 markup text out.
//
// A deck's title is 80 bytes of whatever the deck held, so everything that
// puts outside text into a page goes through here: the markup characters
// become entities, bytes that are not UTF-8 become U+FFFD, and characters that
// XML 1.0 forbids (the C0 controls, U+FFFE, U+FFFF) become visible stand-ins
// instead of breaking the document.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brevon::outputs {

// Appends `bytes` to `out` as text safe both between tags and inside a
// quoted attribute: & < > " ' become entities; a byte sequence that is not
// well-formed UTF-8 (a stray continuation byte, a truncated or overlong
// sequence, a surrogate, a value above U+10FFFF) becomes one U+FFFD per
// maximal ill-formed subpart; every C0 control (tab, CR and LF included)
// becomes its picture in the Control Pictures block ("\r" shows as U+240D),
// DEL as U+2421; U+FFFE and U+FFFF become U+FFFD.
void append_escaped(std::string& out, std::string_view bytes);

std::string escaped(std::string_view bytes);

// The number of characters `text` shows once escaped (code points of its
// repaired form): what a layout uses to estimate a label's width.
std::size_t displayed_length(std::string_view text);

// The title as a page shows it: trailing blanks removed.
std::string_view trim_trailing_blanks(std::string_view text);

}  // namespace brevon::outputs
