#include "textio/reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "textio/run_error.h"
#include "textio/test_support.h"
#include "textio/traps.h"

namespace brevon {
namespace {

using test_support::raised_by;

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

// What a target holds before the statement; a target that shows it afterwards
// kept its value.
constexpr std::int32_t kKept = -77;
constexpr double kKeptReal = -77.25;

// What the next title read yields when the deck has no record left.
constexpr std::string_view kEnd = "<end of deck>";

// Delivers a deck in pieces, one piece per read_some call (a piece larger
// than the capacity asked for goes out over several calls), then the end of
// the input. Like a terminal whose user has typed only so many lines, it may
// hold back all pieces from a given one on: a read that would need them is a
// test failure, since on a real terminal it would wait for the user.
class ScriptedSource final : public ByteSource {
 public:
  explicit ScriptedSource(std::vector<std::string> pieces, std::function<void()> on_read = nullptr)
      : pieces_(std::move(pieces)), on_read_(std::move(on_read)) {}

  std::size_t read_some(char* buffer, std::size_t capacity) override {
    ++calls_;
    if (on_read_) on_read_();
    if (next_ == pieces_.size()) return 0;
    if (next_ >= available_) {
      ADD_FAILURE() << "read of piece " << next_ << " while only " << available_ << " are available";
      return 0;
    }
    const std::string& piece = pieces_[next_];
    const std::size_t count = std::min(capacity, piece.size() - offset_);
    std::memcpy(buffer, piece.data() + offset_, count);
    offset_ += count;
    if (offset_ == piece.size()) {
      ++next_;
      offset_ = 0;
    }
    return count;
  }

  void make_available(std::size_t pieces) { available_ = pieces; }
  int calls() const { return calls_; }

 private:
  std::vector<std::string> pieces_;
  std::function<void()> on_read_;
  std::size_t next_ = 0;
  std::size_t offset_ = 0;
  std::size_t available_ = std::numeric_limits<std::size_t>::max();
  int calls_ = 0;
};

// The ways a deck may arrive: all at once, one line per read (a pipe fed line
// by line, or a console), or one byte per read.
enum class Delivery { kWhole, kLines, kBytes, kConsoleLines };

const char* delivery_name(Delivery delivery) {
  switch (delivery) {
    case Delivery::kWhole: return "whole";
    case Delivery::kLines: return "lines";
    case Delivery::kBytes: return "bytes";
    case Delivery::kConsoleLines: return "console lines";
  }
  return "?";
}

std::vector<std::string> split_lines(std::string_view deck) {
  std::vector<std::string> lines;
  while (!deck.empty()) {
    const std::size_t end = std::min(deck.find('\n'), deck.size() - 1) + 1;
    lines.emplace_back(deck.substr(0, end));
    deck.remove_prefix(end);
  }
  return lines;
}

std::vector<std::string> pieces_of(std::string_view deck, Delivery delivery) {
  switch (delivery) {
    case Delivery::kWhole: return {std::string(deck)};
    case Delivery::kBytes: {
      std::vector<std::string> bytes;
      for (const char c : deck) bytes.emplace_back(1, c);
      return bytes;
    }
    case Delivery::kLines:
    case Delivery::kConsoleLines: return split_lines(deck);
  }
  return {};
}

// A console changes what a deck means when a line is too long or ends in
// Ctrl-Z; such decks are checked as redirected input only.
bool fits_console(std::string_view deck) {
  for (std::string line : split_lines(deck)) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 130 || (!line.empty() && line.back() == '\x1a')) return false;
  }
  return true;
}

std::vector<Delivery> deliveries_for(std::string_view deck) {
  std::vector<Delivery> all = {Delivery::kWhole, Delivery::kLines, Delivery::kBytes};
  if (fits_console(deck)) all.push_back(Delivery::kConsoleLines);
  return all;
}

// Shows control characters, so a failure message tells decks apart.
std::string visible(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\r') shown += "\\r";
    else if (c == '\n') shown += "\\n";
    else if (c == '\t') shown += "\\t";
    else if (c == '\x1a') shown += "^Z";
    else if (c == '\f') shown += "\\f";
    else shown += c;
  }
  return shown.size() > 80 ? shown.substr(0, 60) + "...(" + std::to_string(text.size()) + " bytes)" : shown;
}

std::string trimmed(const Title& title) {
  std::string text(title.begin(), title.end());
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The record at the read position, read as a title: shows how much of the
// deck the statements before consumed.
std::string next_record(Reader& reader) {
  Title title;
  const RunError error = raised_by([&] { reader.read_title(title); });
  if (error.number == "none") return trimmed(title);
  return error.number == "F6501" ? std::string(kEnd) : "<" + error.number + ">";
}

std::vector<std::int32_t> read_integers(Reader& reader, std::size_t count) {
  std::vector<std::int32_t> values(count, kKept);
  std::vector<FreeformTarget> targets;
  for (auto& value : values) targets.emplace_back(&value);
  reader.read_freeform(targets);
  return values;
}

std::vector<double> read_reals(Reader& reader, std::size_t count) {
  std::vector<double> values(count, kKeptReal);
  std::vector<FreeformTarget> targets;
  for (auto& value : values) targets.emplace_back(&value);
  reader.read_freeform(targets);
  return values;
}

// One statement whose targets are given as a kind string ("iid": two
// integers, one double); returns the error number, or "none".
std::string statement_error(Reader& reader, std::string_view kinds) {
  std::vector<std::int32_t> integers(kinds.size(), kKept);
  std::vector<double> reals(kinds.size(), kKeptReal);
  std::vector<FreeformTarget> targets;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] == 'i') targets.emplace_back(&integers[i]);
    else targets.emplace_back(&reals[i]);
  }
  return raised_by([&] { reader.read_freeform(targets); }).number;
}

// ---------------------------------------------------------------------------
// Free-form integers

struct IntegerCase {
  std::string deck;
  std::vector<std::int32_t> expected;  // one per target; kKept: unchanged
  std::string_view next = kEnd;        // the record the next statement starts on
};

const std::string k519Zeros7 = std::string(518, '0') + "7";  // 519 characters

