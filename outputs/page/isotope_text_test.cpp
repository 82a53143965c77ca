#include "outputs/page/isotope_text.h"

#include <gtest/gtest.h>

namespace brevon::outputs {
namespace {

TEST(IsotopeText, TheMassNumberIsWrittenAsASuperscript) {
  const struct {
    const char* label;
    const char* shown;
  } cases[] = {
      {" ^1H  ", "\u00B9H"},                     // blanks on both sides
      {"^12C  ", "\u00B9\u00B2C"},
      {"^210At", "\u00B2\u00B9\u2070At"},       // three digits, the 0 as well
      {"^40Ca ", "\u2074\u2070Ca"},
      {"D     ", "D"},                           // no caret: as it is
      {"^X", "^X"},                              // a caret without digits stays
      {"^", "^"},
      {"      ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(isotope_text(c.label), c.shown) << '"' << c.label << '"';
}

}  // namespace
}  // namespace brevon::outputs
