#include "textio/read_context.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <span>

#include "textio/run_error.h"
#include "textio/traps.h"

namespace brevon {
namespace {

constexpr std::array<std::string_view, 4> kControlNames = {"Npts", "Norder", "Nexpnd", "Npert"};
constexpr std::array<std::string_view, 2> kPointNames = {"distance", "energy"};
constexpr std::array<std::string_view, 2> kIsotopeNames = {"first", "second"};

// The names of the items of a group, in target order; none for a group of
// one item.
std::span<const std::string_view> item_names(DeckGroup group) {
  switch (group) {
    case DeckGroup::kControlValues: return kControlNames;
    case DeckGroup::kPoint: return kPointNames;
    case DeckGroup::kIsotopes: return kIsotopeNames;
    default: return {};
  }
}

// "control values", "point 30 of 60": the group without its case.
std::string group_name(const ReadContext& context) {
  switch (context.group) {
    case DeckGroup::kCaseCount: return "case count";
    case DeckGroup::kTitle: return "title";
    case DeckGroup::kControlValues: return "control values";
    case DeckGroup::kInitialPoint: return "initial expansion point";
    case DeckGroup::kPoint:
      return "point " + std::to_string(context.point) + " of " + std::to_string(context.points);
    case DeckGroup::kIsotopes: return "isotope numbers";
  }
  return "";
}

// ", Norder" for the item a read stopped at; nothing for a group of one item.
std::string item_suffix(DeckGroup group, std::size_t item) {
  const auto names = item_names(group);
  return item < names.size() ? ", " + std::string(names[item]) : "";
}

// "the case count", "case 1's point 30 of 60, energy": what a read that
// failed before its value was reading. The item is named only when the
// group's earlier items were read: a group missing as a whole is named alone.
std::string what_was_read(const ReadContext& context, std::size_t item) {
  if (context.group == DeckGroup::kCaseCount) return "the case count";
  std::string what = "case " + std::to_string(context.case_number) + "'s " + group_name(context);
  if (item > 0) what += item_suffix(context.group, item);
  return what;
}

// The likely slip behind a deck that ends where a group should begin.
std::string_view end_of_deck_hint(const ReadContext& context, std::size_t item) {
  if (item > 0) return "";
  if (context.group == DeckGroup::kPoint || context.group == DeckGroup::kIsotopes) return " (is Npts right?)";
  if (context.group == DeckGroup::kTitle && context.case_number > 1) return " (is Ncase right?)";
  return "";
}

// The length of the well-formed UTF-8 character of two to four bytes at
// text[i] (Unicode's table of well-formed byte sequences: no overlong form,
// no surrogate, nothing above U+10FFFF), or 0.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

void append_escaped(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xf];
}

}  // namespace

std::string quoted_deck_text(std::string_view text) {
  std::string quoted = "'";
  std::size_t used = 0;
  while (used < text.size()) {
    const auto byte = static_cast<unsigned char>(text[used]);
    const std::size_t character = byte < 0x80 ? 1 : utf8_length(text, used);
    const std::size_t length = character == 0 ? 1 : character;
    if (used + length > kQuotedChars) break;
    // A C1 control character (U+0080 to U+009F) is a control character too.
    const bool c1_control = character == 2 && byte == 0xC2 && static_cast<unsigned char>(text[used + 1]) <= 0x9F;
    if (byte == '\\') {
      quoted += "\\\\";
    } else if (byte == '\t') {
      quoted += "\\t";
    } else if (byte < 0x20 || byte == 0x7f || character == 0 || c1_control) {
      for (std::size_t k = 0; k < length; ++k) append_escaped(quoted, static_cast<unsigned char>(text[used + k]));
    } else {
      quoted.append(text.substr(used, length));
    }
    used += length;
  }
  if (used < text.size()) quoted += "...";
  quoted += '\'';
  return quoted;
}

std::string deck_place(int line, bool console) {
  return console ? "on the typed line" : "at deck line " + std::to_string(line);
}

std::string read_item(const ReadContext& context, std::size_t item) {
  if (context.group == DeckGroup::kCaseCount) return "case count";
  return "case " + std::to_string(context.case_number) + ", " + group_name(context) +
         item_suffix(context.group, item);
}

std::string read_error_message(const ReadContext& context, const ReadFailure& failure) {
  const std::string place = deck_place(failure.line, failure.console);
  if (failure.number == "F6501") {
    return "end of file " + place + ", reading " + what_was_read(context, failure.item) +
           std::string(end_of_deck_hint(context, failure.item));
  }
  if (failure.number == "F6500") {
    return std::string(error_text("F6500")) + " (" + std::string(failure.reason) + ") " + place + ", reading " +
           what_was_read(context, failure.item);
  }
  if (failure.number == "F6407") {
    return std::string(error_text("F6407")) + ", reading " + what_was_read(context, failure.item);
  }
  return std::string(error_text(failure.number)) + " " + quoted_deck_text(failure.text) + " " + place + " (" +
         read_item(context, failure.item) + ")";
}

}  // namespace brevon

namespace brevon {

std::string bohr_text(double bohr) {
  // The C library's conversion may raise flags of its own.
  const TrapsMasked masked;
  char text[400];
  std::snprintf(text, sizeof text, std::fabs(bohr) < 1e7 ? "%.6f" : "%.6e", bohr);
  return text;
}

}  // namespace brevon
