// The text of one data field of an edit list: integer Iw, fixed Fw.d,
// exponent Ew.d (with the statement's scale factor), character Aw, and the
// free-form rendering of a double. Each field function appends exactly
// `width` characters to a record: right-justified text, or `width` asterisks
// when the text is longer than the field (character fields never overflow).
// The record is the caller's reused buffer, so a field costs no allocation
// once the buffer has grown to the longest record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brevon {

// The fields written in place: exactly `width` characters at `out`, and up
// to kFieldScratch bytes of scratch past them (whatever is written next
// overwrites them), so that a field's pieces go in whole blocks.
inline constexpr int kFieldScratch = 32;
void put_integer_field(char* out, std::int32_t value, int width);
void put_fixed_field(char* out, double value, int width, int decimals, int scale);
void put_exponent_field(char* out, double value, int width, int decimals, int scale);
void put_character_field(char* out, std::string_view text, int width);

void append_integer_field(std::string& record, std::int32_t value, int width);
void append_fixed_field(std::string& record, double value, int width, int decimals, int scale);
void append_exponent_field(std::string& record, double value, int width, int decimals, int scale);
void append_character_field(std::string& record, std::string_view text, int width);

// The same fields as strings of their own.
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
