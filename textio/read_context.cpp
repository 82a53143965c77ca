#include "textio/read_context.h"

#include <array>
#include <span>

#include "textio/run_error.h"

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

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string quoted_deck_text(std::string_view text) {
  std::size_t cut = text.size();
  const bool shortened = cut > kQuotedChars;
  if (shortened) {
    cut = kQuotedChars;
    while (cut > 0 && is_utf8_continuation(text[cut])) --cut;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "'";
  for (const char c : text.substr(0, cut)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      quoted += "\\\\";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 0xf];
    } else {
      quoted += c;
    }
  }
  if (shortened) quoted += "...";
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
