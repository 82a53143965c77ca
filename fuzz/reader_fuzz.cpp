// The free-form reader over arbitrary bytes.
//
// Input: byte 0 picks the mode (bit 0: interactive console) and seeds the
// chunk sizes; byte 1 gives the length L (0 to 15) of a script of read
// statements in the next L bytes; the rest is the deck. The script repeats
// until a statement ends with a reading error, or a bound is reached. Each
// script byte is a statement: bits 0-1 zero is the title read, otherwise a
// free-form read of 1 to 8 targets (bits 2-4) whose kinds follow bits 5-7
// and the statement's position.
//
// The deck is read twice: once handed over as a real source hands it (the
// whole rest at a time when redirected, one typed line at a time on a
// console), once in chunks of 1 to 7 bytes. Reading errors (RunError) are
// expected outcomes; both reads must fill every target with the same bits
// and end with the same error and message. Also: every error is a reading
// error of unit 5, F6407 only on a console, its message one line of UTF-8
// that begins with the catalogue's text and says where in the deck, no double
// is infinite or NaN, no title holds CR or LF, every statement on a console
// first closes the report line once.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "textio/run_error.h"
#include "textio/reader.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "reader: %s\n", what.c_str());
  std::abort();
}

// Whether `text` is well-formed UTF-8: each lead byte with the continuation
// bytes it needs, no overlong form, no surrogate, nothing above U+10FFFF.
bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::uint32_t code = lead;
    std::size_t length = 1;
    if (lead >= 0x80) {
      if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
      else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
      else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
      else return false;
      if (i + length > text.size()) return false;
      for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return false;
        code = (code << 6) | (next & 0x3F);
      }
      const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
      if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    }
    i += length;
  }
  return true;
}

// A reading error's message: one line of UTF-8 that begins with the
// catalogue's text and names the deck line (the typed line on a console).
void check_message(const brevon::RunError& error, bool console) {
  const std::string& message = error.message;
  if (message.rfind(std::string(brevon::error_text(error.number)), 0) != 0) fail("message " + message);
  if (message.find_first_of("\r\n") != std::string::npos) fail("message of more than one line");
  if (!is_utf8(message)) fail("message not UTF-8: " + message);
  const bool placed = message.find(console ? " on the typed line" : " at deck line ") != std::string::npos;
  if (error.number != "F6407" && !placed) fail("message without its place: " + message);
}

// Delivers the deck in the portions a real source gives (`chunks` false) or
// in chunks of 1 to 7 bytes drawn from `seed`.
class DeckSource final : public brevon::ByteSource {
 public:
  DeckSource(std::string_view deck, bool console, bool chunks, std::uint32_t seed)
      : deck_(deck), console_(console), chunks_(chunks), state_(seed | 1) {}

  std::size_t read_some(char* buffer, std::size_t capacity) override {
    if (capacity == 0) fail("asked for 0 bytes");
    std::size_t count = deck_.size() - pos_;
    if (chunks_) {
      state_ = state_ * 1103515245u + 12345u;
      count = std::min<std::size_t>(count, 1 + (state_ >> 16) % 7);
    } else if (console_) {
      const std::size_t line_feed = deck_.find('\n', pos_);
      if (line_feed != std::string_view::npos) count = line_feed + 1 - pos_;
    }
    count = std::min(count, capacity);
    std::memcpy(buffer, deck_.data() + pos_, count);
    pos_ += count;
    if (ended_) fail("asked for bytes again after the end of the input");
    if (count == 0) ended_ = true;
    return count;
  }

 private:
  std::string_view deck_;
  bool console_, chunks_;
  std::uint32_t state_;
  std::size_t pos_ = 0;
  bool ended_ = false;
};

int g_line_closes = 0;
void count_line_close() { ++g_line_closes; }

// What one pass over the deck produced: the bits of every target after every
// statement, then the error that ended it.
struct Outcome {
  std::vector<std::uint64_t> values;
  std::string error;
};

constexpr std::string_view kReadingErrors[] = {"F6100", "F6101", "F6102", "F6103", "F6302", "F6303",
                                               "F6407", "F6501", "F6502", "F6503", "F6504"};

Outcome read_deck(std::string_view script, std::string_view deck, bool console, bool chunks,
                  std::uint32_t seed) {
  DeckSource source(deck, console, chunks, seed);
  brevon::Reader reader(source, console, count_line_close);
  Outcome outcome;
  g_line_closes = 0;
  int statements = 0;
  // Every statement takes at least one record or ends the deck's reading.
  const std::size_t bound = deck.size() + 2;
  try {
    for (std::size_t n = 0; n < bound; ++n) {
      const auto code = static_cast<std::uint8_t>(script.empty() ? 1 : script[n % script.size()]);
      ++statements;
      if ((code & 3) == 0) {
        brevon::Title title;
        title.fill('?');
        reader.read_title(title);
        for (char c : title) {
          if (c == '\r' || c == '\n') fail("a title holds CR or LF");
          outcome.values.push_back(static_cast<unsigned char>(c));
        }
        continue;
      }
      const int count = 1 + ((code >> 2) & 7);
      std::int32_t integers[8];
      double doubles[8];
      brevon::FreeformTarget targets[8];
      for (int i = 0; i < count; ++i) {
        integers[i] = 0x5a5a5a5a;
        doubles[i] = -1234.5;
        const bool integer = ((code >> (5 + i % 3)) & 1) != 0;
        targets[i] = integer ? brevon::FreeformTarget(&integers[i]) : brevon::FreeformTarget(&doubles[i]);
      }
      reader.read_freeform(std::span<const brevon::FreeformTarget>(targets, static_cast<std::size_t>(count)));
      for (int i = 0; i < count; ++i) {
        if (std::holds_alternative<double*>(targets[i])) {
          if (!std::isfinite(doubles[i])) fail("a double target holds infinity or NaN");
          outcome.values.push_back(std::bit_cast<std::uint64_t>(doubles[i]));
        } else {
          outcome.values.push_back(static_cast<std::uint32_t>(integers[i]));
        }
      }
    }
    outcome.error = "none";
  } catch (const brevon::RunError& error) {
    if (error.context != brevon::kReadConsole) fail("error context " + error.context);
    bool known = false;
    for (std::string_view number : kReadingErrors) known = known || error.number == number;
    if (!known) fail("error number " + error.number);
    if (error.number == "F6407" && !console) fail("F6407 on redirected input");
    check_message(error, console);
    outcome.error = error.number + ": " + error.message;
  }
  if (console && g_line_closes != statements) fail("line closes and statements differ");
  if (!console && g_line_closes != 0) fail("line close on redirected input");
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool console = (data[0] & 1) != 0;
  const std::size_t script_length = std::min<std::size_t>(data[1] & 15, size - 2);
  const std::string_view script(reinterpret_cast<const char*>(data + 2), script_length);
  const std::string_view deck(reinterpret_cast<const char*>(data + 2 + script_length), size - 2 - script_length);

  const Outcome whole = read_deck(script, deck, console, false, data[0]);
  const Outcome pieces = read_deck(script, deck, console, true, data[0]);
  if (whole.error != pieces.error) fail("the error depends on the chunks: " + whole.error + " / " + pieces.error);
  if (whole.values != pieces.values) fail("the values depend on the chunks");
  return 0;
}
