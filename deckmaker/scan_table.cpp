/*
 * Reads the text of a scan into points, together with the units and column heads found above them.
 * read_scan_table goes line by line: each line loses its comment, is split into fields, and counts
 * as header until a chosen column first begins like a number; from then on every line with content
 * must be a point. The last header line is interpreted only when the first point arrives, because
 * the number of fields in that point decides whether it is a row of heads. HeaderUnits collects
 * the units on the way and refuses contradictory ones. Errors are thrown as InputError with the
 * line number.
 */
#include "deckmaker/scan_table.h"

#include <string>

#include "deckmaker/header_units.h"
#include "deckmaker/input_error.h"
#include "deckmaker/number_text.h"

namespace brevon::deck {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Returns a view into the same text, so the result is valid only as long as the text itself.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// The line without its comment; empty for a blank or comment line.
std::string_view content_of(std::string_view line) {
  line = trimmed(line);
  // These three marks count only at the start of the line, after blanks; a '#' cuts the line
  // wherever it stands, so "1.0 2.0 # first" keeps its two numbers.
  if (!line.empty() && (line[0] == '!' || line[0] == '%' || line[0] == '@')) return {};
  if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  return trimmed(line);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Fields at commas and runs of blanks: "1.0, 2.0 3" gives three, "1,,2" gives
// "1", "" and "2". With `separator` ';' the same at semicolons.
std::vector<std::string> fields_at(std::string_view content, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  // Each pass takes the part up to the next separator and splits it at blanks; the last pass, with
  // no separator left, takes the rest.
  while (true) {
    std::size_t comma = content.find(separator, start);
    std::string_view part = content.substr(start, comma == std::string_view::npos ? comma : comma - start);
    bool any = false;
    std::size_t i = 0;
    while (i < part.size()) {
      while (i < part.size() && is_blank(part[i])) ++i;
      std::size_t begin = i;
      while (i < part.size() && !is_blank(part[i])) ++i;
      if (i > begin) {
        fields.emplace_back(part.substr(begin, i - begin));
        any = true;
      }
    }
    // An empty part still yields a field when a separator borders it, so that the columns after it
    // keep their numbers: "1,2," gives three fields, the last one empty. Blank text without a
    // separator gives none.
    bool comma_before_or_after = start > 0 || comma != std::string_view::npos;
    if (!any && comma_before_or_after) fields.emplace_back();
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return fields;
}

// A comma between two digits: "8273,07".
bool has_digit_comma_digit(std::string_view text) {
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == ',' && is_digit(text[i - 1]) && is_digit(text[i + 1])) return true;
  }
  return false;
}

// The fields of a point line: at semicolons, with a comma between digits read
// as a decimal point, when the line holds one; else at commas.
std::vector<std::string> fields_of(std::string_view content) {
  if (content.find(';') == std::string_view::npos) return fields_at(content, ',');
  std::vector<std::string> fields = fields_at(content, ';');
  for (std::string& field : fields) {
    // Changes the first comma alone, and only between digits: "8273,07" becomes "8273.07". A field
    // such as "1,2,3" becomes "1.2,3", which parse_number then refuses.
    std::size_t comma = field.find(',');
    if (comma != std::string::npos && comma > 0 && comma + 1 < field.size() && is_digit(field[comma - 1]) &&
        is_digit(field[comma + 1])) {
      field[comma] = '.';
    }
  }
  return fields;
}

// A suspicion, not a proof: "1,07 8273,07" fits, but so does "1,2", two whole numbers in two
// columns. A point or a semicolon anywhere in the line rules it out.
bool looks_like_decimal_commas(std::string_view content) {
  return content.find('.') == std::string_view::npos && content.find(';') == std::string_view::npos &&
         has_digit_comma_digit(content);
}

// Columns count from 1, so a column of 0 must not be passed; for the dipole, where 0 means no
// column, callers test for that first. A column beyond the line gives an empty view.
std::string_view field_or_empty(const std::vector<std::string>& fields, int column) {
  return static_cast<std::size_t>(column) <= fields.size() ? std::string_view(fields[column - 1]) : std::string_view{};
}

// Separates a line that is too short from a field that is no number. An empty field, as in "1,,2",
// belongs to the second kind. The column must be at least 1 here too.
double number_in(const std::vector<std::string>& fields, int column, const char* what, int line) {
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


// The units the header gives, column by column as they are found.
class HeaderUnits {
 public:
  explicit HeaderUnits(ColumnChoice columns) : columns_(columns) {}

  // An xmgrace axis label: x names column 1, y every other.
  void take_label(const AxisLabel& label, int line) {
    bool x = label.axis == 'x';
    // The comparison reads "is column 1" equals "is the x label". With columns 1,2 the x label
    // goes to the distance and the y label to the energy; with columns 2,3 the y label goes to
    // both and the x label to neither.
    if ((columns_.distance == 1) == x) take(table_distance_, Quantity::distance, label.unit_word, label.text, line);
    if ((columns_.energy == 1) == x) take(table_energy_, Quantity::energy, label.unit_word, label.text, line);
  }

  // A row of column heads, one per column.
  void take_heads(const std::vector<ColumnHead>& heads, int line) {
    // Gives null for a column beyond the row of heads, which then simply contributes no unit.
    auto head = [&](int column) -> const ColumnHead* {
      return static_cast<std::size_t>(column) <= heads.size() ? &heads[column - 1] : nullptr;
    };
    if (const ColumnHead* h = head(columns_.distance)) {
      take(table_distance_, Quantity::distance, h->unit_word, h->text, line);
    }
    if (const ColumnHead* h = head(columns_.energy)) take(table_energy_, Quantity::energy, h->unit_word, h->text, line);
    if (const ColumnHead* h = columns_.dipole > 0 ? head(columns_.dipole) : nullptr) {
      take(table_dipole_, Quantity::dipole, h->unit_word, h->text, line);
    }
  }

  // A line of words that is no row of heads: the units it mentions, in
  // order, for the distance and then the energy (columns in that order).
  void take_mentions(const std::vector<UnitMention>& mentions, int line) {
    // Words in a sentence have no column of their own, so they are assigned by order, distance
    // first. With the energy column in front that order would not hold, and nothing is taken.
    if (columns_.distance > columns_.energy) return;
    bool distance = false, energy = false;
    for (const UnitMention& mention : mentions) {
      const bool as_distance = unit_named(mention.unit_word, Quantity::distance).has_value();
      const bool as_energy = unit_named(mention.unit_word, Quantity::energy).has_value();
      // A word that is a unit of neither quantity is passed over unless it is marked; a marked one
      // goes on to take, which can record it as unread.
      if (!as_distance && !as_energy && !mention.marked) continue;
      // A unit of both ("au"), or of neither, goes to the first column still open.
      const bool to_distance = !distance && (as_distance || !as_energy);
      if (to_distance) {
        take(table_distance_, Quantity::distance, mention.unit_word, mention.text, line);
        distance = true;
      } else if (!energy) {
        take(table_energy_, Quantity::energy, mention.unit_word, mention.text, line);
        energy = true;
      }
    }
  }

  void store(ScanTable& table) const {
    table.distance_unit = table_distance_;
    table.energy_unit = table_energy_;
    table.dipole_unit = table_dipole_;
    table.unread_units = unread_;
  }

 private:
  // All units pass through here, whichever kind of header line they come from, so the check for
  // contradictions covers labels, heads and mentions alike.
  void take(std::optional<HeaderUnit>& slot, Quantity quantity, std::string_view word, std::string_view text,
            int line) {
    if (word.empty()) return;
    std::optional<Unit> unit = unit_named(word, quantity);
    if (!unit) {
      // A word that looks like a unit but is not known is kept with its line instead of being
      // dropped, and the slot stays as it was.
      if (looks_like_unit(word)) unread_.push_back({quantity, line, std::string(text), std::string(word)});
      return;
    }
    // Two header lines may name the same unit. Different ones are refused with both places quoted,
    // for instance an axis label in angstrom and a column head in bohr.
    if (slot && slot->unit.name != unit->name) {
      throw InputError(line, "the header names the " +
                                 std::string(quantity == Quantity::distance ? "distances"
                                             : quantity == Quantity::energy ? "energies"
                                                                            : "dipole moments") +
                                 " in " +
                                 std::string(unit->label) + " (" + quoted_text(text) + "), and in " +
                                 std::string(slot->unit.label) + " on line " + std::to_string(slot->line) + " (" +
                                 quoted_text(slot->text) + ")");
    }
    slot = HeaderUnit{*unit, line, std::string(text)};
  }

  ColumnChoice columns_;
  // A slot stays empty until the header gives a unit for it, which keeps "no unit named" apart
  // from any default.
  std::optional<HeaderUnit> table_distance_, table_energy_, table_dipole_;
  std::vector<ScanTable::UnreadUnit> unread_;
};

// The text of a header or comment line that may hold column heads: without
// its comment mark and a '#' comment after it.
std::string_view head_text(std::string_view line) {
  // The marks must go before the search for '#': in "# R E" that search would otherwise cut at the
  // first character and leave nothing. Repeated marks, as in "## R E", go as well.
  line = trimmed(line);
  while (!line.empty() && (line[0] == '#' || line[0] == '!' || line[0] == '%')) line.remove_prefix(1);
  if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  return trimmed(line);
}

}  // namespace

// Quotes the line and explains how it was read, since the plain error would speak of columns the
// user never meant to write.
std::string decimal_comma_hint(std::string_view line) {
  return quoted_text(line) + " has decimal commas? A comma separates columns ('1,07' is the two columns 1 and 07): " +
         "write decimal points, or semicolons between the columns ('1,07;8273,07')";
}

ScanTable read_scan_table(std::string_view text, ColumnChoice columns) {
  // Drops the UTF-8 byte order mark, which would otherwise stick to the first field and keep a
  // number there from being recognised.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  ScanTable table;
  HeaderUnits header(columns);
  // A view into the caller's text, used only within this call.
  std::string_view last_header_line;  // the last non-blank line before the first point
  int last_header_number = 0;
  int line_number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a line end. npos + 1 would wrap to 0, remove nothing and repeat the
    // line forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    // Lines that end in CR LF keep the CR after the split at LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view content = content_of(line);
    if (content.empty()) {
      // Comment lines matter only before the first point, where one like "# R E" may hold the
      // heads. An '@' line that is no axis label is not remembered, so it cannot displace such a
      // row.
      if (table.points.empty() && !trimmed(line).empty()) {
        if (std::optional<AxisLabel> label = axis_label(line)) {
          header.take_label(*label, line_number);
        } else if (trimmed(line)[0] != '@') {
          last_header_line = line;
          last_header_number = line_number;
        }
      }
      continue;
    }
    std::vector<std::string> fields = fields_of(content);
    // Both fields must fail to look like numbers for a header. A first line "1.0 abc" is therefore
    // taken as a point and refused with its line number, not skipped.
    if (table.points.empty() && !begins_like_number(field_or_empty(fields, columns.distance)) &&
        !begins_like_number(field_or_empty(fields, columns.energy))) {
      last_header_line = line;  // a header line
      last_header_number = line_number;
      continue;
    }
    if (table.points.empty() && last_header_number > 0) {
      // One head per column, or it is a line of words, not of heads.
      auto heads = column_heads(head_text(last_header_line));
      if (heads && heads->size() == fields.size()) {
        header.take_heads(*heads, last_header_number);
        table.column_heads = *heads;
      } else {
        header.take_mentions(unit_mentions(head_text(last_header_line)), last_header_number);
      }
    }
    // Noted, not refused, because such a line can parse without error: "1,07 8273,07" gives the
    // four fields 1, 07, 8273 and 07, so columns 1,2 read distance 1 and energy 7. Only the first
    // such line is kept; 0 means none.
    if (table.decimal_comma_line == 0 && looks_like_decimal_commas(content)) {
      table.decimal_comma_line = line_number;
      table.decimal_comma_text = std::string(content);
    }
    try {
      double distance = number_in(fields, columns.distance, "distance", line_number);
      double energy = number_in(fields, columns.energy, "energy", line_number);
      std::optional<double> dipole;
      // The first point decides for the whole table. If its dipole field is a number, each later
      // point must have one too; if not, the column is ignored throughout, even where numbers
      // follow. This keeps the dipoles present on all points or on none.
      const bool dipole_column =
          columns.dipole > 0 && (table.points.empty() ? parse_number(field_or_empty(fields, columns.dipole)).has_value()
                                                      : table.points.front().dipole.has_value());
      if (dipole_column) dipole = number_in(fields, columns.dipole, "dipole moment", line_number);
      table.points.push_back({distance, energy, line_number, dipole});
    } catch (const InputError&) {
      // Replaces the error about a missing column or a bad number, which would hide the real cause
      // when the commas were meant as decimal points.
      if (looks_like_decimal_commas(content)) throw InputError(line_number, decimal_comma_hint(content));
      throw;
    }
  }
  // Done after the loop, since axis labels and heads can each have added units up to the first
  // point.
  header.store(table);
  return table;
}

// For use without the header's findings: units, heads and the decimal comma note are dropped, but
// contradictory units in the header still throw.
std::vector<ScanPoint> read_scan(std::string_view text, ColumnChoice columns) {
  return read_scan_table(text, columns).points;
}

}  // namespace brevon::deck