const IntegerCase kIntegerCases[] = {
    // Values, separators and what is left of the last record.
    {"3\n", {3}},
    {"  3 , 7 extra\n5\n", {3}, "5"},
    {"10 6 0 0\n", {10, 6, 0, 0}},
    {"10, 6\n0 0\nnext\n", {10, 6, 0, 0}, "next"},
    {"10 6 0 0 99\nnext\n", {10, 6, 0, 0}, "next"},
    {"10 6\n\n   \n0 0\nnext\n", {10, 6, 0, 0}, "next"},
    {"1\n2\n3\n4\n", {1, 2, 3, 4}},
    {"1\t2\n", {1, 2}},
    {"1 , 2\n", {1, 2}},
    {"1,\n2\n", {1, 2}},
    {"1\n,2\n", {1, 2}},
    {"1 2 3", {1}},
    // Null values keep the target's value.
    {"10,,0,1\n", {10, kKept, 0, 1}},
    {",6 0 0\n", {kKept, 6, 0, 0}},
    {"1 ,, 2\n", {1, kKept, 2}},
    {"1, ,2\n", {1, kKept, 2}},
    {"1,\n,2\n", {1, kKept, 2}},
    {",,,\n", {kKept, kKept, kKept}},
    {"   ,5\n", {kKept, 5}},
    {"\n  \n,5\n", {kKept, 5}},
    // The slash: this target's text, then every later target keeps its value.
    {"10 6 /\n", {10, 6, kKept, kKept}},
    {"/\nnext\n", {kKept, kKept}, "next"},
    {"5/\nnext\n", {5, kKept}, "next"},
    {"5 / 6\nnext\n", {5, kKept}, "next"},
    {"5,/\n", {5, kKept, kKept}},
    {"1 /\n2\n", {1, kKept}, "2"},
    // Repeat counts.
    {"10 6 2*0\n", {10, 6, 0, 0}},
    {"3*5\n", {5, 5, 5}},
    {"2*3 4\n", {3, 3, 4}},
    {"3*7/\n", {7, 7, 7, kKept, kKept}},
    {"2* \n", {kKept, kKept}},
    {"2* 3\n", {kKept, kKept, 3}},
    {"2*,3\n", {kKept, kKept, 3}},
    {"2*/\n", {kKept, kKept, kKept}},
    {"16#2*9\n", {9, 9}},
    {"3*4 9\n8\n", {4, 4}, "8"},                   // repetitions left over are dropped
    {"2147483647*5\nnext\n", {5, 5}, "next"},
    // "2*" ending a record ends its null value there: the next record is not lost.
    {"2*\n7\n", {kKept, kKept}, "7"},
    {"2*\n7\n", {kKept, kKept, 7}},
    {"2*\r\n7\r\n", {kKept, kKept}, "7"},
    // After "1*" nothing is pending: a blank or record end is skipped as usual.
    {"1*5\n", {5}},
    {"1* 5\n", {5}},
    {"1*\n5\nnext\n", {5}, "next"},
    {"1*,5\n", {kKept, 5}},
    // The integer rule.
    {"+5 -5 007\n", {5, -5, 7}},
    {"2147483647 -2147483647 -2147483648\n", {kIntMax, -kIntMax, kIntMin}},
    {"+ -\n", {0, 0}},
    {"7\x1a \n", {7}},  // Ctrl-Z ends the digits
    {"-7\x1a" "9\n", {-7}},
    {"12\x1a#5\n", {12}},
    {k519Zeros7 + "\n", {7}},
    {"2*" + k519Zeros7 + "\n", {7, 7}},
    // Radix forms.
    {"16#1F #1F\n", {31, 31}},
    {"2#1010 8#777 36#zz 36#ZZ 3#12\n", {10, 511, 1295, 1295, 5}},
    {"0#ff 00#10 +#a 16#\n", {255, 16, 10, 0}},
    {"16#FFFFFFFF 16#7FFFFFFF 16#80000000\n", {-1, kIntMax, kIntMin}},
    {"-16#1 -16#FFFFFFFF -#80000000\n", {-1, 1, kIntMin}},
    {"10#2147483647 -10#2147483647\n", {kIntMax, -kIntMax}},
    {"2#" + std::string(32, '1') + "\n", {-1}},
    // Record ends: CR LF, lone LF, data cut at a CR, no final LF.
    {"10\r\n6\r\nnext\r\n", {10, 6}, "next"},
    {"10\rjunk\n6\n", {10, 6}},
    {"10 6\r 7\n8\n", {10, 6, 8}},
    {"10\r\r\n6\n", {10, 6}},
    {"\r\n\r\n5\r\n", {5}},
    {"10 6", {10, 6}},
    {"10 6\r", {10, 6}},
    {"10 6 \r\nnext", {10, 6}, "next"},
};

TEST(ReaderIntegers, TableOfDecksInEveryDelivery) {
  for (const IntegerCase& c : kIntegerCases) {
    for (const Delivery delivery : deliveries_for(c.deck)) {
      SCOPED_TRACE("deck \"" + visible(c.deck) + "\", " + delivery_name(delivery));
      ScriptedSource source(pieces_of(c.deck, delivery));
      Reader reader(source, delivery == Delivery::kConsoleLines);
      EXPECT_EQ(read_integers(reader, c.expected.size()), c.expected);
      EXPECT_EQ(next_record(reader), c.next);
    }
  }
}

// ---------------------------------------------------------------------------
// Free-form doubles

struct RealCase {
  std::string deck;
  std::vector<double> expected;  // compared bit for bit; kKeptReal: unchanged
  std::string_view next = kEnd;
};

const RealCase kRealCases[] = {
    {"1.8d0 -100.5e0\n", {1.8, -100.5}},
    {"1.8 -1.005+2\n", {1.8, -100.5}},
    {".5 5.\n", {0.5, 5.0}},
    {"2 -100\n", {2.0, -100.0}},
    {"1,5\n", {1.0, 5.0}},
    {"1e3 1+3\n", {1000.0, 1000.0}},
    {"1.5-3 1.5d-3 +1.5D+2 -.5e-1\n", {0.0015, 0.0015, 150.0, -0.05}},
    {"1E0 1e0 1D0 1d0 1.e0 .1E1\n", {1.0, 1.0, 1.0, 1.0, 1.0, 1.0}},
    {"-0 +0.\n", {-0.0, 0.0}},
    {"1.5,,2.5 /\n", {1.5, kKeptReal, 2.5, kKeptReal}},
    {"3*2.5\n", {2.5, 2.5, 2.5}},
    {"1.5\r\n\r\n-2.5\r\nnext\r\n", {1.5, -2.5}, "next"},
    // Correct rounding: 2^53 + 1 is a tie and goes to even; a trace above
    // the tie goes up; 0.1's exact expansion gives 0.1.
    {"9007199254740993\n", {9007199254740992.0}},
    {"9007199254740993.0000000000000000001\n", {9007199254740994.0}},
    {"0.1000000000000000055511151231257827021181583404541015625\n", {0.1}},
    // The ends of the range: the largest double, and a text below the
    // halfway point to 2^1024, which still rounds to it; the smallest normal,
    // the smallest subnormal, and texts that underflow to zero.
    {"1.7976931348623157e308 1.7976931348623158e308\n", {DBL_MAX, DBL_MAX}},
    {"2.2250738585072014e-308 4.9e-324 1e-400 -1d-400 0e99999\n",
     {DBL_MIN, std::numeric_limits<double>::denorm_min(), 0.0, -0.0, 0.0}},
    {std::string(518, '0') + "5\n", {5.0}},
    // Records of plain decimal values, one a target: read in one pass where the whole record
    // is among the fetched bytes, else value by value, the same either way.
    {"2.130000 -112.891022453125\nnext\n", {2.13, -112.891022453125}, "next"},
    {"  2.5\t-3.5   \nnext\n", {2.5, -3.5}, "next"},
    {"2.5 -3.5 7\nnext\n", {2.5, -3.5}, "next"},
    {"2.5 -3.5,\nnext\n", {2.5, -3.5}, "next"},
    {"2.5\n-3.5\nnext\n", {2.5, -3.5}, "next"},
    {"2.5 -3.5\r\nnext\r\n", {2.5, -3.5}, "next"},
    {"2.5 1e3\nnext\n", {2.5, 1000.0}, "next"},
    {"+.5 -7.\n", {0.5, -7.0}},
    {"2.5 -3.5", {2.5, -3.5}},
    {"2.5\n", {2.5}},
};

