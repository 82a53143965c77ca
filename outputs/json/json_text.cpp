/*
 * Appends JSON to the caller's string as the calls arrive, with one flag to place the commas. Each
 * finished value or closed bracket sets the flag; an opening bracket or a key clears it. Nesting
 * is not checked, so the caller must pair its begin and end calls and give each key one value.
 */
#include "outputs/json/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace brevon::outputs {

void JsonText::separate() {
  if (after_value_) out_ += ',';
}

void JsonText::open(char bracket) {
  separate();
  out_ += bracket;
  after_value_ = false;
}

void JsonText::close(char bracket) {
  out_ += bracket;
  after_value_ = true;
}

void JsonText::begin_object() { open('{'); }
void JsonText::end_object() { close('}'); }
void JsonText::begin_array() { open('['); }
void JsonText::end_array() { close(']'); }

JsonText& JsonText::key(std::string_view name) {
  separate();
  out_ += '"';
  out_ += name;
  out_ += "\":";
  after_value_ = false;
  return *this;
}

void JsonText::number(std::optional<double> value) {
  separate();
  after_value_ = true;
  if (!value || !std::isfinite(*value)) {
    out_ += "null";
    return;
  }
  // The longest shortest form, such as -1.7976931348623157e+308, takes 24 characters, so the
  // conversion fits.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, *value).ptr;
  out_.append(text, end);
  // 12.0 converts to "12" and becomes "12.0"; 1e21 converts to "1e+21", which already reads as a
  // real.
  if (std::find_if(text, end, [](char ch) { return ch == '.' || ch == 'e'; }) == end) out_ += ".0";
}

void JsonText::integer(std::int64_t value) {
  separate();
  after_value_ = true;
  char text[24];
  out_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void JsonText::boolean(bool value) {
  separate();
  after_value_ = true;
  out_ += value ? "true" : "false";
}

void JsonText::null() {
  separate();
  after_value_ = true;
  out_ += "null";
}

void JsonText::string(std::string_view text) {
  separate();
  after_value_ = true;
  // Printable ASCII but the quote and the backslash stands for itself, as
  // the serializer would write it; anything else goes through it.
  const bool as_is = std::all_of(text.begin(), text.end(), [](char ch) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where
    // it is unsigned they fail the second.
    return ch >= 0x20 && ch <= 0x7e && ch != '"' && ch != '\\';
  });
  if (as_is) {
    out_ += '"';
    out_ += text;
    out_ += '"';
    return;
  }
  // Without the replace handler, dump throws on invalid UTF-8.
  out_ += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonText::json_value(std::string_view text) {
  separate();
  after_value_ = true;
  out_ += text;
}

}  // namespace brevon::outputs
