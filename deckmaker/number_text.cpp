/*
 * Converts between text and double with std::from_chars and std::to_chars, which do not depend on
 * the locale. parse_number has normalized() check the grammar and rewrite the text, then converts
 * the rewritten copy and refuses a result that is not finite. begins_like_number looks at no more
 * than the first three characters and converts nothing, so it accepts "1.O", which parse_number
 * refuses.
 */
#include "deckmaker/number_text.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <system_error>

namespace brevon::deck {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Copies `text` into the form std::from_chars reads, or returns nullopt when
// it is not a number of the grammar in the header: no leading "+", and the
// exponent letter written "e".
std::optional<std::string> normalized(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') out += '-';
    ++i;
  }
  int mantissa_digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (is_digit(c)) {
      ++mantissa_digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    out += c;
  }
  // Turns away "", "-", "." and "e5", and also "inf" and "nan", which std::from_chars would
  // accept.
  if (mantissa_digits == 0) return std::nullopt;
  if (i == text.size()) return out;
  if (text[i] != 'e' && text[i] != 'E' && text[i] != 'd' && text[i] != 'D') return std::nullopt;
  // "1.0D-03" goes on as "1.0e-03": std::from_chars knows no "d" exponent.
  out += 'e';
  ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) out += text[i++];
  std::size_t exponent_start = i;
  for (; i < text.size() && is_digit(text[i]); ++i) out += text[i];
  // An exponent needs a digit and nothing may follow it, so "1.5e+" and "1e5x" both end here.
  if (i == exponent_start || i != text.size()) return std::nullopt;
  return out;
}

}  // namespace

std::optional<double> parse_number(std::string_view text) {
  std::optional<std::string> plain = normalized(text);
  if (!plain) return std::nullopt;
  double value = 0.0;
  const char* end = plain->data() + plain->size();
  auto [stop, error] = std::from_chars(plain->data(), end, value, std::chars_format::general);
  // "1e400" and "1e-400" pass the grammar and are refused here through the range error.
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool begins_like_number(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i < text.size() && text[i] == '.') ++i;
  return i < text.size() && is_digit(text[i]);
}

std::string shortest_text(double value) {
  assert(std::isfinite(value));
  // Shortest round trip: at most 24 characters ("-2.2250738585072014e-308").
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  assert(error == std::errc());
  (void)error;
  // std::to_chars writes no terminating null, so the end pointer gives the length.
  return std::string(buffer, end);
}

}  // namespace brevon::deck