TEST(ReaderReals, TableOfDecksInEveryDelivery) {
  for (const RealCase& c : kRealCases) {
    for (const Delivery delivery : deliveries_for(c.deck)) {
      SCOPED_TRACE("deck \"" + visible(c.deck) + "\", " + delivery_name(delivery));
      ScriptedSource source(pieces_of(c.deck, delivery));
      Reader reader(source, delivery == Delivery::kConsoleLines);
      const std::vector<double> values = read_reals(reader, c.expected.size());
      for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(values[i]), std::bit_cast<std::uint64_t>(c.expected[i]))
            << "target " << i << ": got " << values[i] << ", expected " << c.expected[i];
      }
      EXPECT_EQ(next_record(reader), c.next);
    }
  }
}

TEST(ReaderMixed, ARepeatedValueIsConvertedAnewForEachTarget) {
  ScriptedSource source({"2*5\n2*5\n2*1.5\n"});
  Reader reader(source, false);
  std::int32_t integer = kKept;
  double real = kKeptReal;
  const FreeformTarget integer_then_real[] = {&integer, &real};
  reader.read_freeform(integer_then_real);
  EXPECT_EQ(integer, 5);
  EXPECT_EQ(real, 5.0);

  integer = kKept;
  real = kKeptReal;
  const FreeformTarget real_then_integer[] = {&real, &integer};
  reader.read_freeform(real_then_integer);
  EXPECT_EQ(real, 5.0);
  EXPECT_EQ(integer, 5);

  // "1.5" is a real but no integer: the second conversion fails.
  EXPECT_EQ(statement_error(reader, "di"), "F6101");
}

// ---------------------------------------------------------------------------
// Reading errors

struct ErrorCase {
  std::string deck;
  std::string_view kinds;  // the statement's targets: 'i' integer, 'd' double
  std::string_view number;
};

const ErrorCase kErrorCases[] = {
    // The deck ends where a record is needed.
    {"", "i", "F6501"},
    {"\n", "i", "F6501"},
    {"   \n\n  ", "i", "F6501"},
    {"10 6\n", "iiii", "F6501"},
    {"10 6", "iiii", "F6501"},
    {"1*\n", "i", "F6501"},
    {"1.8\n", "dd", "F6501"},
    // Integer text with a character the integer rule does not allow.
    {"3.0\n", "i", "F6101"},
    {"1E3\n", "i", "F6101"},
    {"12a\n", "i", "F6101"},
    {"0x10\n", "i", "F6101"},
    {"1- \n", "i", "F6101"},
    {"--1\n", "i", "F6101"},
    {"1\f\n", "i", "F6101"},
    {"5'\n", "i", "F6101"},
    {"16#1G\n", "i", "F6101"},
    {"3#3\n", "i", "F6101"},
    {"16#-1\n", "i", "F6101"},
    {"1.0*5\n", "i", "F6101"},
    {"a*5\n", "i", "F6101"},
    {"1 2 3.0\n", "iii", "F6101"},
    {std::string(519, '0') + "7\n", "i", "F6101"},  // 520 characters
    {"2*" + std::string(519, '0') + "7\n", "i", "F6101"},
    // Integer beyond 32 bits.
    {"2147483648\n", "i", "F6100"},
    {"+2147483648\n", "i", "F6100"},
    {"-2147483649\n", "i", "F6100"},
    {"-02147483648\n", "i", "F6100"},
    {"4294967295\n", "i", "F6100"},
    {"10#2147483648\n", "i", "F6100"},
    {"16#100000000\n", "i", "F6100"},
    {"2#1" + std::string(32, '0') + "\n", "i", "F6100"},
    {"99999999999#1\n", "i", "F6100"},
    {"2147483648*5\n", "i", "F6100"},
    // Radix marks.
    {"16#1#2\n", "i", "F6302"},
    {"##\n", "i", "F6302"},
    {"37#1\n", "i", "F6303"},
    {"1#1\n", "i", "F6303"},
    {"-100#1\n", "i", "F6303"},
    // Real text that is not entirely a number.
    {"1.5E\n", "d", "F6103"},
    {"1.5.2\n", "d", "F6103"},
    {"-\n", "d", "F6103"},
    {".\n", "d", "F6103"},
    {"1.5E+\n", "d", "F6103"},
    {"+-1\n", "d", "F6103"},
    {"1e3x\n", "d", "F6103"},
    {"e5\n", "d", "F6103"},
    {"1d\n", "d", "F6103"},
    {"1+\n", "d", "F6103"},
    {"1e+-3\n", "d", "F6103"},
    {"inf\n", "d", "F6103"},
    {"nan\n", "d", "F6103"},
    {"0x10\n", "d", "F6103"},
    {"1\x1a\n", "d", "F6103"},
    {"1,5e\n", "dd", "F6103"},
    {std::string(519, '0') + "5\n", "d", "F6103"},  // 520 characters
    // Real beyond the double range.
    {"1e309\n", "d", "F6102"},
    {"-1e400\n", "d", "F6102"},
    {"1.7976931348623159e308\n", "d", "F6102"},
    {"1d99999999999999999999\n", "d", "F6102"},
    // Repeat counts.
    {"0*5\n", "i", "F6502"},
    {"*5\n", "i", "F6502"},
    {"-1*5\n", "i", "F6502"},
    {"+*5\n", "i", "F6502"},
    {"-2147483648*1\n", "i", "F6502"},
    {"0*5\n", "d", "F6502"},
    {"2*3*4\n", "i", "F6503"},
    {"1*3*4\n", "i", "F6503"},
    {"2*0*5\n", "i", "F6503"},
    {"2*-1*5\n", "i", "F6503"},
    {"1**\n", "i", "F6503"},
    {"2*3*4\n", "d", "F6503"},
    // Strings and parenthesised pairs.
    {"'abc'\n", "i", "F6504"},
    {"\"x\"\n", "d", "F6504"},
    {"(1,2)\n", "d", "F6504"},
    {"2*'a'\n", "i", "F6504"},
    {"5,'a'\n", "ii", "F6504"},
};

