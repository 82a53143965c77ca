// What brevon-scan writes of an analysed scan: its JSON line, its block of
// the summary, its section of the page, and the run's ends of each.
#pragma once

#include <string>
#include <vector>

#include "scan/scan_analysis.h"

namespace brevon::scan {

// The line of a scan (ending in "\n"): one object with "scan" {"file",
// "molecule", "masses_u", "r_unit", "e_unit", "npts", "r_range_bohr"},
// "fit" (the window case's object of brevon --json), "curve" (the
// "interpolated" object of brevon --json for every point; null without
// masses), "recommended" (the window's recommended constants; null without
// masses), "transitions" (the line list, spectrum_json.h; null without a
// dipole curve or a file of it asked for), "franck_condon" (the bands with
// --upper; else null) and "warnings" (sentences).
std::string scan_json_line(const ScanResult& result);

// How a run of brevon-scan ended.
struct ScanRunSummary {
  int exit_status = 0;
  int scans_analysed = 0;
  std::vector<ScanOutcome> failed;  // file, name and failure of each scan not analysed
};

// The run line: {"run": {"status", "exit_status", "scans_analysed", "failed": [{"file", "error"}]}}.
std::string scan_run_json_line(const ScanRunSummary& summary);

// A scan's block of the summary on standard output: its molecule and
// masses, its points and window, the recommended re, omega_e, omega_e x_e
// and Be with their uncertainties, D0 or why it is not given, the trusted
// levels of the curve through every point, and every warning.
std::string scan_summary(const ScanResult& result);

// The page: its opening, a scan's section (the scan's facts and summary,
// its curve through every point with its levels, then the window's case as
// brevon --html shows it), and the closing with the list of scans.
std::string scan_page_opening();
std::string scan_page_section(int scan_number, const ScanResult& result);
std::string scan_page_closing(const ScanRunSummary& summary, const std::vector<std::string>& analysed_names);

}  // namespace brevon::scan
