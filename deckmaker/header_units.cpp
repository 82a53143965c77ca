/*
 * Finds the units that header text names for its columns, in three ways: from a strict row of
 * column heads, from an xmgrace axis label, and from prose that mentions units. The parsers cut
 * the text into words that are views into the caller's line, and copy the pieces they return into
 * strings. Spellings are judged in unit_named, which normalises a word and looks it up in the
 * table of the quantity asked for, because "au" is a bohr for a distance and a hartree for an
 * energy. Nothing is kept between calls.
 */
#include "deckmaker/header_units.h"

#include <array>
#include <utility>

#include "deckmaker/number_text.h"

namespace brevon::deck {
namespace {

// A word must be spelled the way normalised leaves it, since unit_named compares it with that
// result byte for byte: an entry "cm^-1" or "Eh" would never match.
struct UnitWord {
  std::string_view word;  // normalised: lower case, no blanks, '^', '*', '.', '_'
  std::string_view unit;  // the name in units.h
};

// "A" alone is an angstrom only in a distance's head or label.
constexpr std::array kDistanceWords = {
    UnitWord{"bohr", "bohr"},         UnitWord{"bohrs", "bohr"},   UnitWord{"a0", "bohr"},
    UnitWord{"au", "bohr"},           UnitWord{"angstrom", "angstrom"}, UnitWord{"angstroms", "angstrom"},
    UnitWord{"angstroem", "angstrom"}, UnitWord{"ang", "angstrom"}, UnitWord{"angs", "angstrom"},
    UnitWord{"a", "angstrom"},        UnitWord{"\xC3\xA5", "angstrom"},  // Å, lower-cased below as å
    UnitWord{"\xE2\x84\xAB", "angstrom"},                                // the angstrom sign
    UnitWord{"\xC3\xA5ngstr\xC3\xB6m", "angstrom"},
};

// Variants that differ only in case, blanks, '^' or dots need no entry of their own: "cm^-1" and
// "CM-1" both arrive as "cm-1", and "kcal mol-1" as "kcalmol-1".
constexpr std::array kEnergyWords = {
    UnitWord{"hartree", "hartree"},   UnitWord{"hartrees", "hartree"},   UnitWord{"eh", "hartree"},
    UnitWord{"au", "hartree"},        UnitWord{"ev", "ev"},               UnitWord{"cm-1", "cm-1"},
    UnitWord{"1/cm", "cm-1"},         UnitWord{"cm\xE2\x81\xBB\xC2\xB9", "cm-1"},  // cm⁻¹
    UnitWord{"kcal/mol", "kcal/mol"}, UnitWord{"kcalmol-1", "kcal/mol"},
    UnitWord{"kj/mol", "kj/mol"},     UnitWord{"kjmol-1", "kj/mol"},
};

// The one-letter "d" serves a unit word such as the one in "mu (D)"; head_of takes a bare "D" for
// a column name.
constexpr std::array kDipoleWords = {
    UnitWord{"debye", "debye"}, UnitWord{"d", "debye"}, UnitWord{"au", "au"}, UnitWord{"ea0", "au"},
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the same buffer, so it lives no longer than the caller's text. Text of
// nothing but blanks comes back empty.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// UTF-8 signs of typeset units and what they read as: middle dots (none),
// the minus sign and superscript minus ('-'), superscript one ('1').
constexpr std::pair<std::string_view, std::string_view> kTypesetSigns[] = {
    {"\xC2\xB7", ""}, {"\xE2\x8B\x85", ""}, {"\xE2\x88\x92", "-"}, {"\xE2\x81\xBB", "-"}, {"\xC2\xB9", "1"}};

// Lower case (ASCII, and Å as å), without the characters writers sprinkle
// into units.
std::string normalised(std::string_view word) {
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    // The '-' and '/' stay, because "cm-1" and "kcal/mol" are looked up with them; "a.u." loses
    // its dots and becomes "au".
    if (c == ' ' || c == '\t' || c == '^' || c == '*' || c == '.' || c == '_') continue;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // The capital Å is the two bytes C3 85, which the ASCII step above leaves alone, so the pair
    // is lowered here and the extra ++i skips its second byte.
    if (c == '\xC3' && i + 1 < word.size() && word[i + 1] == '\x85') {
      out += "\xC3\xA5";
      ++i;
      continue;
    }
    // Typeset units: "kJ\u00B7mol\u207B\u00B9", "kcal mol\u22121" read as "kjmol-1", "kcalmol-1".
    bool typeset = false;
    for (const auto& [sign, plain] : kTypesetSigns) {
      // Near the end of the word substr gives fewer bytes than the sign has, so a cut-off sequence
      // compares unequal and nothing is read past the end.
      if (word.substr(i, sign.size()) == sign) {
        out += plain;
        // One less than the sign's length, as the loop's own ++i adds the last byte: a three-byte
        // minus at i = 2 leads on to byte 5.
        i += sign.size() - 1;
        typeset = true;
        break;
      }
    }
    if (!typeset) out += c;
  }
  return out;
}

bool is_name_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

bool is_name(std::string_view text) {
  // Refusing text that begins like a number keeps a row of data from passing as a row of heads.
  if (text.empty() || begins_like_number(text)) return false;
  for (char c : text) {
    if (!is_name_character(c)) return false;
  }
  return true;
}

// One head as the grammar of the header reads it.
std::optional<ColumnHead> head_of(std::string_view text) {
  text = trimmed(text);
  ColumnHead head{std::string(text), {}};
  if (text.empty()) return head;
  // A unit standing as a whole head is tried first, because the slash rule below would split
  // "kcal/mol" into a column "kcal" and a unit "mol". The length test leaves a lone "A" or "D" as
  // a column name; "Å" passes it with its two bytes.
  if (text.size() > 1 && (unit_named(text, Quantity::distance) || unit_named(text, Quantity::energy) ||
                          unit_named(text, Quantity::dipole))) {
    head.unit_word = std::string(text);
    return head;
  }
  const char close = text.back();
  if (close == ')' || close == ']') {
    // The first opening sign counts, and it must be of the same kind as the closing one. In "r
    // (bohr)" it is at 2 of 8 characters, so the name is "r" and the unit is the 8 - 2 - 2 = 4
    // characters after it.
    std::size_t open = text.find(close == ')' ? '(' : '[');
    if (open == std::string_view::npos) return std::nullopt;
    std::string_view name = trimmed(text.substr(0, open));
    // An empty name is let through, so "(bohr)" alone is a head with a unit and no name.
    if (!name.empty() && !is_name(name)) return std::nullopt;
    head.unit_word = std::string(trimmed(text.substr(open + 1, text.size() - open - 2)));
    return head;
  }
  if (std::size_t slash = text.find('/'); slash != std::string_view::npos) {
    // The cut is at the first slash, so "E/kcal/mol" names "kcal/mol". A head such as "/Eh" has no
    // name before the slash, which makes column_heads turn down the whole line.
    if (!is_name(text.substr(0, slash))) return std::nullopt;
    head.unit_word = std::string(text.substr(slash + 1));
    return head;
  }
  if (!is_name(text)) return std::nullopt;
  return head;
}

// The words of a part between separators, a group in parentheses or
// brackets joined to the word before it: "r (bohr)" is one word.
std::vector<std::string_view> words_of(std::string_view part) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < part.size()) {
    while (i < part.size() && is_blank(part[i])) ++i;
    if (i == part.size()) break;
    std::size_t begin = i;
    // A word ends at a blank outside parentheses and brackets: "E(kJ mol-1)".
    int depth = 0;
    while (i < part.size() && (depth > 0 || !is_blank(part[i]))) {
      if (part[i] == '(' || part[i] == '[') ++depth;
      // Without the depth test a stray ')' would bring depth to -1, the next '(' only back to 0,
      // and blanks inside that group would split it. A group that is not closed takes in the rest
      // of the part.
      if ((part[i] == ')' || part[i] == ']') && depth > 0) --depth;
      ++i;
    }
    bool group = part[begin] == '(' || part[begin] == '[';
    if (group && !words.empty()) {
      // The joined word runs from the start of the previous one to the end of the group, blanks
      // included, which works because both are views into the same part.
      const char* start = words.back().data();
      words.back() = std::string_view(start, static_cast<std::size_t>(part.data() + i - start));
    } else {
      words.push_back(part.substr(begin, i - begin));
    }
  }
  return words;
}

}  // namespace

