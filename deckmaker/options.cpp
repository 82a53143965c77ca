/*
 * Turns the arguments of brevon-deck into one Options value, or throws UsageError with a message
 * for the user. parse_options walks the arguments once, separates files from options, and hands
 * each option's text to the function that reads its kind of value: a number, a whole number, a
 * pair of columns, a unit, a range or a title. Conditions that involve several options are checked
 * after the walk, because options and files may come in any order. Text that does not fit is
 * refused through one helper, and nothing is corrected silently.
 */
#include "deckmaker/options.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "deckmaker/input_error.h"
#include "deckmaker/molecule.h"
#include "deckmaker/number_text.h"

namespace brevon::deck {
namespace {

// Plain text, not built from the code: a default, limit or unit name changed elsewhere has to be
// changed here by hand.
constexpr std::string_view kUsage =
    "usage: brevon-deck [OPTION]... FILE... > DECK\n"
    "\n"
    "Turns scans of a diatomic potential energy curve, two columns of a text\n"
    "table (distance and energy), into a deck for brevon: one case per FILE,\n"
    "in order (\"-\" is standard input). Blank lines, comment lines (starting\n"
    "with #, !, % or @) and header lines before the first point are skipped;\n"
    "columns are separated by blanks, tabs or commas, or by semicolons (then\n"
    "with decimal commas). The points are sorted by distance and converted to\n"
    "bohr and hartree from the units of the options, else of the header\n"
    "(\"R/Angstrom\", \"E (cm-1)\", xmgrace axis labels), else bohr and hartree.\n"
    "\n"
    "  --columns R,E        the columns of the distance and the energy (1,2)\n"
    "  --r-unit UNIT        bohr or angstrom (default: the header's, else bohr)\n"
    "  --e-unit UNIT        hartree, ev, kcal/mol, kj/mol or cm-1 (default: the\n"
    "                       header's, else hartree)\n"
    "  --r-range LO:HI      keep the distances from LO to HI (r-unit); either\n"
    "                       side may be left open\n"
    "  --window EMAX        keep the points around the lowest one up to EMAX\n"
    "                       above it (e-unit)\n"
    "  --norder N           the degree of the polynomial (default: two points\n"
    "                       per coefficient, at most 8; at least 4 with\n"
    "                       --molecule, 2 without)\n"
    "  --nexpnd N           0 (default): move the expansion point to the\n"
    "                       minimum of the fit; any other value: keep it\n"
    "  --shift R            the initial expansion point (r-unit; default: the\n"
    "                       distance of the lowest point)\n"
    "  --molecule M         ask for the spectroscopic constants of M: 12C16O,\n"
    "                       H2, HF, D2, 1H35Cl, Cs2, N2+ ... (no mass number:\n"
    "                       the most abundant isotope; an ion takes the\n"
    "                       neutral atoms' masses)\n"
    "  --whole-scan         after each file's --window case, a second case of\n"
    "                       every point (inside --r-range; at most 200), for\n"
    "                       the levels of the curve through the points\n"
    "  --title TEXT         the title, at most 80 characters (default: the file\n"
    "                       name, the distances kept, the window and the\n"
    "                       molecule); once for every case, or once per FILE\n"
    "  --help               show this text and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Example:  brevon-deck --r-unit angstrom --e-unit cm-1 --window 8000 \\\n"
    "            --molecule 12C16O scan.txt > co.deck\n"
    "          brevon < co.deck > co.report\n"
    "\n"
    "Exit status: 0 when the deck is written, 1 when an input is refused, 2 for\n"
    "a command line that cannot be carried out. The manual page is\n"
    "brevon-deck(1).\n";

// The noreturn mark lets callers use a value straight after the check that refuses it, and lets
// unit_value end without a return statement.
[[noreturn]] void refuse(const std::string& message) { throw UsageError(message); }

// Refuses both kinds of line end, so a title stays on one line. A title of exactly kTitleLength
// passes, and so does an empty one.
std::string title_value(std::string_view text) {
  if (text.find_first_of("\r\n") != std::string_view::npos) refuse("--title holds a line end");
  if (text.size() > static_cast<std::size_t>(kTitleLength)) {
    refuse("--title is " + std::to_string(text.size()) + " characters long; a title holds at most " +
           std::to_string(kTitleLength));
  }
  return std::string(text);
}

}  // namespace

// Takes what parse_number takes, so "1.0D-03" is a number here too, while "inf" and "1,5" are
// refused.
double number_value(std::string_view option, std::string_view text) {
  std::optional<double> value = parse_number(text);
  if (!value) refuse(std::string(option) + " takes a number, not " + quoted_text(text));
  return *value;
}

int integer_value(std::string_view option, std::string_view text) {
  std::int32_t value = 0;
  // std::from_chars reads a minus sign but no plus sign, so a leading plus is dropped first: "+5"
  // gives 5.
  std::string_view digits = text.substr(0, 1) == "+" ? text.substr(1) : text;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars stops at the first character it cannot use and reports success, hence the check
  // that it reached the end: "8.0" would otherwise pass as 8. A value beyond 32 bits, such as
  // 3000000000, comes back as an error and is refused too.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    refuse(std::string(option) + " takes a whole number, not " + quoted_text(text));
  }
  return value;
}

