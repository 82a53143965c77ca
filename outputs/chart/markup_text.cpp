#include "outputs/chart/markup_text.h"

#include <array>
#include <cstdint>

namespace brevon::outputs {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// One step of UTF-8 decoding (the well-formed table of Unicode's chapter 3):
// the character at `bytes[at]` and how many bytes it took. An ill-formed
// sequence gives U+FFFD and the length of its maximal valid prefix (at least
// one byte), so decoding resumes at the byte that broke it.
struct Decoded {
  char32_t character;
  std::size_t length;
};

Decoded decode_one(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  int continuations = 0;
  std::uint8_t second_low = 0x80, second_high = 0xBF;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2, value = lead & 0x0F;
    if (lead == 0xE0) second_low = 0xA0;   // overlong below U+0800
    if (lead == 0xED) second_high = 0x9F;  // the surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3, value = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;   // overlong below U+10000
    if (lead == 0xF4) second_high = 0x8F;  // above U+10FFFF
  } else {
    return {kReplacement, 1};
  }
  for (int k = 1; k <= continuations; ++k) {
    const std::size_t i = at + k;
    const std::uint8_t low = k == 1 ? second_low : 0x80, high = k == 1 ? second_high : 0xBF;
    if (i >= bytes.size() || byte(i) < low || byte(i) > high) return {kReplacement, static_cast<std::size_t>(k)};
    value = (value << 6) | (byte(i) & 0x3F);
  }
  return {value, static_cast<std::size_t>(continuations + 1)};
}

// What a decoded character becomes in markup text; `original` holds its
// bytes as they came when they were well-formed.
void append_character(std::string& out, char32_t c, std::string_view original) {
  switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&#39;"; return;
    default: break;
  }
  if (c < 0x20) return append_utf8(out, 0x2400 + c);
  if (c == 0x7F) return append_utf8(out, 0x2421);
  if (c == 0xFFFE || c == 0xFFFF) return append_utf8(out, kReplacement);
  if (c == kReplacement) return append_utf8(out, c);  // the repair of an ill-formed sequence
  out += original;
}

}  // namespace

namespace {

// Bytes that stand for themselves: printable ASCII other than the markup
// characters. A table, as every byte of every label passes here.
constexpr auto kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7F; ++c) plain[c] = c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
  return plain;
}();

bool plain_byte(unsigned char c) { return kPlainBytes[c]; }

}  // namespace

void append_escaped(std::string& out, std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    // Runs that stand for themselves in one append: nearly all text is such
    // a run of plain bytes and well-formed characters beyond ASCII ("Å",
    // "cm⁻¹"), which stay as they came.
    std::size_t end = at;
    while (end < bytes.size()) {
      const auto byte = static_cast<unsigned char>(bytes[end]);
      if (plain_byte(byte)) {
        ++end;
        continue;
      }
      if (byte < 0x80) break;
      const Decoded decoded = decode_one(bytes, end);
      if (decoded.character == kReplacement || decoded.character == 0xFFFE || decoded.character == 0xFFFF) break;
      end += decoded.length;
    }
    if (end > at) {
      out.append(bytes.data() + at, end - at);
      at = end;
      continue;
    }
    const Decoded decoded = decode_one(bytes, at);
    append_character(out, decoded.character, bytes.substr(at, decoded.length));
    at += decoded.length;
  }
}

std::string escaped(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  append_escaped(out, bytes);
  return out;
}

std::size_t displayed_length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += decode_one(text, at).length) ++count;
  return count;
}

std::string_view trim_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace brevon::outputs
