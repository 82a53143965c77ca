// Unit 5, the deck on standard input: the record model, free-form reads of
// integers and doubles, and the title read "(A80)". Reading errors are thrown
// as RunError with the context ": READ(CON)" and a message that says what was
// read (the read context the caller set), where (the deck line) and what was
// found.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <variant>

#include "textio/read_context.h"

namespace brevon {

struct RunError;

// Where the deck's bytes come from, a chunk at a time.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `capacity` bytes into `buffer`; returns how many, 0 at the end
  // of the input. Throws RunError F6500 when the operating system fails.
  virtual std::size_t read_some(char* buffer, std::size_t capacity) = 0;
};

// Hands out bytes held in memory (the deck of a run inside a host program);
// the bytes must outlive the source.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t read_some(char* buffer, std::size_t capacity) override;

 private:
  std::string_view bytes_;
};

// Reads a file descriptor (standard input) with read(2).
class FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  std::size_t read_some(char* buffer, std::size_t capacity) override;

 private:
  int fd_;
};

// A free-form target: a 32-bit integer or a double, filled in place.
using FreeformTarget = std::variant<std::int32_t*, double*>;

using Title = std::array<char, 80>;

class Reader {
 public:
  // The longest value text: a longer value is no valid number for its target.
  static constexpr std::size_t kValueTextChars = 519;

  // `console`: standard input and standard output are both an interactive
  // console. Then the deck comes one typed line per read of the source (at
  // most 130 characters besides the line end, else F6407), a line ending in
  // Ctrl-Z marks the end of the deck, and `line_close` (the report stream's
  // line close) runs at the start of every read statement.
  Reader(ByteSource& source, bool console, std::function<void()> line_close = {});

  // One free-form read statement: fills the targets in order; a null value,
  // and every target after a slash, keeps its value. Consumes whole records.
  void read_freeform(std::span<const FreeformTarget> targets);

  // The title read "(A80)": up to 80 characters of one record, blank-padded.
  void read_title(Title& title);

  // What the next statements read, for the message of a reading error.
  void set_context(const ReadContext& context) { context_ = context; }
  // The point of the next read, within a context of kPoint.
  void set_point(int point) { context_.point = point; }

  // After a free-form read that its targets ended (not a slash or its last
  // record's end): the text left over on its last record, when that text,
  // after blanks, starts with a digit (the usual sign of a decimal comma:
  // "1.4 0,5" reads 1.4 and 0 and leaves "5"); empty otherwise. At most
  // kQuotedTextBytes bytes are kept, as many as a message shows.
  std::string_view digit_leftover() const { return {leftover_.data(), leftover_length_}; }
  // The deck line of that leftover text.
  int digit_leftover_line() const { return leftover_line_; }

  // Whether the deck is typed on a shared console (its lines are not counted).
  bool console() const { return console_; }

 private:
  // What the byte layer hands out when the deck has no byte left, and what
  // the record layer hands the scanners instead of a data byte.
  static constexpr int kNoByte = -1;
  static constexpr int kRecordEnd = -2;  // a record end was consumed
  static constexpr int kNoRecord = -3;   // the deck has no further record

  // The kind of target a value is scanned for; it picks the error number of
  // an overlong value text.
  enum class TargetKind { kInteger, kDouble };
  enum class Separator { kComma, kBlank, kSlash };

  // Byte layer: the unit-5 stream, fetched from the source only on demand.
  int take_byte();
  bool refill();
  bool fetch_chunk();
  bool fetch_console_line();

  // Record layer.
  int next_in_record();
  void skip_to_line_feed();
  void discard_rest_of_record();
  void discard_leftover();

  // Statements.
  bool read_plain_record(std::span<const FreeformTarget> targets);
  void start_statement();
  void scan_value(TargetKind kind);
  void take_repeat_count();
  void append_to_value(TargetKind kind, char c);
  void append_value_run(TargetKind kind);
  [[noreturn]] static void raise_value_too_long(TargetKind kind);
  void store(const FreeformTarget& target) const;

  // The message of a reading error raised while target `item` was read.
  void describe(RunError& error, std::size_t item);
  std::string failing_text(std::string_view number);

  // Bytes fetched from the source: a chunk, or on a console one typed line
  // (possibly followed by bytes that belong to later lines).
  static constexpr std::size_t kChunkBytes = 32768;
  static constexpr std::size_t kConsoleLineBytes = 132;
  static constexpr std::size_t kConsoleLineChars = 130;

  ByteSource& source_;
  bool console_;
  std::function<void()> line_close_;
  std::array<char, kChunkBytes> buffer_{};
  std::size_t pos_ = 0;     // next byte to hand out
  std::size_t limit_ = 0;   // end of the bytes that may be handed out (a console line's end)
  std::size_t filled_ = 0;  // console only: bytes in the buffer, limit_ <= filled_
  bool source_ended_ = false;  // the source returned 0: it is never asked again
  bool deck_ended_ = false;    // no byte follows the ones in the buffer
  bool at_record_start_ = true;
  int lines_done_ = 0;  // records whose end has been consumed

  ReadContext context_;
  std::array<char, kQuotedTextBytes> leftover_{};
  std::size_t leftover_length_ = 0;
  int leftover_line_ = 0;

  // State of the current free-form statement.
  Separator last_separator_ = Separator::kComma;
  std::int32_t pending_repetitions_ = 0;
  // Room for the longest value text and a word past it: its digits are
  // read eight at a time.
  std::array<char, kValueTextChars + 8> value_text_{};
  std::size_t value_length_ = 0;
  bool record_end_taken_ = false;
  bool repeat_prefix_seen_ = false;  // in the value being scanned
  // A repeat count is being taken: the message of its error shows it with
  // its asterisk.
  bool in_repeat_count_ = false;
};

}  // namespace brevon
