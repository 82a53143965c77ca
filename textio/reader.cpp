#include "textio/reader.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include <unistd.h>

#include "textio/run_error.h"
#include "textio/traps.h"

namespace brevon {
namespace {

constexpr char kCtrlZ = 26;

// A reading error of the deck: the catalogue's text, the context ": READ(CON)".
[[noreturn]] void raise_read_error(std::string_view number) { throw make_error(number, kReadConsole); }

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a byte within a value's text can only continue it: it is no
// separator, record end or repeat mark. (A quote or parenthesis matters only
// as the first character.) One table lookup a byte.
constexpr std::array<bool, 256> kContinuesValue = [] {
  std::array<bool, 256> table{};
  table.fill(true);
  for (const char c : {' ', '\t', ',', '/', '*', '\r', '\n'}) table[static_cast<unsigned char>(c)] = false;
  return table;
}();

bool continues_value(char c) { return kContinuesValue[static_cast<unsigned char>(c)]; }

// The value of c as a digit of a radix up to 36 (0-9, then a-z or A-Z for 10
// to 35), or 36 when c is no such digit.
unsigned alphanumeric_digit(char c) {
  if (is_decimal_digit(c)) return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 10;
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A') + 10;
  return 36;
}

// radix-digits := { digit of `radix` }, after the radix mark. With radix 10
// the value stays within 2147483647; any other radix may use all 32 bits and
// the value is their pattern ("16#FFFFFFFF" is -1). A leading minus of the
// whole text negates the pattern, wrapping around.
std::int32_t radix_value(std::string_view digits, unsigned radix, bool negative) {
  const std::uint64_t limit =
      radix == 10 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::uint32_t>::max();
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c == '#') raise_read_error("F6302");
    const unsigned digit = alphanumeric_digit(c);
    if (digit >= radix) raise_read_error("F6101");
    value = value * radix + digit;
    if (value > limit) raise_read_error("F6100");
  }
  const auto pattern = static_cast<std::uint32_t>(value);
  return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
}

// The integer rule, for integer targets and repeat counts:
//   integer := "-2147483648" | [ "+" | "-" ] { decimal-digit } [ "#" radix-digits ]
// The decimal digits are the value, or with a radix mark the radix (2 to 36;
// none or only zeros mean 16). A Ctrl-Z among the decimal digits ends the
// text there. "-" or "+" alone is 0.
std::int32_t integer_value(std::string_view text) {
  if (text == "-2147483648") return std::numeric_limits<std::int32_t>::min();
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == kCtrlZ) break;
    if (c == '#') {
      const auto radix = static_cast<unsigned>(value == 0 ? 16 : value);
      if (radix < 2 || radix > 36) raise_read_error("F6303");
      return radix_value(text.substr(i + 1), radix, negative);
    }
    if (!is_decimal_digit(c)) raise_read_error("F6101");
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) raise_read_error("F6100");
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

// Skips a run of decimal digits from `i`; returns how many there were.
std::size_t skip_digits(std::string_view text, std::size_t& i) {
  const std::size_t start = i;
  while (i < text.size() && is_decimal_digit(text[i])) ++i;
  return i - start;
}

// A real beyond what from_chars gives a value for, overflowing or below
// the smallest subnormal: strtod tells which, and gives the zero or the
// subnormal of an underflow. `c_text` ends in a NUL.
double real_value_out_of_range(const char* c_text) {
  // strtod reads the C locale's ".", which is the program's locale; the
  // overflow and underflow it signals must not trap.
  double value = 0.0;
  int error = 0;
  {
    const TrapsMasked masked;
    errno = 0;
    value = std::strtod(c_text, nullptr);
    error = errno;
  }
  if (error == ERANGE && std::fabs(value) == HUGE_VAL) raise_read_error("F6102");
  return value;
}

// Skips a run of zeros from `i`; returns how many there were.
std::size_t skip_zeros(std::string_view text, std::size_t& i) {
  const std::size_t start = i;
  while (i < text.size() && text[i] == '0') ++i;
  return i - start;
}

// The digits of an exponent from `i`, as a number that stops growing at
// 10^5 (far beyond any double's); returns how many digits there were.
std::size_t skip_exponent_digits(std::string_view text, std::size_t& i, int& value) {
  constexpr int kLarge = 100'000;
  const std::size_t start = i;
  value = 0;
  for (; i < text.size() && is_decimal_digit(text[i]); ++i) value = std::min(value * 10 + (text[i] - '0'), kLarge);
  return i - start;
}

