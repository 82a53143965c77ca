// The command line of brevon-scan: a table of options, each with the field
// of ScanOptions it sets, so an option is one row and one field.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/case_analysis.h"
#include "analysis/line_intensities.h"
#include "deckmaker/deck_case.h"
#include "deckmaker/options.h"
#include "deckmaker/scan_table.h"
#include "driver/arguments.h"

namespace brevon::scan {

using deck::UsageError;

// The points of the polynomial's default window: up to this far above the
// lowest point.
inline constexpr double kDefaultWindowCm = 8000.0;

// What the spectrum of a scan takes besides the scan (scan_spectrum.h).
struct SpectrumOptions {
  std::optional<std::string> dipole_path;       // --dipole FILE: r and mu at its own distances
  std::optional<deck::Unit> dipole_unit;        // --dipole-unit: debye or au (default: the head's, else debye)
  int vmax = analysis::kDefaultVmax;            // --vmax
  double abundance = 1.0;                       // --abundance
  std::optional<std::string> exomol_prefix;     // --exomol PREFIX
  std::optional<std::string> linelist_path;     // --linelist FILE
  std::optional<std::string> upper_path;        // --upper FILE: a second curve
  std::optional<std::string> transition_dipole_path;  // --transition-dipole FILE
  std::optional<double> te_cm;                  // --te
  // Whether the scan's line list is asked for whatever the dipole: its
  // files need its states and partition function.
  bool files_asked() const { return exomol_prefix || linelist_path; }
};

struct ScanOptions {
  bool help = false;
  bool version = false;
  deck::ColumnChoice columns;       // --columns
  deck::CaseSettings settings;      // --r-unit, --e-unit, --r-range, --norder, --molecule
  std::optional<double> window_cm;  // --window: the polynomial's window, cm-1 above the lowest point
  std::optional<double> asymptote;  // --asymptote: the dissociation limit, in each scan's energy unit
  std::optional<AtomMasses> masses;  // --masses A,B: for the scans that name no molecule
  analysis::AnalysisOptions analysis;  // --jmax, --temperature
  std::optional<std::string> json_path;  // --json FILE
  std::optional<std::string> html_path;  // --html FILE
  std::optional<int> jobs;               // --jobs N
  SpectrumOptions spectrum;              // --dipole, --upper ... (one SCAN)
  std::vector<std::string> files;        // "-" is standard input
};

// One option: its name, the name of its value (empty for a flag), its lines
// of --help, and how its value is taken (throws UsageError).
struct OptionRow {
  std::string_view name;
  std::string_view value_name;
  std::string_view help;
  void (*take)(std::string_view value, ScanOptions& options);
};

// Every option, in the order --help lists them.
std::span<const OptionRow> option_rows();

// Reads the arguments after the program name, as GNU programs do: options
// and files in any order, a value as the next argument or after "="
// ("--window 8000", "--window=8000"), "-" for standard input, "--" ends the
// options. Throws UsageError for an unknown or repeated option, a missing or
// invalid value, no FILE, --molecule with --masses, or --json and --html
// naming one file. With --help or --version nothing else is checked.
ScanOptions parse_scan_options(std::span<const std::string_view> arguments);

// The text of --help, from the table.
std::string usage_text();

}  // namespace brevon::scan
