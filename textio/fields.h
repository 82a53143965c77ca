// The text of one data field of an edit list: integer Iw, fixed Fw.d,
// exponent Ew.d (with the statement's scale factor), character Aw, and the
// free-form rendering of a double. Each field function returns exactly
// `width` characters: right-justified text, or `width` asterisks when the
// text is longer than the field (character fields never overflow).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brevon {

std::string integer_field(std::int32_t value, int width);
std::string fixed_field(double value, int width, int decimals, int scale);
std::string exponent_field(double value, int width, int decimals, int scale);
std::string character_field(std::string_view text, int width);

// A double as the free-form writer shows it, without its padding: fixed form
// "1.000000000000000" for a decimal exponent from 1 to 7, else exponent form
// "5.000000000000000E-001"; at most 24 characters for every value the
// program writes.
std::string freeform_double_text(double value);

}  // namespace brevon