// Where a valid real text's number lies and how from_chars can read it.
struct RealText {
  std::size_t mantissa_end = 0;  // where the exponent part begins (the text's end without one)
  bool exponent_after_e = true;  // no exponent, or one after E or e: from_chars reads it as it is
  bool nonzero = false;          // the mantissa has a digit other than 0
  int magnitude = 0;             // when nonzero: 10^(magnitude-1) <= |value| < 10^magnitude
};

// The real rule, for double targets; the whole text must be
//   real     := [ sign ] mantissa [ exponent ]
//   mantissa := digits [ "." { digit } ] | "." digits
//   exponent := ( "E" | "e" | "D" | "d" ) [ sign ] digits | sign digits
// ("1.5+3" is 1500.0). Anything else is F6103.
RealText checked_real_text(std::string_view text) {
  RealText real;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // The mantissa, and the place of its first significant digit.
  std::size_t mantissa_digits = skip_zeros(text, i);
  const std::size_t integer_digits = skip_digits(text, i);
  mantissa_digits += integer_digits;
  real.nonzero = integer_digits > 0;
  real.magnitude = static_cast<int>(integer_digits);
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!real.nonzero) {
      const std::size_t zeros = skip_zeros(text, i);
      mantissa_digits += zeros;
      real.magnitude = -static_cast<int>(zeros);
    }
    const std::size_t fraction_digits = skip_digits(text, i);
    mantissa_digits += fraction_digits;
    real.nonzero = real.nonzero || fraction_digits > 0;
  }
  if (mantissa_digits == 0) raise_read_error("F6103");
  real.mantissa_end = i;
  if (i < text.size()) {
    const char marker = text[i];
    if (marker == 'E' || marker == 'e' || marker == 'D' || marker == 'd') {
      real.exponent_after_e = marker == 'E' || marker == 'e';
      ++i;
    } else if (marker == '+' || marker == '-') {
      real.exponent_after_e = false;
    } else {
      raise_read_error("F6103");
    }
    const bool negative_exponent = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    int exponent = 0;
    if (skip_exponent_digits(text, i, exponent) == 0 || i != text.size()) raise_read_error("F6103");
    real.magnitude += negative_exponent ? -exponent : exponent;
  }
  return real;
}

// Which of eight characters are no decimal digit, in one word read at p:
// the high bit of each such byte (a byte below '0' wraps below 0x80 when
// 0x30 is taken away, one above '9' reaches 0x80 when 0x46 is added). A
// borrow or carry out of a non-digit byte reaches only the bytes after it,
// so the lowest byte flagged is the first non-digit.
std::uint64_t non_digit_bytes(std::uint64_t chunk) {
  return ((chunk + 0x4646'4646'4646'4646) | (chunk - 0x3030'3030'3030'3030)) & 0x8080'8080'8080'8080;
}