TEST(ReaderErrors, TableOfDecksInEveryDelivery) {
  for (const ErrorCase& c : kErrorCases) {
    for (const Delivery delivery : deliveries_for(c.deck)) {
      SCOPED_TRACE("deck \"" + visible(c.deck) + "\", targets " + std::string(c.kinds) + ", " +
                   delivery_name(delivery));
      ScriptedSource source(pieces_of(c.deck, delivery));
      Reader reader(source, delivery == Delivery::kConsoleLines);
      EXPECT_EQ(statement_error(reader, c.kinds), c.number);
    }
  }
}

TEST(ReaderErrors, CarryTheReadContextAndTheCatalogueText) {
  ScriptedSource source({"3.0\n"});
  Reader reader(source, false);
  std::int32_t value = kKept;
  const FreeformTarget target[] = {&value};
  const RunError error = raised_by([&] { reader.read_freeform(target); });
  EXPECT_EQ(error.number, "F6101");
  EXPECT_EQ(error.context, ": READ(CON)");
  EXPECT_EQ(error.message.rfind(std::string(error_text("F6101")) + " ", 0), 0u) << error.message;
  EXPECT_EQ(value, kKept);
}

TEST(ReaderErrors, AFailingSourceEndsTheReadWithItsOwnError) {
  class FailingSource final : public ByteSource {
   public:
    std::size_t read_some(char*, std::size_t) override {
      throw make_error("F6500", kReadConsole, "Input/output error");
    }
  } source;
  Reader reader(source, false);
  std::int32_t value = kKept;
  const FreeformTarget target[] = {&value};
  const RunError error = raised_by([&] { reader.read_freeform(target); });
  EXPECT_EQ(error.number, "F6500");
  EXPECT_EQ(error.message, "error reading standard input (Input/output error) at deck line 1, reading the case count");
}

// ---------------------------------------------------------------------------
// Messages of reading errors: what was read, where, what was found

const ReadContext kCaseCount{DeckGroup::kCaseCount};
const ReadContext kControls{DeckGroup::kControlValues, 2};
const ReadContext kShift{DeckGroup::kInitialPoint, 3};
const ReadContext kPoint30{DeckGroup::kPoint, 1, 30, 60};
const ReadContext kIsotopes{DeckGroup::kIsotopes, 1};

struct MessageCase {
  std::string deck;
  std::string_view kinds;
  ReadContext context;
  std::string message;
};

const MessageCase kMessageCases[] = {
    // The item, and the line of the value: blank records before it count.
    {"1.4 1.2.3\n", "dd", kPoint30, "invalid real '1.2.3' at deck line 1 (case 1, point 30 of 60, energy)"},
    {"\n\r\n  \n1.2.3 0\n", "dd", kPoint30, "invalid real '1.2.3' at deck line 4 (case 1, point 30 of 60, distance)"},
    // A value ended by its record end is on that record, not the next.
    {"1.4\n1.2.3\n", "dd", kPoint30, "invalid real '1.2.3' at deck line 2 (case 1, point 30 of 60, energy)"},
    {"1.4\n1.2.3", "dd", kPoint30, "invalid real '1.2.3' at deck line 2 (case 1, point 30 of 60, energy)"},
    {"1.4\r\n\r\n1.2.3\r\n", "dd", kPoint30, "invalid real '1.2.3' at deck line 3 (case 1, point 30 of 60, energy)"},
    {"1.4.\n", "d", kShift, "invalid real '1.4.' at deck line 1 (case 3, initial expansion point)"},
    {"1e999\n", "d", kShift, "real overflow '1e999' at deck line 1 (case 3, initial expansion point)"},
    {"5 2 0 0.\n", "iiii", kControls, "invalid integer '0.' at deck line 1 (case 2, control values, Npert)"},
    {"5 2147483648\n", "iiii", kControls, "integer overflow '2147483648' at deck line 1 (case 2, control values, Norder)"},
    {"16#1#2\n", "i", kCaseCount, "second radix mark in an integer '16#1#2' at deck line 1 (case count)"},
    {"37#1\n", "i", kCaseCount, "radix outside 2 to 36 '37#1' at deck line 1 (case count)"},
    {"12 1x\n", "ii", kIsotopes, "invalid integer '1x' at deck line 1 (case 1, isotope numbers, second)"},
    // A repeated value is at fault for the target it is converted for.
    {"2*1.5\n", "ii", kControls, "invalid integer '1.5' at deck line 1 (case 2, control values, Npts)"},
    {"7 2*1.5\n", "iii", kControls, "invalid integer '1.5' at deck line 1 (case 2, control values, Norder)"},
    // Repeat counts are shown with their asterisk.
    {"0*5\n", "i", kCaseCount, "repeat count not positive '0*' at deck line 1 (case count)"},
    {"*5\n", "i", kCaseCount, "repeat count not positive '*' at deck line 1 (case count)"},
    {"1.5*2\n", "i", kCaseCount, "invalid integer '1.5*' at deck line 1 (case count)"},
    {"2*3*4\n", "i", kCaseCount, "second repeat count in one value '3*' at deck line 1 (case count)"},
    // A string or a pair: the rest of its record.
    {"5 (1.0, 2.0) 7\r\nnext\n", "ii", kControls,
     "text or parenthesised value for a numeric item '(1.0, 2.0) 7' at deck line 1 (case 2, control values, Norder)"},
    // Long text is cut after 40 characters; control characters are escaped.
    {std::string(520, '1') + "\n", "d", kShift,
     "invalid real '" + std::string(40, '1') + "...' at deck line 1 (case 3, initial expansion point)"},
    {std::string(41, '1') + "x\n", "d", kShift,
     "invalid real '" + std::string(40, '1') + "...' at deck line 1 (case 3, initial expansion point)"},
    {std::string(39, '1') + "x\n", "d", kShift,
     "invalid real '" + std::string(39, '1') + "x' at deck line 1 (case 3, initial expansion point)"},
    {"1\f5\x1a\x7f\\\n", "d", kShift, "invalid real '1\\x0c5\\x1a\\x7f\\\\' at deck line 1 (case 3, initial expansion point)"},
    // UTF-8 characters stay whole, or go whole; bytes of none are escaped,
    // so the message is always UTF-8.
    {std::string(39, 'a') + "\xc3\xa9z\n", "d", kShift,
     "invalid real '" + std::string(39, 'a') + "...' at deck line 1 (case 3, initial expansion point)"},
    {std::string(38, 'a') + "\xc3\xa9z\n", "d", kShift,
     "invalid real '" + std::string(38, 'a') + "\xc3\xa9...' at deck line 1 (case 3, initial expansion point)"},
    {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\n", "d", kShift,
     "invalid real '\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80' at deck line 1 (case 3, initial expansion point)"},
    {"1\xe9\xc3(\xc0\xaf\xed\xa0\x80\xc2\x85\n", "d", kShift,
     "invalid real '1\\xe9\\xc3(\\xc0\\xaf\\xed\\xa0\\x80\\xc2\\x85' at deck line 1 (case 3, initial expansion point)"},
    // The end of the deck: the line it needed, and what it was reading.
    {"", "i", kCaseCount, "end of file at deck line 1, reading the case count"},
    {"3\n\n", "ii", kCaseCount, "end of file at deck line 3, reading the case count"},
    {"10 6\r\n", "iiii", kControls, "end of file at deck line 2, reading case 2's control values, Nexpnd"},
    {"1.4", "dd", kPoint30, "end of file at deck line 2, reading case 1's point 30 of 60, energy"},
    {"\n\n", "dd", kPoint30, "end of file at deck line 3, reading case 1's point 30 of 60 (is Npts right?)"},
    {"", "ii", kIsotopes, "end of file at deck line 1, reading case 1's isotope numbers (is Npts right?)"},
    {"x\r", "d", kShift, "invalid real 'x' at deck line 1 (case 3, initial expansion point)"},
};

