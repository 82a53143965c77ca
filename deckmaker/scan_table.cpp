#include "deckmaker/scan_table.h"

#include <string>

#include "deckmaker/input_error.h"
#include "deckmaker/number_text.h"

namespace brevon::deck {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// The line without its comment; empty for a blank or comment line.
std::string_view content_of(std::string_view line) {
  line = trimmed(line);
  if (!line.empty() && (line[0] == '!' || line[0] == '%' || line[0] == '@')) return {};
  if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  return trimmed(line);
}

// Fields at commas and runs of blanks: "1.0, 2.0 3" gives three, "1,,2" gives
// "1", "" and "2".
std::vector<std::string_view> fields_of(std::string_view content) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = content.find(',', start);
    std::string_view part = content.substr(start, comma == std::string_view::npos ? comma : comma - start);
    bool any = false;
    std::size_t i = 0;
    while (i < part.size()) {
      while (i < part.size() && is_blank(part[i])) ++i;
      std::size_t begin = i;
      while (i < part.size() && !is_blank(part[i])) ++i;
      if (i > begin) {
        fields.push_back(part.substr(begin, i - begin));
        any = true;
      }
    }
    bool comma_before_or_after = start > 0 || comma != std::string_view::npos;
    if (!any && comma_before_or_after) fields.push_back({});
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return fields;
}

std::string_view field_or_empty(const std::vector<std::string_view>& fields, int column) {
  return static_cast<std::size_t>(column) <= fields.size() ? fields[column - 1] : std::string_view{};
}

double number_in(const std::vector<std::string_view>& fields, int column, const char* what, int line) {
  if (static_cast<std::size_t>(column) > fields.size()) {
    throw InputError(line, "the line has " + std::to_string(fields.size()) +
                               (fields.size() == 1 ? " column" : " columns") + "; the " + what +
                               " is taken from column " + std::to_string(column));
  }
  std::string_view text = fields[column - 1];
  if (std::optional<double> value = parse_number(text)) return *value;
  throw InputError(line, std::string("the ") + what + " " + quoted_text(text) + " (column " +
                             std::to_string(column) + ") is not a number");
}

}  // namespace

std::vector<ScanPoint> read_scan(std::string_view text, ColumnChoice columns) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<ScanPoint> points;
  int line_number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view content = content_of(line);
    if (content.empty()) continue;
    std::vector<std::string_view> fields = fields_of(content);
    if (points.empty() && !begins_like_number(field_or_empty(fields, columns.distance)) &&
        !begins_like_number(field_or_empty(fields, columns.energy))) {
      continue;  // a header line
    }
    double distance = number_in(fields, columns.distance, "distance", line_number);
    double energy = number_in(fields, columns.energy, "energy", line_number);
    points.push_back({distance, energy, line_number});
  }
  return points;
}

}  // namespace brevon::deck
