/*
 * Builds run-time errors from a number, a context and a message, and formats them as report text.
 * The message comes from a fixed table searched by number, or from the caller when it has a more
 * specific reason. Nothing is thrown or printed here; callers do that with the returned values.
 */
#include "textio/run_error.h"

#include <array>
#include <cassert>
#include <utility>

namespace brevon {
namespace {

// Both views point at string literals, so a text returned by the lookup stays valid for the whole
// run.
struct CatalogueEntry {
  std::string_view number;
  std::string_view text;
};

// Every error number the program raises, with its message text.
constexpr std::array kCatalogue = {
    CatalogueEntry{"F6100", "integer overflow"},
    CatalogueEntry{"F6101", "invalid integer"},
    CatalogueEntry{"F6102", "real overflow"},
    CatalogueEntry{"F6103", "invalid real"},
    CatalogueEntry{"F6302", "second radix mark in an integer"},
    CatalogueEntry{"F6303", "radix outside 2 to 36"},
    CatalogueEntry{"F6407", "typed line longer than 130 characters"},
    CatalogueEntry{"F6412", "invalid argument"},
    CatalogueEntry{"F6414", "access denied"},
    CatalogueEntry{"F6415", "file already exists"},
    CatalogueEntry{"F6416", "file not found"},
    CatalogueEntry{"F6417", "too many open files"},
    CatalogueEntry{"F6421", "access denied"},
    CatalogueEntry{"F6422", "no space left on device"},
    CatalogueEntry{"F6500", "error reading standard input"},
    CatalogueEntry{"F6501", "end of file"},
    CatalogueEntry{"F6502", "repeat count not positive"},
    CatalogueEntry{"F6503", "second repeat count in one value"},
    CatalogueEntry{"F6504", "text or parenthesised value for a numeric item"},
    CatalogueEntry{"M6101", "floating-point error: invalid"},
    CatalogueEntry{"M6103", "floating-point error: divide by zero"},
    CatalogueEntry{"M6104", "floating-point error: overflow"},
    CatalogueEntry{"M6201", "sqrt: DOMAIN error"},
    CatalogueEntry{"M6202", "sqrt: SING error"},
    CatalogueEntry{"M6203", "**: OVERFLOW error"},
    CatalogueEntry{"M6205", "**: TLOSS error"},
};

}  // namespace

std::string_view error_text(std::string_view number) {
  for (const auto& entry : kCatalogue) {
    if (entry.number == number) return entry.text;
  }
  // A string literal is never null, so the negation is false and the assertion fails, showing the
  // text. With NDEBUG defined, the fallback below is returned instead.
  assert(!"error number missing from the catalogue");
  return "unknown error";
}

RunError make_error(std::string_view number, std::string_view context) {
  return RunError{std::string(number), std::string(context), std::string(error_text(number))};
}

// The number is not looked up here, so the message may differ from the table's: a failed console
// write can carry F6421 with the system's own reason.
RunError make_error(std::string_view number, std::string_view context, std::string message) {
  return RunError{std::string(number), std::string(context), std::move(message)};
}

// The context brings its own leading ": ", so no separator is added: F6501 with ": READ(CON)"
// gives "run-time error F6501: READ(CON)", then "- end of file" on the next line.
std::string error_report_text(const RunError& error) {
  std::string text = "\r\nrun-time error ";
  text += error.number;
  text += error.context;
  text += "\r\n- ";
  text += error.message;
  text += "\r\n";
  return text;
}

}  // namespace brevon
