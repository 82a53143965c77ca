/*
 * Turns the arguments of brevon-scan into a ScanOptions, driven by the table kRows: a row holds an
 * option's name, its value's name, its help and a function that checks the value and stores it.
 * parse_scan_options splits an argument into name and value, finds the row and calls its function;
 * the rules that tie several options together are checked once all are read. usage_text prints the
 * same table, so a new row shows up in both. Checks made here fail through refuse, which throws
 * UsageError.
 */
#include "scan/scan_options.h"

#include <cmath>

#include "deckmaker/input_error.h"
#include "deckmaker/molecule.h"
#include "deckmaker/number_text.h"
#include "deckmaker/units.h"

namespace brevon::scan {
namespace {

using deck::quoted_text;

// Being [[noreturn]], it lets the code after a check rely on it, as parse_scan_options does when
// it uses the row pointer after refusing a null one.
[[noreturn]] void refuse(const std::string& message) { throw UsageError(message); }

// Both ends are accepted: --jobs takes 1 and kMaxJobs themselves.
int bounded_integer(std::string_view option, std::string_view text, int low, int high) {
  const int value = deck::integer_value(option, text);
  if (value < low || value > high) {
    refuse(std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
           std::to_string(high) + ", not " + quoted_text(text));
  }
  return value;
}

double positive_number(std::string_view option, std::string_view text) {
  const double value = deck::number_value(option, text);
  // Written as !(value > 0.0) so that NaN, which fails the comparison, is refused along with zero
  // and the negatives; infinity passes that test and is caught by isfinite.
  if (!(value > 0.0) || !std::isfinite(value)) {
    refuse(std::string(option) + " takes a positive number, not " + quoted_text(text));
  }
  return value;
}

// Cuts at the first comma, so "12,16" gives 12 and 16; a further comma stays in the second part
// and is left to the number's own check.
AtomMasses masses_value(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) refuse("--masses takes two atomic masses in u, A,B, not " + quoted_text(text));
  return {positive_number("--masses", text.substr(0, comma)), positive_number("--masses", text.substr(comma + 1))};
}

// Refusing a leading '-' keeps "--json --html page.html" from taking "--html" as the file to
// write, and means that "-" is not a standard stream for these options.
std::string file_value(std::string_view option, std::string_view text) {
  if (text.empty() || text.front() == '-') {
    refuse(std::string(option) + " takes a file name that does not begin with '-', not " + quoted_text(text));
  }
  return std::string(text);
}

// The rows stand in the order of --help. An empty value name marks a flag, whose function is
// called with an empty value. The functions capture nothing, which is what lets them convert to
// the plain pointer OptionRow::take. A line break inside a help text starts a new indented line in
// usage_text, so the texts are broken by hand.
constexpr OptionRow kRows[] = {
    {"--molecule", "M",
     "the molecule of every SCAN: 12C16O, HF, CsI, N2+ ... (no\n"
     "mass number: the most abundant isotope); without it, a\n"
     "SCAN's own line '# molecule: M'",
     [](std::string_view value, ScanOptions& o) {
       // A refused notation arrives as an InputError; it is thrown on with the same text as a
       // UsageError, which is what parse_scan_options promises for an invalid value.
       try {
         o.settings.molecule = deck::parse_molecule(value);
       } catch (const deck::InputError& error) {
         refuse(error.what());
       }
     }},
    {"--masses", "A,B", "the atomic masses (u) of the two atoms, for scans that\nname no molecule",
     [](std::string_view value, ScanOptions& o) { o.masses = masses_value(value); }},
    {"--window", "CM",
     "the polynomial's points: those around the lowest one up\n"
     "to CM cm-1 above it, thinned to 200 at most (default:\n"
     "8000, widened to 9 points at least)",
     [](std::string_view value, ScanOptions& o) {
       o.window_cm = deck::number_value("--window", value);
       // Zero is allowed, and the negated test refuses NaN as well as a negative energy.
       if (!(*o.window_cm >= 0.0)) refuse("--window takes an energy of 0 or more, not " + quoted_text(value));
     }},
    {"--asymptote", "E",
     "the curve's dissociation limit, in the scan's energy unit\n"
     "(default: the points', or the fitted tail's)",
     [](std::string_view value, ScanOptions& o) { o.asymptote = deck::number_value("--asymptote", value); }},
    {"--r-unit", "UNIT", "bohr or angstrom (default: the header's, else bohr)",
     [](std::string_view value, ScanOptions& o) {
       // The unit alone could not tell a bohr asked for from the default bohr, so the flag records
       // that the command line gave it.
       o.settings.distance_unit = deck::unit_value("--r-unit", deck::distance_units(), value);
       o.settings.distance_unit_given = true;
     }},
    {"--e-unit", "UNIT", "hartree, ev, kcal/mol, kj/mol or cm-1 (default: the\nheader's, else hartree)",
     [](std::string_view value, ScanOptions& o) {
       o.settings.energy_unit = deck::unit_value("--e-unit", deck::energy_units(), value);
       o.settings.energy_unit_given = true;
     }},
    {"--columns", "R,E", "the columns of the distance and the energy (1,2)",
     [](std::string_view value, ScanOptions& o) { o.columns = deck::columns_value(value); }},
    {"--r-range", "LO:HI", "keep the distances from LO to HI (r-unit); either side\nmay be left open",
     [](std::string_view value, ScanOptions& o) { deck::range_value(value, o.settings); }},
    {"--norder", "N", "the polynomial's degree (default: two points per\ncoefficient, from 4 to 8)",
     [](std::string_view value, ScanOptions& o) {
       o.settings.norder = bounded_integer("--norder", value, 0, deck::kMaxOrderForConstants);
     }},
    {"--jmax", "N|auto",
     "the highest J of the rotational terms, 0 to 200, or auto\n"
     "(the default: while v = 0's population at the\n"
     "temperature holds 1e-3 of J = 0's)",
     [](std::string_view value, ScanOptions& o) {
       // An empty jmax stands for auto, so "auto" clears the field instead of storing a number.
       if (value == "auto") {
         o.analysis.jmax.reset();
       } else {
         o.analysis.jmax = bounded_integer("--jmax", value, 0, kMaxJmax);
       }
     }},
    {"--temperature", "K", "the temperature of the band's strengths and of --jmax\nauto, in kelvin (default 296)",
     [](std::string_view value, ScanOptions& o) {
       // The value is stored before its upper limit is tested; that does no harm, because the
       // refusal throws and these options are not returned.
       o.analysis.temperature_k = positive_number("--temperature", value);
       if (o.analysis.temperature_k > kHighestTemperature) {
         refuse("--temperature takes at most " + deck::shortest_text(kHighestTemperature) + " K, not " +
                quoted_text(value));
       }
     }},
    {"--dipole", "FILE", "the dipole moment curve: r and mu at its own distances\n(default: the scan's column after the energy, when it has\none)",
     [](std::string_view value, ScanOptions& o) { o.spectrum.dipole_path = file_value("--dipole", value); }},
    {"--dipole-unit", "UNIT", "debye or au, of the dipole moments (default: the head's,\nelse debye)",
     [](std::string_view value, ScanOptions& o) {
       o.spectrum.dipole_unit = deck::unit_value("--dipole-unit", deck::dipole_units(), value);
     }},
    {"--vmax", "N", "the highest v of the line list (default 10)",
     [](std::string_view value, ScanOptions& o) { o.spectrum.vmax = bounded_integer("--vmax", value, 0, 1000); }},
    {"--abundance", "X", "the isotopologue's abundance, above 0 and at most 1, in the\nline intensities (default 1)",
     [](std::string_view value, ScanOptions& o) {
       // positive_number has already refused zero, the negatives and NaN, so just the upper end is
       // left to test; exactly 1 is accepted.
       o.spectrum.abundance = positive_number("--abundance", value);
       if (o.spectrum.abundance > 1.0) refuse("--abundance takes a number above 0 and at most 1, not " + quoted_text(value));
     }},
    {"--exomol", "PREFIX", "also write PREFIX.states, PREFIX.trans and PREFIX.pf: the\nline list in ExoMol's formats",
     [](std::string_view value, ScanOptions& o) { o.spectrum.exomol_prefix = file_value("--exomol", value); }},
    {"--linelist", "FILE", "also write FILE: the line list as CSV",
     [](std::string_view value, ScanOptions& o) { o.spectrum.linelist_path = file_value("--linelist", value); }},
    {"--upper", "FILE", "a second electronic state's curve, read as the scan is: the\nFranck-Condon factors of the bands between the two",
     [](std::string_view value, ScanOptions& o) { o.spectrum.upper_path = file_value("--upper", value); }},
    {"--transition-dipole", "FILE", "the electronic transition dipole: r and Me at its own\ndistances (with --upper: the bands' Einstein A)",
     [](std::string_view value, ScanOptions& o) {
       o.spectrum.transition_dipole_path = file_value("--transition-dipole", value);
     }},
    {"--te", "CM", "the upper state's term above the lower in cm-1 (default:\nthe difference of the two curves' minima)",
     [](std::string_view value, ScanOptions& o) { o.spectrum.te_cm = deck::number_value("--te", value); }},
    {"--json", "FILE", "also write FILE: JSON Lines, one object a scan, then a\nrun line",
     [](std::string_view value, ScanOptions& o) { o.json_path = file_value("--json", value); }},
    {"--html", "FILE", "also write FILE: one page, a section a scan",
     [](std::string_view value, ScanOptions& o) { o.html_path = file_value("--html", value); }},
    {"--jobs", "N", "analyse on N threads (default: the processors)",
     [](std::string_view value, ScanOptions& o) { o.jobs = bounded_integer("--jobs", value, 1, kMaxJobs); }},
    {"--help", "", "show this text and exit", [](std::string_view, ScanOptions& o) { o.help = true; }},
    {"--version", "", "show the version and exit", [](std::string_view, ScanOptions& o) { o.version = true; }},
};

// Compares whole names, so a shortened "--mol" finds nothing and is refused as unknown. The
// pointer is into the static table and stays valid; nullptr means no such option.
const OptionRow* row_named(std::string_view name) {
  for (const OptionRow& row : kRows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

}  // namespace

std::span<const OptionRow> option_rows() { return kRows; }

std::string usage_text() {
  std::string text =
      "usage: brevon-scan [OPTION]... SCAN...\n"
      "\n"
      "Analyses scans of a diatomic potential energy curve, each a text table\n"
      "of distances and energies read as brevon-deck reads it (\"-\" is standard\n"
      "input): the polynomial of the window around the minimum, by brevon's own\n"
      "fit and its analysis, and every level of the curve through all the\n"
      "points. One summary a scan on standard output.\n"
      "\n";
  for (const OptionRow& row : kRows) {
    std::string head = "  " + std::string(row.name) + (row.value_name.empty() ? "" : " " + std::string(row.value_name));
    std::string_view help = row.help;
    bool first = true;
    // Takes one line of the help a turn. The last line has no break, so everything left is removed
    // and the loop ends.
    while (!help.empty()) {
      const std::size_t end = help.find('\n');
      const std::string_view line = help.substr(0, end);
      std::string lead = first ? head : "";
      // Help lines start after 21 characters: "  --molecule M" has 14 and is filled up with
      // blanks. A longer head, such as the 26 characters of "  --transition-dipole FILE", keeps
      // one blank before its help, while the lines below it go back to 21.
      lead.resize(std::max<std::size_t>(lead.size() + 1, 21), ' ');
      text += lead + std::string(line) + "\n";
      help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
      first = false;
    }
  }
  text +=
      "\n"
      "Example:  brevon-scan --molecule 12C16O --json co.json co.txt\n"
      "\n"
      "Exit status: 0 when every scan is analysed, 1 when one is not (the others\n"
      "are still analysed and written), 2 for a command line that cannot be\n"
      "carried out. The manual page is brevon-scan(1).\n";
  return text;
}

// Goes through the arguments once, checking each value as it is met, so the first bad one is the
// one reported. Rules between options wait until after the loop because the options may come in
// any order.
ScanOptions parse_scan_options(std::span<const std::string_view> arguments) {
  ScanOptions options;
  std::vector<std::string_view> seen;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // This test comes before the one for "--", so after a first "--" everything is a file, even
    // "--json" or a second "--".
    if (options_ended || argument == "-" || !argument.starts_with("-")) {
      options.files.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    // The name ends at the first '='; without one, find gives npos and substr keeps the whole
    // argument. "-h" is the one short form, and is looked up as "--help".
    const std::string_view name = argument == "-h" ? "--help" : argument.substr(0, argument.find('='));
    const OptionRow* row = row_named(name);
    if (row == nullptr) refuse("unknown option " + quoted_text(name));
    std::string_view value;
    if (row->value_name.empty()) {
      // A name shorter than its argument means that an '=' was cut off. "-h" passes, since
      // "--help" is longer than it.
      if (name.size() < argument.size()) refuse(std::string(name) + " takes no value");
    } else if (name.size() < argument.size()) {
      // Skips the '=' itself. "--json=" therefore gives an empty value, not a missing one, and
      // file_value refuses it.
      value = argument.substr(name.size() + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like, so that a negative number can follow
      // its option; a row that must not swallow another option has to check for it, as file_value
      // does. Advancing i keeps the loop from reading the value again as an argument.
      value = arguments[++i];
    } else {
      refuse(std::string(name) + " needs " + std::string(row->value_name));
    }
    // A repeat is refused before its value is taken, even when both values agree, so a later one
    // cannot silently replace an earlier one.
    for (std::string_view earlier : seen) {
      if (earlier == name) refuse(std::string(name) + " is given twice");
    }
    seen.push_back(row->name);
    row->take(value, options);
    // Leaves before the checks below, so --help needs no SCAN and the arguments after it are not
    // read; an error in an earlier argument has already been thrown.
    if (options.help || options.version) return options;
  }
  if (options.files.empty()) refuse("no SCAN given (\"-\" reads standard input)");
  if (options.settings.molecule && options.masses) {
    refuse("--molecule names the atoms and their masses: --masses is for scans that name no molecule");
  }
  const SpectrumOptions& spectrum = options.spectrum;
  // A dipole or upper curve belongs to one scan, and the named output files have room for one line
  // list. --transition-dipole and --te need no entry here: they require --upper, which has one.
  if (options.files.size() > 1) {
    for (const auto& [given, name] : {std::pair{spectrum.dipole_path.has_value(), "--dipole"},
                                      std::pair{spectrum.exomol_prefix.has_value(), "--exomol"},
                                      std::pair{spectrum.linelist_path.has_value(), "--linelist"},
                                      std::pair{spectrum.upper_path.has_value(), "--upper"}}) {
      if (given) refuse(std::string(name) + " is for one SCAN, and " + std::to_string(options.files.size()) + " are given");
    }
  }
  if (spectrum.transition_dipole_path && !spectrum.upper_path) refuse("--transition-dipole needs --upper");
  if (spectrum.te_cm && !spectrum.upper_path) refuse("--te needs --upper");
  if (options.json_path && options.html_path && *options.json_path == *options.html_path) {
    refuse("--json and --html name the same file");
  }
  return options;
}

}  // namespace brevon::scan