TEST(ReaderMessages, SayWhatWasFoundWhereAndForWhichItem) {
  for (const MessageCase& c : kMessageCases) {
    for (const Delivery delivery : {Delivery::kWhole, Delivery::kBytes}) {
      SCOPED_TRACE("deck \"" + visible(c.deck) + "\", " + delivery_name(delivery));
      ScriptedSource source(pieces_of(c.deck, delivery));
      Reader reader(source, false);
      reader.set_context(c.context);
      std::vector<std::int32_t> integers(c.kinds.size(), kKept);
      std::vector<double> reals(c.kinds.size(), kKeptReal);
      std::vector<FreeformTarget> targets;
      for (std::size_t i = 0; i < c.kinds.size(); ++i) {
        if (c.kinds[i] == 'i') targets.emplace_back(&integers[i]);
        else targets.emplace_back(&reals[i]);
      }
      const RunError error = raised_by([&] { reader.read_freeform(targets); });
      EXPECT_EQ(error.context, ": READ(CON)");
      EXPECT_EQ(error.message, c.message);
    }
  }
}

TEST(ReaderMessages, CountTheLinesOfEarlierStatements) {
  ScriptedSource source({"1\nTitle\r\n\n5 2 0 0 extra\n1.4\n1.3 -1,17\n1.4 x\n"});
  Reader reader(source, false);
  EXPECT_EQ(read_integers(reader, 1), (std::vector<std::int32_t>{1}));
  Title title;
  reader.read_title(title);
  EXPECT_EQ(read_integers(reader, 4), (std::vector<std::int32_t>{5, 2, 0, 0}));
  EXPECT_EQ(read_reals(reader, 1).size(), 1u);
  reader.set_context({DeckGroup::kPoint, 1, 1, 5});
  read_reals(reader, 2);
  reader.set_point(2);
  const RunError error = raised_by([&] { read_reals(reader, 2); });
  EXPECT_EQ(error.message, "invalid real 'x' at deck line 7 (case 1, point 2 of 5, energy)");
}

