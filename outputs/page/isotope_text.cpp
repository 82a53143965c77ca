/*
 * Trims the label, then copies it in a single pass, swapping each caret and its digit run for
 * superscripts.
 */
#include "outputs/page/isotope_text.h"

namespace brevon::outputs {
namespace {

constexpr std::string_view kSuperscriptDigits[] = {"\u2070", "\u00B9", "\u00B2", "\u00B3", "\u2074",
                                                   "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string isotope_text(std::string_view label) {
  const auto first = label.find_first_not_of(' ');
  // Empty or all blank; substr below would throw on npos.
  if (first == std::string_view::npos) return {};
  label = label.substr(first, label.find_last_not_of(' ') - first + 1);
  std::string text;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] == '^' && i + 1 < label.size() && is_digit(label[i + 1])) {
      for (++i; i < label.size() && is_digit(label[i]); ++i) text += kSuperscriptDigits[label[i] - '0'];
      // The digit loop ends one past the run, so step back for the outer ++i: in "^12C" i goes 3,
      // 2, then 3 again, and C is kept.
      --i;
    } else {
      text += label[i];
    }
  }
  return text;
}

}  // namespace brevon::outputs