// Splits at the first comma. In "1,2,3" the second part is "2,3", which integer_value refuses, so
// exactly two numbers pass.
ColumnChoice columns_value(std::string_view text) {
  std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) refuse("--columns takes two column numbers, R,E, not " + quoted_text(text));
  ColumnChoice columns{integer_value("--columns", text.substr(0, comma)),
                       integer_value("--columns", text.substr(comma + 1))};
  // Later code subtracts 1 from a column to index the fields, so 0 must not get through. The order
  // is free: "2,1" takes the distance from the second column.
  if (columns.distance < 1 || columns.energy < 1) refuse("--columns counts columns from 1");
  if (columns.distance == columns.energy) refuse("--columns takes two different columns");
  return columns;
}

Unit unit_value(std::string_view option, std::span<const Unit> units, std::string_view text) {
  if (std::optional<Unit> unit = find_unit(units, text)) return *unit;
  std::string names;
  // The list in the message is built from the units passed in, so it names the ones this option
  // accepts.
  for (const Unit& unit : units) names += (names.empty() ? "" : ", ") + std::string(unit.name);
  refuse(std::string(option) + " " + quoted_text(text) + " is not a unit it knows (" + names + ")");
}

// Sets only the bounds that are written: "1.5:" sets the low one, ":3" the high one, and the other
// keeps the state it had. Equal bounds are accepted.
void range_value(std::string_view text, CaseSettings& settings) {
  std::size_t colon = text.find(':');
  // A lone ":" would leave both sides open and select nothing, so it is refused like a text
  // without a colon.
  if (colon == std::string_view::npos || text.size() == 1) {
    refuse("--r-range takes LO:HI, not " + quoted_text(text));
  }
  if (colon > 0) settings.range_low = number_value("--r-range", text.substr(0, colon));
  if (colon + 1 < text.size()) settings.range_high = number_value("--r-range", text.substr(colon + 1));
  if (settings.range_low && settings.range_high && *settings.range_low > *settings.range_high) {
    refuse("--r-range " + std::string(text) + " is empty: LO is above HI");
  }
}

std::string_view usage_text() { return kUsage; }

// Files keep the order of the command line, and so do titles. The result is complete only when the
// function returns; every refusal leaves by exception.
Options parse_options(std::span<const std::string_view> arguments) {
  Options options;
  std::vector<std::string> seen;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    // A lone "-" is a file, standard input. A negative number after an option does not arrive
    // here, because the option has already consumed it as its value.
    if (options_ended || argument == "-" || argument.substr(0, 1) != "-") {
      options.files.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    // Returns before the checks after the loop, so that help can be had without a FILE.
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      return options;
    }
    if (argument == "--version") {
      options.version = true;
      return options;
    }
    // Takes no value, so it must be handled before the code below, which would swallow the next
    // argument as one.
    if (argument == "--whole-scan") {
      if (options.whole_scan) refuse("--whole-scan is given twice");
      options.whole_scan = true;
      continue;
    }
    // Cuts at the first "="; without one, find gives npos and the name is the whole argument.
    // "--title=a=b" has the value "a=b".
    std::string name(argument.substr(0, argument.find('=')));
    std::string_view value;
    // A name shorter than the argument means there was an "=", so "--title=" has an empty value
    // and does not take the next argument.
    if (name.size() < argument.size()) {
      value = argument.substr(name.size() + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken whatever it begins with, which is what makes "--shift -1.5"
      // work.
      value = arguments[++i];
    } else {
      refuse(name + " needs a value");
    }
    // Both spellings, "--window 1" and "--window=1", are recorded under the same name, so mixing
    // them still counts as a repeat.
    if (name != "--title") {
      for (const std::string& earlier : seen) {
        if (earlier == name) refuse(name + " is given twice");
      }
      seen.push_back(name);
    }
    CaseSettings& s = options.settings;
    if (name == "--columns") {
      options.columns = columns_value(value);
    } else if (name == "--r-unit") {
      s.distance_unit = unit_value(name, distance_units(), value);
      // Tells a unit asked for from the default already in the settings; bohr may be either.
      s.distance_unit_given = true;
    } else if (name == "--e-unit") {
      s.energy_unit = unit_value(name, energy_units(), value);
      s.energy_unit_given = true;
    } else if (name == "--r-range") {
      range_value(value, s);
    } else if (name == "--window") {
      s.window = number_value(name, value);
      if (*s.window < 0.0) refuse("--window takes an energy of 0 or more, not " + quoted_text(value));
    } else if (name == "--norder") {
      s.norder = integer_value(name, value);
      if (*s.norder < 0) refuse("--norder takes a degree of 0 or more, not " + quoted_text(value));
    } else if (name == "--nexpnd") {
      s.nexpnd = integer_value(name, value);
    } else if (name == "--shift") {
      s.shift = number_value(name, value);
    } else if (name == "--molecule") {
      try {
        s.molecule = parse_molecule(value);
      } catch (const InputError& error) {
        // The notation comes from the command line, so its refusal is passed on as a usage error
        // with the message unchanged.
        refuse(error.what());
      }
    } else if (name == "--title") {
      options.titles.push_back(title_value(value));
    } else {
      refuse("unknown option " + quoted_text(name));
    }
  }
  if (options.files.empty()) refuse("no FILE given (\"-\" reads standard input)");
  if (options.whole_scan && !options.settings.window) {
    refuse("--whole-scan adds the whole scan to a --window case: without --window the case is the whole scan");
  }
  // One title fits any number of files. Two titles for three files are refused, since nothing says
  // which file lacks one.
  if (options.titles.size() > 1 && options.titles.size() != options.files.size()) {
    refuse(std::to_string(options.titles.size()) + " titles for " + std::to_string(options.files.size()) +
           (options.files.size() == 1 ? " file" : " files") + ": give one title for every case, or one per file");
  }
  return options;
}

}  // namespace brevon::deck