// Records read in one pass count as lines like any other, and a digit left
// over after them is kept for its warning.
TEST(ReaderMessages, PlainRecordsCountTheirLinesAndKeepALeftoverDigit) {
  ScriptedSource source({"2\n1.5 2.5\n  3.5\t4.5  \n5.5 6.5 7\n1.4 x\n"});
  Reader reader(source, false);
  EXPECT_EQ(read_integers(reader, 1), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(read_reals(reader, 2), (std::vector<double>{1.5, 2.5}));
  EXPECT_EQ(read_reals(reader, 2), (std::vector<double>{3.5, 4.5}));
  EXPECT_EQ(reader.digit_leftover(), "");
  EXPECT_EQ(read_reals(reader, 2), (std::vector<double>{5.5, 6.5}));
  EXPECT_EQ(reader.digit_leftover(), "7");
  EXPECT_EQ(reader.digit_leftover_line(), 4);
  reader.set_context({DeckGroup::kPoint, 1, 1, 5});
  const RunError error = raised_by([&] { read_reals(reader, 2); });
  EXPECT_EQ(error.message, "invalid real 'x' at deck line 5 (case 1, point 1 of 5, energy)");
}

// A plain value longer than the value text holds (520 characters of leading
// zeros) is as invalid on a later record, read in one pass, as on the first.
TEST(ReaderErrors, ATooLongValueOnALaterRecordIsInvalid) {
  const std::string long_value = std::string(519, '0') + "5";
  for (const std::string& record : {long_value + " 1\n", "1 " + long_value + "\n", "1 -" + long_value + "\n"}) {
    SCOPED_TRACE(record.substr(0, 12));
    ScriptedSource source({"1.5 2.5\n" + record});
    Reader reader(source, false);
    EXPECT_EQ(read_reals(reader, 2), (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(statement_error(reader, "dd"), "F6103");
  }
}

TEST(ReaderMessages, TheTitleSaysWhichCaseAndSuspectsTheCaseCount) {
  for (const int case_number : {1, 2}) {
    ScriptedSource source({"1\n"});
    Reader reader(source, false);
    read_integers(reader, 1);
    reader.set_context({DeckGroup::kTitle, case_number});
    Title title;
    const RunError error = raised_by([&] { reader.read_title(title); });
    EXPECT_EQ(error.message, "end of file at deck line 2, reading case " + std::to_string(case_number) + "'s title" +
                                 (case_number > 1 ? " (is Ncase right?)" : ""));
  }
}

TEST(ReaderMessages, OnASharedConsoleNameTheTypedLine) {
  ScriptedSource source({"1\n", "1.2.3\n"});
  Reader reader(source, true);
  read_integers(reader, 1);
  reader.set_context(kShift);
  EXPECT_EQ(raised_by([&] { read_reals(reader, 1); }).message,
            "invalid real '1.2.3' on the typed line (case 3, initial expansion point)");
  EXPECT_EQ(raised_by([&] { read_reals(reader, 1); }).message,
            "end of file on the typed line, reading case 3's initial expansion point");
}

// ---------------------------------------------------------------------------
// What a statement leaves over: digits there suggest a decimal comma

struct LeftoverCase {
  std::string deck;
  std::string leftover;  // after a two-real statement
  int line;
};

const LeftoverCase kLeftoverCases[] = {
    {"1.4 0,5\n", "5", 1},
    {"1.4 -1,17\n", "17", 1},
    {"1,40 0,0000193\n", "0,0000193", 1},
    {"1.4 0.5   3 extra\r\n", "3 extra", 1},
    {"1.4\n0,5\n", "5", 2},
    {"\n\n1.4 0,5", "5", 3},
    {"1.4 0," + std::string(50, '9') + "\n", std::string(kQuotedTextBytes, '9'), 1},
    // Nothing, or text that starts otherwise, or after a slash (a comment).
    {"1.4 0.5\n", "", 0},
    {"1.4 0.5 \n", "", 0},
    {"1.4 0.5 comment 3\n", "", 0},
    {"1.4 0.5/ 3\n", "", 0},
    {"1.4 / 3\n", "", 0},
};

TEST(ReaderLeftover, KeepsTheRestOfTheLastRecordWhenItStartsWithADigit) {
  for (const LeftoverCase& c : kLeftoverCases) {
    SCOPED_TRACE("deck \"" + visible(c.deck) + "\"");
    // A deck whose last record has no line end is read alone.
    const bool at_end = c.deck.back() != '\n';
    ScriptedSource source({at_end ? c.deck : c.deck + "7\n"});
    Reader reader(source, false);
    read_reals(reader, 2);
    EXPECT_EQ(std::string(reader.digit_leftover()), c.leftover);
    if (!c.leftover.empty()) {
      EXPECT_EQ(reader.digit_leftover_line(), c.line);
    }
    if (at_end) continue;
    // The rest was discarded all the same, and the next read forgets it.
    EXPECT_EQ(read_integers(reader, 1), (std::vector<std::int32_t>{7}));
    EXPECT_EQ(reader.digit_leftover(), "");
  }
}

// ---------------------------------------------------------------------------
// Title reads

Title title_of(std::string_view text) {
  Title title;
  title.fill(' ');
  text.copy(title.data(), std::min(text.size(), title.size()));
  return title;
}

struct TitleCase {
  std::string deck;
  std::string title;  // up to 80 characters; the rest of the title is blanks
  std::string_view next = kEnd;
};

const std::string kDigits100 = [] {
  std::string digits;
  for (int i = 0; i < 100; ++i) digits += static_cast<char>('0' + i % 10);
  return digits;
}();

const TitleCase kTitleCases[] = {
    {"CO ground state\n", "CO ground state"},
    {kDigits100 + "\nnext\n", kDigits100.substr(0, 80), "next"},
    {kDigits100.substr(0, 80) + "\r\nnext\r\n", kDigits100.substr(0, 80), "next"},
    {kDigits100.substr(0, 81) + "\r\nnext\r\n", kDigits100.substr(0, 80), "next"},
    {"\nnext\n", "", "next"},
    {"\r\nnext\n", "", "next"},
    {"a\tb/c,d 'e' 2*3\n", "a\tb/c,d 'e' 2*3"},
    {"  lead and trail  \r\n", "  lead and trail"},
    {"CO\rxyz\nnext\n", "CO", "next"},
    {"\xe9t\xe9\x1a\n", "\xe9t\xe9\x1a"},
    {"CO", "CO"},
    {"CO\r", "CO"},
};

TEST(ReaderTitle, TableOfDecksInEveryDelivery) {
  for (const TitleCase& c : kTitleCases) {
    for (const Delivery delivery : deliveries_for(c.deck)) {
      SCOPED_TRACE("deck \"" + visible(c.deck) + "\", " + delivery_name(delivery));
      ScriptedSource source(pieces_of(c.deck, delivery));
      Reader reader(source, delivery == Delivery::kConsoleLines);
      Title title;
      title.fill('?');
      reader.read_title(title);
      const Title expected = title_of(c.title);
      EXPECT_EQ(std::string(title.begin(), title.end()), std::string(expected.begin(), expected.end()));
      EXPECT_EQ(next_record(reader), c.next);
    }
  }
}

TEST(ReaderTitle, AtTheEndOfTheDeckIsEndOfFile) {
  for (const std::string_view deck : {"", "3\n", "3"}) {
    SCOPED_TRACE(visible(deck));
    ScriptedSource source({std::string(deck)});
    Reader reader(source, false);
    if (!deck.empty()) {
      EXPECT_EQ(read_integers(reader, 1), std::vector<std::int32_t>{3});
    }
    Title title = title_of("untouched");
    EXPECT_EQ(raised_by([&] { reader.read_title(title); }).number, "F6501");
    EXPECT_EQ(trimmed(title), "untouched");
  }
}

TEST(ReaderTitle, AndFreeFormReadsShareTheReadPosition) {
  ScriptedSource source({"2\nfirst case\n10 6\n0 0\n1.5\nsecond case\n"});
  Reader reader(source, false);
  EXPECT_EQ(read_integers(reader, 1), std::vector<std::int32_t>{2});
  EXPECT_EQ(next_record(reader), "first case");
  EXPECT_EQ(read_integers(reader, 4), (std::vector<std::int32_t>{10, 6, 0, 0}));
  EXPECT_EQ(read_reals(reader, 1), std::vector<double>{1.5});
  EXPECT_EQ(next_record(reader), "second case");
  EXPECT_EQ(next_record(reader), kEnd);
}

// ---------------------------------------------------------------------------
// Reading only what a statement needs

// Each step makes the first `available` lines of the deck readable, as if the
// user had typed them, then runs one statement. Asking the source for a line
// that is not yet available fails the test: on a terminal it would block.
TEST(ReaderDemand, NoReadBeyondTheLastRecordOfAStatement) {
  const std::vector<std::string> lines = {
      "3\n",                // 0: ended by its LF
      "title\n",            // 1
      "10 6\n",             // 2: a statement over two records
      "0 0   \r\n",         // 3: blanks and CR LF after the last value
      kDigits100 + "\n",    // 4: a title longer than 80
      "1.5/ 2.5\n",         // 5: a slash
      "2*\n",               // 6: a repeat prefix ends the record
      "4 2*\n",             // 7
      "\n",                 // 8: empty and blank records before a value
      "   \n",              // 9
      "7\n",                // 10
  };
  for (const bool console : {false, true}) {
    SCOPED_TRACE(console ? "console" : "redirected");
    ScriptedSource source(lines);
    Reader reader(source, console);
    source.make_available(1);
    EXPECT_EQ(read_integers(reader, 1), std::vector<std::int32_t>{3});
    source.make_available(2);
    EXPECT_EQ(next_record(reader), "title");
    source.make_available(4);
    EXPECT_EQ(read_integers(reader, 4), (std::vector<std::int32_t>{10, 6, 0, 0}));
    source.make_available(5);
    EXPECT_EQ(next_record(reader), kDigits100.substr(0, 80));
    source.make_available(6);
    EXPECT_EQ(read_reals(reader, 2), (std::vector<double>{1.5, kKeptReal}));
    source.make_available(7);
    EXPECT_EQ(read_integers(reader, 2), (std::vector<std::int32_t>{kKept, kKept}));
    source.make_available(8);
    EXPECT_EQ(read_integers(reader, 3), (std::vector<std::int32_t>{4, kKept, kKept}));
    source.make_available(11);
    EXPECT_EQ(read_integers(reader, 1), std::vector<std::int32_t>{7});
    EXPECT_EQ(source.calls(), 11);
  }
}

TEST(ReaderDemand, TheEndOfTheInputIsAskedForOnlyOnce) {
  ScriptedSource source({"5"});
  Reader reader(source, false);
  EXPECT_EQ(read_integers(reader, 1), std::vector<std::int32_t>{5});
  EXPECT_EQ(source.calls(), 2);  // the record, then the end that ends it
  EXPECT_EQ(statement_error(reader, "i"), "F6501");
  EXPECT_EQ(statement_error(reader, "i"), "F6501");
  EXPECT_EQ(source.calls(), 2);
}

// ---------------------------------------------------------------------------
// Interactive console

std::string line_of(std::size_t characters) { return std::string(characters - 1, ' ') + "7"; }

struct LineLimitCase {
  std::string deck;
  bool console;
  std::string_view number;  // "none": the value 7 is read
};

const LineLimitCase kLineLimitCases[] = {
    {line_of(130) + "\r\n", true, "none"},
    {line_of(130) + "\n", true, "none"},
    {line_of(130), true, "none"},
    {line_of(131) + "\r\n", true, "F6407"},
    {line_of(131) + "\n", true, "F6407"},
    {line_of(131), true, "F6407"},
    {line_of(200) + "\r\n", true, "F6407"},
    {line_of(131) + "\r\n", false, "none"},
    {line_of(1000) + "\n", false, "none"},
};

TEST(ReaderConsole, TypedLinesHoldAtMost130Characters) {
  for (const LineLimitCase& c : kLineLimitCases) {
    SCOPED_TRACE(std::to_string(c.deck.size()) + " bytes, " + (c.console ? "console" : "redirected"));
    ScriptedSource source(split_lines(c.deck));
    Reader reader(source, c.console);
    std::int32_t value = kKept;
    const FreeformTarget target[] = {&value};
    EXPECT_EQ(raised_by([&] { reader.read_freeform(target); }).number, c.number);
    EXPECT_EQ(value, c.number == "none" ? 7 : kKept);
  }
}

TEST(ReaderConsole, ALongLineFailsWhenItIsFetched) {
  ScriptedSource source({"1\n", line_of(131) + "\n"});
  Reader reader(source, true);
  EXPECT_EQ(read_integers(reader, 1), std::vector<std::int32_t>{1});
  EXPECT_EQ(source.calls(), 1);
  EXPECT_EQ(next_record(reader), "<F6407>");
}

TEST(ReaderConsole, ALineEndingInCtrlZEndsTheDeck) {
  struct {
    std::string_view deck;
    int reads;  // the line after the Ctrl-Z line is never read
  } const cases[] = {
      {"5\n\x1a\r\n6\n", 2},
      {"5\n\x1a\n6\n", 2},
      {"5\nabc\x1a\n6\n", 2},
      {"5\n\x1a", 3},  // a line without LF ends where the input ends
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(visible(c.deck));
    ScriptedSource source(split_lines(c.deck));
    Reader reader(source, true);
    EXPECT_EQ(read_integers(reader, 1), std::vector<std::int32_t>{5});
    EXPECT_EQ(statement_error(reader, "i"), "F6501");
    EXPECT_EQ(next_record(reader), kEnd);
    EXPECT_EQ(source.calls(), c.reads);
  }
  // Within a statement, and for a title.
  ScriptedSource within({"10 6\n", "\x1a\r\n"});
  Reader within_reader(within, true);
  EXPECT_EQ(statement_error(within_reader, "iiii"), "F6501");
  ScriptedSource title({"\x1a\r\n"});
  Reader title_reader(title, true);
  EXPECT_EQ(next_record(title_reader), kEnd);
}

TEST(ReaderConsole, CtrlZBeforeTheLineEndOnlyIsData) {
  ScriptedSource source({"7\x1a \n", "\x1a" "x\n"});
  Reader reader(source, true);
  EXPECT_EQ(read_integers(reader, 1), std::vector<std::int32_t>{7});
  EXPECT_EQ(next_record(reader), "\x1a" "x");
}

TEST(ReaderConsole, ReadingNothingIsTheEnd) {
  ScriptedSource source(std::vector<std::string>{});
  Reader reader(source, true);
  EXPECT_EQ(statement_error(reader, "i"), "F6501");
  EXPECT_EQ(next_record(reader), kEnd);
  EXPECT_EQ(source.calls(), 1);
}

TEST(ReaderConsole, ALineMayArriveInSeveralReadsAndSeveralLinesInOne) {
  ScriptedSource source({"1", "2", "3\r", "\n", "4\n5\n6"});
  Reader reader(source, true);
  EXPECT_EQ(read_integers(reader, 1), std::vector<std::int32_t>{123});
  EXPECT_EQ(read_integers(reader, 1), std::vector<std::int32_t>{4});
  EXPECT_EQ(read_integers(reader, 1), std::vector<std::int32_t>{5});
  EXPECT_EQ(read_integers(reader, 1), std::vector<std::int32_t>{6});
  EXPECT_EQ(statement_error(reader, "i"), "F6501");
}

std::string* g_events = nullptr;
void log_line_close() { *g_events += "close "; }

// The line close runs once at the start of every statement, before the
// statement reads anything, and only on a console.
TEST(ReaderConsole, LineCloseStartsEveryStatement) {
  for (const bool console : {true, false}) {
    SCOPED_TRACE(console ? "console" : "redirected");
    std::string events;
    g_events = &events;
    ScriptedSource source({"3\n", "title\n", "10 6\n", "0 0\n", "1.5\n"}, [&events] { events += "read "; });
    Reader reader(source, console, log_line_close);
    EXPECT_EQ(read_integers(reader, 1), std::vector<std::int32_t>{3});
    EXPECT_EQ(next_record(reader), "title");
    EXPECT_EQ(read_integers(reader, 4), (std::vector<std::int32_t>{10, 6, 0, 0}));
    EXPECT_EQ(read_reals(reader, 1), std::vector<double>{1.5});
    EXPECT_EQ(statement_error(reader, "i"), "F6501");
    EXPECT_EQ(events, console ? "close read close read close read read close read close read "
                              : "read read read read read read ");
    g_events = nullptr;
  }
}

// ---------------------------------------------------------------------------
// The file-descriptor source

TEST(FdSource, ReadsAPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string_view deck = "3\r\n4 5\r\n";
  ASSERT_EQ(write(fds[1], deck.data(), deck.size()), static_cast<ssize_t>(deck.size()));
  close(fds[1]);
  FdSource source(fds[0]);
  Reader reader(source, false);
  EXPECT_EQ(read_integers(reader, 1), std::vector<std::int32_t>{3});
  EXPECT_EQ(read_integers(reader, 2), (std::vector<std::int32_t>{4, 5}));
  EXPECT_EQ(statement_error(reader, "i"), "F6501");
  close(fds[0]);
}

TEST(FdSource, AFailingReadIsF6500WithTheSystemsReason) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  close(fds[1]);
  FdSource source(fds[0]);  // closed: read(2) fails with EBADF
  Reader reader(source, false);
  std::int32_t value = kKept;
  const FreeformTarget target[] = {&value};
  const RunError error = raised_by([&] { reader.read_freeform(target); });
  EXPECT_EQ(error.number, "F6500");
  EXPECT_EQ(error.context, ": READ(CON)");
  EXPECT_EQ(error.message, "error reading standard input (" + std::string(std::strerror(EBADF)) +
                               ") at deck line 1, reading the case count");
}

// ---------------------------------------------------------------------------
// Floating-point traps

#if defined(__GLIBC__)
// Runs with the program's traps enabled, as the run does.
class WithTraps : public ::testing::Test {
 private:
  test_support::TrapsArmed armed_;
};

// The flags that matter are the armed ones: an inexact conversion (0.1)
// raises the inexact flag as every rounded operation of the fit does.
TEST_F(WithTraps, ConvertingExtremeRealsNeitherTrapsNorLeavesArmedFlags) {
  ScriptedSource source({"0.1 1e-400 4.9e-324\n1e999\n"});
  Reader reader(source, false);
  const std::vector<double> values = read_reals(reader, 3);
  const int flags_after_values = std::fetestexcept(FE_ALL_EXCEPT);
  const std::string number = statement_error(reader, "d");
  const int flags_after_overflow = std::fetestexcept(FE_ALL_EXCEPT);
  const int traps = fegetexcept();
  EXPECT_EQ(values, (std::vector<double>{0.1, 0.0, std::numeric_limits<double>::denorm_min()}));
  EXPECT_EQ(flags_after_values & (kArmedTraps | FE_UNDERFLOW), 0);
  EXPECT_EQ(number, "F6102");
  EXPECT_EQ(flags_after_overflow & (kArmedTraps | FE_UNDERFLOW), 0);
  EXPECT_EQ(traps, kArmedTraps);
}

// Reals well inside the double range are converted with the traps armed:
// texts of every shape, up to the edges of that range and with mantissas
// longer than any double needs, read as strtod reads them and raise no armed
// flag.
TEST_F(WithTraps, RealsInsideTheRangeConvertWithTheTrapsArmed) {
  const std::vector<std::string> texts = {
      "1.4", "-0.0542316541873422", "1e300", "-9.999999999999999e299", "1e-300", "1.0000000000000001e-300",
      "123456789012345678901234567890e270", ".000000000000000000000000000001e-270", "1d300", "-2.5-300",
      "4.9406564584124654e-300", "0.1000000000000000055511151231257827021181583404541015625",
      "9007199254740993", "3.141592653589793238462643383279502884197169399375105820974944592307816406286",
      "+7", "0.", "00000", "-0.000e-9999",
      // Around the texts one division converts exactly: up to 19 digits below 2^53, at most
      // 22 after the point.
      "2.130000", "-112.600000000000", "0.1", "-0", "-0.0", "+.5", "9007199254740992", "9007199254740993.",
      "900719925474099.25", "1234567890123456789", "0000000000000000000000000012345", "12345678901234567890",
      "1.234567890123456789", "0.0000000000000000000001", "0.00000000000000000000001",
      "4503599627370497.5", "1.5d-3",
      // Eight digits at a time, where eight remain: runs of every length across the point and
      // leading zeros in whole eights.
      "12345678", "123456789.12345678", "00000000000000001234567.8", ".12345678901234567890",
      "-98765432.1", "1234567.812345678", "9007199254740993.0",
      // Up to eight digits a word: runs of every length from one to eight on either side of
      // the point, and short texts after long ones, whose digits are still in the value's
      // buffer past the short text's end.
      "1.2", "12.34", "123.456", "1234.5678", "12345.67890", "123456.789012", "1234567.8901234",
      "-12345678.12345678", "98765432109876543", "7", "1234567890.123456", "3.5", "12.", "-1",
      "8888888888888888.", ".9", "00000001.00000001"};
  std::string deck;
  std::vector<double> expected;
  for (const std::string& text : texts) {
    deck += text + "\n";
    // strtod spells every exponent after an e.
    std::string c_text = text;
    for (char& c : c_text) c = (c == 'd') ? 'e' : c;
    const auto sign = c_text.find_last_of("+-");
    if (sign != std::string::npos && sign > 0 && c_text[sign - 1] != 'e') c_text.insert(sign, "e");
    const TrapsMasked masked;
    expected.push_back(std::strtod(c_text.c_str(), nullptr));
  }
  ScriptedSource source({deck});
  Reader reader(source, false);
  std::feclearexcept(FE_ALL_EXCEPT);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::vector<double> value = read_reals(reader, 1);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value[0]), std::bit_cast<std::uint64_t>(expected[i])) << texts[i];
  }
  EXPECT_EQ(std::fetestexcept(kArmedTraps | FE_UNDERFLOW), 0);
  EXPECT_EQ(fegetexcept(), kArmedTraps);
}

TEST_F(WithTraps, TrapsMaskedDropsTheFlagsRaisedInsideAndKeepsTheOthers) {
  std::feraiseexcept(FE_INEXACT);
  {
    const TrapsMasked masked;
    volatile double big = DBL_MAX;
    volatile double zero = 0.0;
    volatile double overflowed = big * 2.0;
    volatile double divided = 1.0 / zero;
    volatile double invalid = zero / zero;
    (void)overflowed;
    (void)divided;
    (void)invalid;
  }
  const int flags = std::fetestexcept(FE_ALL_EXCEPT);
  const int traps = fegetexcept();
  EXPECT_EQ(flags, FE_INEXACT);
  EXPECT_EQ(traps, kArmedTraps);
}
#endif

}  // namespace
}  // namespace brevon
