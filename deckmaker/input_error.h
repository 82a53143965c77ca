// A refusal of the input, with the line of the file it concerns.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace brevon::deck {

class InputError : public std::runtime_error {
 public:
  // `line` 0: the refusal concerns the file as a whole (or the command line).
  InputError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// Input text as a message quotes it: control characters as '?', and cut to
// `limit` bytes with "..." so that a binary file gives a readable line.
inline std::string quoted_text(std::string_view text, std::size_t limit = 40) {
  std::string out = "'";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == limit) {
      out += "...";
      break;
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    out += (c < 32 || c == 127) ? '?' : static_cast<char>(c);
  }
  return out + "'";
}

}  // namespace brevon::deck
