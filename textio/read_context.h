// Where in the deck a read statement is, and the one-line message of a
// reading error built from it: what was read, where, and what was found.
//   invalid real '1.2.3' at deck line 34 (case 1, point 30 of 60, distance)
//   end of file at deck line 62, reading case 1's isotope numbers (is Npts right?)
// The caller sets the context before each statement (a few stores); the
// message is formatted only when a read fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brevon {

// The deck's read statements, in deck order.
enum class DeckGroup : std::uint8_t {
  kCaseCount,
  kTitle,
  kControlValues,
  kInitialPoint,
  kPoint,
  kIsotopes,
};

struct ReadContext {
  DeckGroup group = DeckGroup::kCaseCount;
  int case_number = 0;  // from 1; 0 for the case count
  int point = 0;        // kPoint: the point's number, from 1
  int points = 0;       // kPoint: Npts
};

// At most this many characters of the deck's text are quoted in a message.
inline constexpr std::size_t kQuotedChars = 40;

// The deck's text between apostrophes for a message: at most kQuotedChars
// bytes of it (never a UTF-8 character cut in two) and "..." when cut. A tab
// is shown as \t, a backslash as \\, and every other control character and
// every byte that is no part of a well-formed UTF-8 character as \xHH
// ("1,5\f" is '1,5\x0c', a Latin-1 "\xe9" stays '\xe9'), so the message is
// always UTF-8 text.
std::string quoted_deck_text(std::string_view text);

// How many bytes of the deck's text a message may need to show it: the
// kQuotedChars bytes, the rest of a character that begins among them, and
// one more to tell that it was cut.
inline constexpr std::size_t kQuotedTextBytes = kQuotedChars + 4;

// "at deck line 34", or "on the typed line" when the deck is typed on a
// shared console (its lines are not counted there).
std::string deck_place(int line, bool console);

// "case 1, point 30 of 60, distance": the item a value was read for. `item`
// is the target's index within the statement.
std::string read_item(const ReadContext& context, std::size_t item);

// A distance or a position in bohr for a sentence: six decimals ("1.401083"),
// in exponent form from 1e7 on ("1.000000e+300").
std::string bohr_text(double bohr);

// What the reader knows when a read fails.
struct ReadFailure {
  std::string_view number;  // "F6103"
  std::string_view reason;  // the operating system's reason of F6500
  std::string_view text;    // the value text found (value errors only)
  int line = 0;             // the deck line of the value, or of the record the read needed
  bool console = false;
  std::size_t item = 0;     // index of the target being read
};

// The message after "- " of a reading error:
//   value errors:  "<what> '<text>' at deck line L (<item>)"
//   end of deck:   "end of file at deck line L, reading <group>[ (hint)]"
//   F6500:         "error reading standard input (<reason>) at deck line L, reading <group>"
//   F6407:         "typed line longer than 130 characters, reading <group>"
std::string read_error_message(const ReadContext& context, const ReadFailure& failure);

}  // namespace brevon