std::optional<Unit> unit_named(std::string_view word, Quantity quantity) {
  // An empty word gives an empty key, which matches no entry, so a head without a unit ends in
  // nullopt.
  const std::string key = normalised(word);
  auto look_up = [&](const auto& words, std::span<const Unit> units) -> std::optional<Unit> {
    for (const UnitWord& entry : words) {
      if (entry.word == key) return find_unit(units, entry.unit);
    }
    return std::nullopt;
  };
  switch (quantity) {
    case Quantity::distance:
      return look_up(kDistanceWords, distance_units());
    case Quantity::energy:
      return look_up(kEnergyWords, energy_units());
    case Quantity::dipole:
      return look_up(kDipoleWords, dipole_units());
  }
  return std::nullopt;
}

std::optional<std::vector<ColumnHead>> column_heads(std::string_view line) {
  std::vector<ColumnHead> heads;
  std::size_t start = 0;
  // With <= a separator at the very end still yields one more, empty part, which ends the loop
  // without adding a head: "R,E," has two heads.
  while (start <= line.size()) {
    std::size_t end = line.find_first_of(",;\t", start);
    std::string_view part = line.substr(start, end == std::string_view::npos ? end : end - start);
    std::vector<std::string_view> words = words_of(part);
    // An empty field before a separator keeps its place as an empty head: "R,,E" has three heads
    // and E stays the third column.
    if (words.empty() && end != std::string_view::npos) heads.push_back({});
    for (std::string_view word : words) {
      std::optional<ColumnHead> head = head_of(word);
      // One word that is no head turns down the whole line, as "0.0471 (cm-1)" does in a line of
      // constants.
      if (!head) return std::nullopt;
      heads.push_back(std::move(*head));
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (heads.empty()) return std::nullopt;
  return heads;
}

std::optional<AxisLabel> axis_label(std::string_view line) {
  line = trimmed(line);
  if (line.empty() || line.front() != '@') return std::nullopt;
  line = trimmed(line.substr(1));
  // The length test comes first so that line[0] and the substr(5) below stay in range. The match
  // is case-sensitive.
  if (line.size() < 5 || (line[0] != 'x' && line[0] != 'y') || line.substr(1, 4) != "axis") return std::nullopt;
  const char axis = line[0];
  line = trimmed(line.substr(5));
  if (line.substr(0, 5) != "label") return std::nullopt;
  line = trimmed(line.substr(5));
  // At least two characters are needed, or a lone quote would serve as both the opening and the
  // closing one.
  if (line.size() < 2 || line.front() != '"' || line.back() != '"') return std::nullopt;
  std::string_view text = line.substr(1, line.size() - 2);
  std::string_view unit;
  std::string_view body = trimmed(text);
  if (!body.empty() && (body.back() == ')' || body.back() == ']')) {
    // The search runs from the end, unlike the one in head_of, so that "Energy (total) (cm-1)"
    // gives "cm-1".
    std::size_t open = body.rfind(body.back() == ')' ? '(' : '[');
    if (open != std::string_view::npos) unit = body.substr(open + 1, body.size() - open - 2);
  } else if (std::size_t slash = body.find('/'); slash != std::string_view::npos) {
    // Everything after the first slash is the unit, so "E/kJ/mol" gives "kJ/mol". This is tried
    // only when the label does not end in a closing sign.
    unit = body.substr(slash + 1);
  }
  return AxisLabel{axis, std::string(text), std::string(trimmed(unit))};
}

namespace {

// The words of a line between blanks, commas, semicolons and colons, a group
// in parentheses or brackets kept whole ("E(kJ mol-1)" is one word).
std::vector<std::string_view> prose_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  // Inside a group these do not split a word, whereas column_heads cuts at a comma even there.
  const auto separator = [](char c) { return is_blank(c) || c == ',' || c == ';' || c == ':'; };
  while (i < line.size()) {
    while (i < line.size() && separator(line[i])) ++i;
    if (i == line.size()) break;
    const std::size_t begin = i;
    int depth = 0;
    while (i < line.size() && (depth > 0 || !separator(line[i]))) {
      if (line[i] == '(' || line[i] == '[') ++depth;
      if ((line[i] == ')' || line[i] == ']') && depth > 0) --depth;
      ++i;
    }
    const std::string_view word = line.substr(begin, i - begin);
    // "length (bohr)": a group after blanks belongs to the word before it.
    if ((word.front() == '(' || word.front() == '[') && !words.empty()) {
      // The joined view keeps what stands between the two, here also a comma: "length, (bohr)" is
      // one word.
      const char* start = words.back().data();
      words.back() = std::string_view(start, static_cast<std::size_t>(line.data() + i - start));
    } else {
      words.push_back(word);
    }
  }
  return words;
}

// Dipole words are left out, so a bare "debye" in prose is no mention. Nor is a lone "A", which is
// an ordinary word there.
bool is_unit(std::string_view word) {
  return word.size() > 1 && (unit_named(word, Quantity::distance) || unit_named(word, Quantity::energy));
}

// "mol-1", "mol^-1", "mol⁻¹": the second word of "kcal mol-1".
bool per_mole(std::string_view word) { return word.substr(0, 3) == "mol"; }

}  // namespace

bool looks_like_unit(std::string_view word) {
  // The limit counts bytes, blanks included: "kcal mol-1" has 10 and just passes.
  if (word.size() < 2 || word.size() > 10) return false;
  bool letter = false;
  for (const char c : word) {
    const bool is_letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    letter = letter || is_letter;
    if (!is_letter && !(c >= '0' && c <= '9') && c != '-' && c != '^' && c != '/' && c != '.' && c != '*' &&
        c != ' ') {
      return false;
    }
  }
  // Digits and signs alone, as in "10-12", are no unit.
  return letter;
}

std::vector<UnitMention> unit_mentions(std::string_view line) {
  const std::vector<std::string_view> words = prose_words(line);
  std::vector<UnitMention> mentions;
  // A line with numbers states values ("De 0.0471 (cm-1), re 0.74144 angstrom"), not its columns' units.
  for (const std::string_view word : words) {
    if (begins_like_number(word)) return {};
  }
  // The order of the tests matters: a whole unit is tried before the slash, or "kcal/mol" would be
  // cut down to "mol". A branch that uses further words moves k past them, so that they are not
  // examined again.
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string_view word = words[k];
    const std::string_view next = k + 1 < words.size() ? words[k + 1] : std::string_view();
    const std::size_t open = word.find_first_of("([");
    if (open != std::string_view::npos && (word.back() == ')' || word.back() == ']')) {
      mentions.push_back({std::string(word), std::string(trimmed(word.substr(open + 1, word.size() - open - 2))), true});
    } else if (is_unit(word)) {
      mentions.push_back({std::string(word), std::string(word), false});
    } else if (!next.empty() && per_mole(next) && is_unit(std::string(word) + " " + std::string(next))) {
      // Normalising drops the blank, so the pair is looked up as "kcalmol-1"; "kcal" alone is in
      // neither table that is_unit asks, hence the look at the next word.
      mentions.push_back({std::string(word) + " " + std::string(next), std::string(word) + " " + std::string(next), false});
      ++k;
    } else if (word == "/" && !next.empty()) {
      const bool joined = k + 2 < words.size() && per_mole(words[k + 2]);
      std::string unit = std::string(next) + (joined ? " " + std::string(words[k + 2]) : "");
      mentions.push_back({(k > 0 ? std::string(words[k - 1]) + " " : std::string()) + "/ " + unit, unit, true});
      // "E / kcal mol-1" is four words with '/' at k = 1: the unit takes words 2 and 3, k becomes
      // 3, and the loop's ++k ends the line.
      k += joined ? 2 : 1;
    } else if (const std::size_t slash = word.find('/'); slash != std::string_view::npos && slash + 1 < word.size()) {
      // "Energy/kcal mol-1" gives "kcal" here and takes "mol-1" from the next word. A word that
      // ends at its first slash has nothing after it and is no mention.
      std::string unit(word.substr(slash + 1));
      std::string text(word);
      if (!next.empty() && per_mole(next)) {
        unit += " " + std::string(next);
        text += " " + std::string(next);
        ++k;
      }
      mentions.push_back({text, unit, true});
    }
  }
  return mentions;
}

}  // namespace brevon::deck