// Eight digit characters (the first in the lowest byte) as their number: the
// digits combined in pairs, fours and eights by three multiplications.
std::uint64_t eight_digit_value(std::uint64_t chunk) {
  chunk -= 0x3030'3030'3030'3030;
  chunk = chunk * 10 + (chunk >> 8);
  constexpr std::uint64_t kPairs = 0x0000'00FF'0000'00FF;
  constexpr std::uint64_t kHundredsOfFours = 100 + (std::uint64_t{1'000'000} << 32);
  constexpr std::uint64_t kFours = 1 + (std::uint64_t{10'000} << 32);
  return (((chunk & kPairs) * kHundredsOfFours + ((chunk >> 16) & kPairs) * kFours) >> 32) & 0xFFFF'FFFF;
}

// The run of decimal digits at p, at most `limit` and 8 of them, from one
// word read at p (p has 8 readable bytes): its length and its number.
struct DigitRun {
  std::size_t length;
  std::uint64_t value;
};

[[gnu::always_inline]] inline DigitRun digit_run_at(const char* p, std::size_t limit) {
  std::uint64_t chunk = 0;
  std::memcpy(&chunk, p, 8);
  const std::uint64_t flagged = non_digit_bytes(chunk);
  const std::size_t length =
      std::min<std::size_t>(flagged == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(flagged)) / 8, limit);
  if (length == 0) return {0, 0};
  if (length == 8) return {8, eight_digit_value(chunk)};
  // The run in the high bytes, zeros before it: the same number.
  const unsigned shift = 8 * static_cast<unsigned>(length);
  return {length, eight_digit_value((chunk << (64 - shift)) | (0x3030'3030'3030'3030 >> shift))};
}

constexpr std::uint64_t kMaxExactInteger = std::uint64_t{1} << 53;

// A run of digits into the significand one by one, from where it has no
// room for eight more: false once it passes 2^53 with a digit still to come.
bool take_digits_one_by_one(const char*& next, const char* end, std::uint64_t& significand, bool& any_digit) {
  for (; next != end && static_cast<unsigned>(*next - '0') < 10; ++next) {
    // Below 2^53 before, x 10 + 9 stays below 2^64.
    if (significand > kMaxExactInteger) return false;
    significand = significand * 10 + static_cast<unsigned>(*next - '0');
    any_digit = true;
  }
  return true;
}

// A run of digits into the significand: up to eight at a time while the
// significand has room for them, then one by one. False when the
// significand passes 2^53 with a digit still to come.
[[gnu::always_inline]] inline bool take_digits(const char*& next, const char* end, std::uint64_t& significand,
                                               bool& any_digit) {
  constexpr std::uint64_t kRoomForEightMore = 100'000'000'000;  // below it, x 10^8 + 10^8 stays below 2^64
  static constexpr std::array<std::uint64_t, 9> kRunScales = {
      1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000};
  while (next != end && significand < kRoomForEightMore) {
    const DigitRun run = digit_run_at(next, static_cast<std::size_t>(end - next));
    if (run.length == 0) return true;
    significand = significand * kRunScales[run.length] + run.value;
    any_digit = true;
    next += run.length;
    if (run.length < 8) return true;
  }
  return take_digits_one_by_one(next, end, significand, any_digit);
}

// The common text, [ sign ] digits [ "." { digit } ] or [ sign ] "." digits,
// read in one pass when its digits make an integer below 2^53 and at most
// 22 of them follow the point: that integer and the power of ten are
// doubles exactly, so one division rounds the value once, correctly, as
// from_chars would, and can neither overflow nor underflow. Takes the
// longest such text from `next` on, before `end`; returns where it ends, or
// nullptr when there is none or its value needs the full rule. The bytes lie
// in a buffer with 8 bytes readable past `end`: the digits are taken up to
// eight at a time.
const char* plain_decimal_prefix(const char* next, const char* const end, double& value) {
  constexpr int kMaxExactPower = 22;
  static constexpr std::array<double, kMaxExactPower + 1> kPowersOfTen = [] {
    std::array<double, kMaxExactPower + 1> powers{};
    double power = 1.0;
    for (double& p : powers) {
      p = power;
      power *= 10.0;
    }
    return powers;
  }();
  const bool negative = next != end && *next == '-';
  if (next != end && (*next == '-' || *next == '+')) ++next;
  std::uint64_t significand = 0;
  bool any_digit = false;
  if (!take_digits(next, end, significand, any_digit)) return nullptr;
  const char* point = nullptr;
  if (next != end && *next == '.') {
    point = next++;
    if (!take_digits(next, end, significand, any_digit)) return nullptr;
  }
  const long fraction_digits = point == nullptr ? 0 : next - point - 1;
  if (!any_digit || significand > kMaxExactInteger || fraction_digits > kMaxExactPower) return nullptr;
  value = static_cast<double>(significand) / kPowersOfTen[static_cast<std::size_t>(fraction_digits)];
  if (negative) value = -value;
  return next;
}

// A whole text by that rule; false for every other text, which the full
// rule reads.
bool plain_decimal_value(std::string_view text, double& value) {
  const char* const end = text.data() + text.size();
  return plain_decimal_prefix(text.data(), end, value) == end;
}

// A magnitude beyond the double range is F6102; a magnitude below it gives
// zero or a subnormal.
double real_value(std::string_view text) {
  double plain = 0.0;
  if (plain_decimal_value(text, plain)) return plain;
  const RealText real = checked_real_text(text);

  // from_chars reads [ "-" ] mantissa [ ( "e" | "E" ) [ sign ] digits ]:
  // a plus sign in front is left out, and an exponent after a D or after a
  // bare sign is spelled with an e in a copy (room for the text, the
  // inserted letter and the NUL that strtod needs).
  std::array<char, Reader::kValueTextChars + 2> copy;  // filled before use
  assert(text.size() + 2 <= copy.size());
  std::string_view number = text;
  if (!real.exponent_after_e) {
    std::size_t length = text.copy(copy.data(), real.mantissa_end);
    copy[length++] = 'e';
    const bool bare_sign = text[real.mantissa_end] == '+' || text[real.mantissa_end] == '-';
    const std::size_t exponent_start = bare_sign ? real.mantissa_end : real.mantissa_end + 1;
    length += text.copy(copy.data() + length, text.size() - exponent_start, exponent_start);
    number = std::string_view(copy.data(), length);
  }
  if (number.front() == '+') number.remove_prefix(1);
  const char* const end = number.data() + number.size();

  // from_chars rounds correctly, as strtod does. Within 10^-300 to 10^300
  // (and for zero) no conversion can overflow or underflow, so it raises none
  // of the armed flags and runs as it is: masking the traps would cost two
  // writes of MXCSR, each of which waits for the arithmetic in flight. Any
  // other text is converted with the traps masked.
  double value = 0.0;
  if (!real.nonzero || (real.magnitude >= -300 && real.magnitude <= 300)) {
    [[maybe_unused]] const std::from_chars_result result = std::from_chars(number.data(), end, value);
    assert(result.ptr == end && result.ec == std::errc());
    return value;
  }
  std::from_chars_result result{};
  {
    const TrapsMasked masked;
    result = std::from_chars(number.data(), end, value);
  }
  assert(result.ptr == end);
  if (result.ec == std::errc::result_out_of_range) {
    // memmove: the number may already lie in the copy.
    std::memmove(copy.data(), number.data(), number.size());
    copy[number.size()] = '\0';
    return real_value_out_of_range(copy.data());
  }
  return value;
}

}  // namespace

std::size_t FdSource::read_some(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t count = ::read(fd_, buffer, capacity);
    if (count >= 0) return static_cast<std::size_t>(count);
    // A signal that interrupts the wait for input is no read failure.
    if (errno != EINTR) throw make_error("F6500", kReadConsole, std::strerror(errno));
  }
}

std::size_t MemorySource::read_some(char* buffer, std::size_t capacity) {
  const std::size_t count = std::min(capacity, bytes_.size());
  if (count == 0) return 0;
  std::memcpy(buffer, bytes_.data(), count);
  bytes_.remove_prefix(count);
  return count;
}

Reader::Reader(ByteSource& source, bool console, std::function<void()> line_close)
    : source_(source), console_(console), line_close_(std::move(line_close)) {}

// ---------------------------------------------------------------------------
// Byte layer

// The next byte of unit 5, or kNoByte when the deck has none left. The
// source is asked only when every fetched byte is used up.
int Reader::take_byte() {
  if (pos_ == limit_ && !refill()) return kNoByte;
  return static_cast<unsigned char>(buffer_[pos_++]);
}

bool Reader::refill() {
  if (deck_ended_) return false;
  if (console_ ? fetch_console_line() : fetch_chunk()) return true;
  deck_ended_ = true;
  return false;
}

// Redirected input: whatever the source delivers, with no limit on lines.
bool Reader::fetch_chunk() {
  const std::size_t count = source_.read_some(buffer_.data(), buffer_.size());
  assert(count <= buffer_.size());
  pos_ = 0;
  limit_ = count;
  if (count == 0) source_ended_ = true;
  return count > 0;
}

// console-line := { byte } ( [ CR ] LF | end of input ), at most 130 bytes
//                 before its line end, else F6407.
// The line is collected in the 132-byte line buffer from one or more reads
// (a console delivers one typed line per read). A line whose last character
// before its line end is Ctrl-Z, or the end of the input, ends the deck.
// Bytes read beyond the line's LF are kept as the start of the next line.
bool Reader::fetch_console_line() {
  std::memmove(buffer_.data(), buffer_.data() + limit_, filled_ - limit_);
  filled_ -= limit_;
  pos_ = limit_ = 0;

  const char* line_feed = nullptr;
  while ((line_feed = static_cast<const char*>(std::memchr(buffer_.data(), '\n', filled_))) == nullptr) {
    // A full buffer without LF holds more than 130 characters besides CR LF.
    if (filled_ == kConsoleLineBytes) raise_read_error("F6407");
    if (source_ended_) break;
    const std::size_t room = kConsoleLineBytes - filled_;
    const std::size_t count = source_.read_some(buffer_.data() + filled_, room);
    assert(count <= room);
    if (count == 0) source_ended_ = true;
    filled_ += count;
  }

  const std::size_t line_bytes =
      line_feed != nullptr ? static_cast<std::size_t>(line_feed - buffer_.data()) + 1 : filled_;
  if (line_bytes == 0) return false;
  std::size_t characters = line_feed != nullptr ? line_bytes - 1 : line_bytes;
  if (characters > 0 && buffer_[characters - 1] == '\r') --characters;
  if (characters > kConsoleLineChars) raise_read_error("F6407");
  if (characters > 0 && buffer_[characters - 1] == kCtrlZ) {
    filled_ = 0;
    return false;
  }
  limit_ = line_bytes;
  return true;
}

// ---------------------------------------------------------------------------
// Record layer

// record := { data-byte } record-end
// record-end := ( CR | LF ) ... LF, i.e. from the first CR or LF through the
//               next LF; or the end of the input after at least one byte.
// Returns the next data byte, kRecordEnd once the record end has been
// consumed, or kNoRecord when a record should start and the deck has ended.
int Reader::next_in_record() {
  const int c = take_byte();
  if (c == kNoByte) {
    if (at_record_start_) return kNoRecord;
    at_record_start_ = true;  // the last record, without its LF
    ++lines_done_;
    return kRecordEnd;
  }
  if (c == '\r') skip_to_line_feed();
  at_record_start_ = c == '\r' || c == '\n';
  if (!at_record_start_) return c;
  ++lines_done_;
  return kRecordEnd;
}

// The rest of a record end after its CR: { byte other than LF } LF, or up to
// the end of the input.
void Reader::skip_to_line_feed() {
  for (int c = take_byte(); c != kNoByte && c != '\n'; c = take_byte()) {
  }
}

// The unread rest of the current record through its LF; nothing when the
// deck has ended. Asks the source for nothing beyond that LF.
void Reader::discard_rest_of_record() {
  for (int c = next_in_record(); c != kRecordEnd && c != kNoRecord; c = next_in_record()) {
  }
}

// leftover := { blank } [ digit { data-byte } ], then the record end.
// Discarded like any rest of a record, but kept for a warning when it starts
// with a digit.
void Reader::discard_leftover() {
  int c = next_in_record();
  while (c == ' ' || c == '\t') c = next_in_record();
  if (c < '0' || c > '9') {
    if (c != kRecordEnd && c != kNoRecord) discard_rest_of_record();
    return;
  }
  leftover_line_ = lines_done_ + 1;
  for (; c != kRecordEnd && c != kNoRecord; c = next_in_record()) {
    if (leftover_length_ < leftover_.size()) leftover_[leftover_length_++] = static_cast<char>(c);
  }
}

// ---------------------------------------------------------------------------
// Statements

void Reader::start_statement() {
  if (!console_) return;
  if (line_close_) line_close_();
  // Characters left over from an earlier typed line are never read.
  if (pos_ != limit_) {
    pos_ = limit_;
    at_record_start_ = true;
  }
}

// The common statement of real targets (a point's distance and energy): a
// record of plain decimal values, one a target, separated and followed by
// blanks only, its line feed among the fetched bytes. Read in one pass over
// the record, leaving the reader as the byte-by-byte scan leaves it; false,
// with nothing read, for every other statement or record, which the scan
// reads.
bool Reader::read_plain_record(std::span<const FreeformTarget> targets) {
  constexpr std::size_t kMaxTargets = 4;
  if (console_ || !at_record_start_ || targets.empty() || targets.size() > kMaxTargets) return false;
  const char* const begin = buffer_.data() + pos_;
  const auto* const line_feed = static_cast<const char*>(std::memchr(begin, '\n', limit_ - pos_));
  // The digits are read a word at a time: a word past any of them must lie in the buffer.
  if (line_feed == nullptr || line_feed + 8 > buffer_.data() + buffer_.size()) return false;
  const auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
  std::array<double, kMaxTargets> values{};
  const char* next = begin;
  const char* last_value = begin;
  for (std::size_t item = 0; item < targets.size(); ++item) {
    if (!std::holds_alternative<double*>(targets[item])) return false;
    while (next != line_feed && is_blank(*next)) ++next;
    last_value = next;
    next = plain_decimal_prefix(next, line_feed, values[item]);
    // The value's text must end at a blank, or at the line feed when it is
    // the last: then it is the whole text the scan would take. A text longer
    // than the scan keeps is an error the scan reports.
    if (next == nullptr || !(next == line_feed ? item + 1 == targets.size() : is_blank(*next))) return false;
    if (static_cast<std::size_t>(next - last_value) > kValueTextChars) return false;
  }
  const bool record_end_taken = next == line_feed;
  const char* rest = next;
  while (rest != line_feed && is_blank(*rest)) ++rest;
  if (rest != line_feed) return false;

  for (std::size_t item = 0; item < targets.size(); ++item) *std::get<double*>(targets[item]) = values[item];
  value_length_ = static_cast<std::size_t>(next - last_value);
  std::memcpy(value_text_.data(), last_value, value_length_);
  pos_ = static_cast<std::size_t>(line_feed + 1 - buffer_.data());
  ++lines_done_;
  at_record_start_ = true;
  last_separator_ = Separator::kBlank;
  pending_repetitions_ = 0;
  record_end_taken_ = record_end_taken;
  repeat_prefix_seen_ = false;
  leftover_length_ = 0;
  return true;
}

void Reader::read_freeform(std::span<const FreeformTarget> targets) {
  if (read_plain_record(targets)) return;
  std::size_t item = 0;
  try {
    start_statement();
    last_separator_ = Separator::kComma;
    pending_repetitions_ = 0;
    value_length_ = 0;
    record_end_taken_ = false;
    leftover_length_ = 0;

    for (; item < targets.size(); ++item) {
      const FreeformTarget& target = targets[item];
      if (last_separator_ == Separator::kSlash && pending_repetitions_ == 0) break;
      if (pending_repetitions_ > 0) {
        --pending_repetitions_;
      } else {
        scan_value(std::holds_alternative<std::int32_t*>(target) ? TargetKind::kInteger : TargetKind::kDouble);
      }
      if (value_length_ > 0) store(target);
    }

    // Statement end: the next statement begins on a fresh record, and values
    // left on this one are never looked at (after a slash they are a comment).
    if (!record_end_taken_) {
      if (last_separator_ == Separator::kSlash) {
        discard_rest_of_record();
      } else {
        discard_leftover();
      }
    }
  } catch (RunError& error) {
    describe(error, item);
    throw;
  }
}

// value := { blank | record-end } [ count "*" ] { value-char } separator
// blank := " " | TAB;  separator := blank | record-end | "," | "/"
// A comma right after the blank that ended the previous value merges with
// it; a record end or blank before any text is skipped unless a repeat prefix
// left repetitions pending (then it ends a null value).
void Reader::scan_value(TargetKind kind) {
  value_length_ = 0;
  record_end_taken_ = false;
  repeat_prefix_seen_ = false;
  for (;;) {
    const int c = next_in_record();
    const bool nothing_yet = value_length_ == 0 && pending_repetitions_ == 0;
    switch (c) {
      case kNoRecord:
        raise_read_error("F6501");
      case kRecordEnd:
        if (nothing_yet) continue;
        record_end_taken_ = true;
        last_separator_ = Separator::kBlank;
        return;
      case ' ':
      case '\t':
        if (nothing_yet) continue;
        last_separator_ = Separator::kBlank;
        return;
      case ',':
        if (nothing_yet && last_separator_ == Separator::kBlank) {
          last_separator_ = Separator::kComma;
          continue;
        }
        last_separator_ = Separator::kComma;
        return;
      case '/':
        last_separator_ = Separator::kSlash;
        return;
      case '*':
        take_repeat_count();
        continue;
      case '\'':
      case '"':
      case '(':
        // A string or a parenthesised pair, which no numeric target takes;
        // its first character is kept for the message.
        if (value_length_ == 0) {
          value_text_[value_length_++] = static_cast<char>(c);
          raise_read_error("F6504");
        }
        break;
      default:
        break;
    }
    append_to_value(kind, static_cast<char>(c));
    append_value_run(kind);
  }
}

// The rest of a value's run of continuing bytes among those fetched, taken
// at once: the same bytes the scan would take one by one.
void Reader::append_value_run(TargetKind kind) {
  std::size_t end = pos_;
  while (end < limit_ && continues_value(buffer_[end])) ++end;
  const std::size_t run = end - pos_;
  if (value_length_ + run > kValueTextChars) {
    // The message shows the text as far as it was taken.
    std::memcpy(value_text_.data() + value_length_, buffer_.data() + pos_, kValueTextChars - value_length_);
    value_length_ = kValueTextChars;
    raise_value_too_long(kind);
  }
  std::memcpy(value_text_.data() + value_length_, buffer_.data() + pos_, run);
  value_length_ += run;
  pos_ = end;
}

// repeat-prefix := count "*", count by the integer rule, at least 1, and
// only one per value ("2*3*4" and "1*3*4" alike; checked before the second
// count is converted).
void Reader::take_repeat_count() {
  in_repeat_count_ = true;
  if (repeat_prefix_seen_) raise_read_error("F6503");
  const std::int32_t count = integer_value(std::string_view(value_text_.data(), value_length_));
  if (count <= 0) raise_read_error("F6502");
  repeat_prefix_seen_ = true;
  pending_repetitions_ = count - 1;
  value_length_ = 0;
  in_repeat_count_ = false;
}

// The value text holds at most kValueTextChars characters; a longer value is
// no valid number for its target.
void Reader::raise_value_too_long(TargetKind kind) {
  raise_read_error(kind == TargetKind::kInteger ? "F6101" : "F6103");
}

void Reader::append_to_value(TargetKind kind, char c) {
  if (value_length_ == kValueTextChars) raise_value_too_long(kind);
  value_text_[value_length_++] = c;
}

// Converts the value text anew for this target's kind ("2*5" gives an
// integer 5 and a double 5.0).
void Reader::store(const FreeformTarget& target) const {
  const std::string_view text(value_text_.data(), value_length_);
  if (auto* integer = std::get_if<std::int32_t*>(&target)) {
    **integer = integer_value(text);
  } else {
    *std::get<double*>(target) = real_value(text);
  }
}

// title := { data-byte }, at most 80 taken, then the rest of the record
// discarded.
// The title is left as it was when the deck has no record.
void Reader::read_title(Title& title) {
  try {
    start_statement();
    Title text;
    text.fill(' ');
    for (std::size_t taken = 0; taken < text.size(); ++taken) {
      const int c = next_in_record();
      if (c == kNoRecord) raise_read_error("F6501");
      if (c == kRecordEnd) {
        title = text;
        return;
      }
      text[taken] = static_cast<char>(c);
    }
    discard_rest_of_record();
    title = text;
  } catch (RunError& error) {
    describe(error, 0);
    throw;
  }
}

// ---------------------------------------------------------------------------
// Messages of reading errors

// Gives a reading error its message: what was read, where, what was found.
// A write error of the line close before the read keeps its own.
void Reader::describe(RunError& error, std::size_t item) {
  if (error.context != kReadConsole) return;
  ReadFailure failure;
  failure.number = error.number;
  failure.reason = error.message;
  failure.console = console_;
  failure.item = item;
  // A value whose record end was taken stands on the record before the
  // position; a read that needed another record needs the next one.
  const bool value_error = error.number != "F6501" && error.number != "F6500" && error.number != "F6407";
  failure.line = value_error && record_end_taken_ ? lines_done_ : lines_done_ + 1;
  const std::string text = value_error ? failing_text(error.number) : std::string();
  failure.text = text;
  error.message = read_error_message(context_, failure);
}

// The deck's text at fault: the value text, with its asterisk when a repeat
// count is at fault ("0*", the "3*" of "2*3*"), or from a quote or
// parenthesis on the rest of its record (as far as the message shows it).
std::string Reader::failing_text(std::string_view number) {
  std::string text(value_text_.data(), value_length_);
  if (in_repeat_count_) {
    text += '*';
  } else if (number == "F6504") {
    try {
      while (text.size() < kQuotedTextBytes) {
        const int c = next_in_record();
        if (c == kRecordEnd || c == kNoRecord) break;
        text += static_cast<char>(c);
      }
    } catch (const RunError&) {
      // The rest could not be read; the message shows what there is.
    }
  }
  return text;
}

}  // namespace brevon
