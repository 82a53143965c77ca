// The command line of brevon-deck.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "deckmaker/deck_case.h"
#include "deckmaker/scan_table.h"

namespace brevon::deck {

// A command line that cannot be carried out; the message names the option.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Options {
  bool help = false;
  bool version = false;
  bool whole_scan = false;  // --whole-scan: a second case of the whole scan after each file's
  ColumnChoice columns;
  CaseSettings settings;
  std::vector<std::string> titles;  // none, one for every case, or one per file
  std::vector<std::string> files;   // "-" is standard input
};

// Reads the arguments after the program name. Every option takes its value
// as the next argument or after "=" ("--window 8000", "--window=8000");
// "--" ends the options. Throws UsageError for an unknown or repeated option
// (--title excepted), a missing or invalid value, no FILE, or a count of
// titles that is neither 1 nor the count of files. With --help or --version
// nothing else is checked.
Options parse_options(std::span<const std::string_view> arguments);

// The text of --help.
std::string_view usage_text();

// The values of options as brevon-deck reads them (brevon-scan reads its own
// the same way); each throws UsageError naming `option`.
double number_value(std::string_view option, std::string_view text);
int integer_value(std::string_view option, std::string_view text);
ColumnChoice columns_value(std::string_view text);                                    // --columns R,E
Unit unit_value(std::string_view option, std::span<const Unit> units, std::string_view text);
void range_value(std::string_view text, CaseSettings& settings);                     // --r-range LO:HI

}  // namespace brevon::deck
