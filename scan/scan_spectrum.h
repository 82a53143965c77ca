// The spectrum of a scan in brevon-scan: its dipole moment curve (the
// scan's column after the energy, or --dipole FILE), the line list of its
// curve through the points (line_intensities.h), a second state's curve
// (--upper FILE) with the Franck-Condon factors of the bands between the two
// (franck_condon.h), and the files of the line list (--exomol, --linelist).
#pragma once

#include <string>
#include <vector>

#include "deckmaker/deck_case.h"
#include "deckmaker/scan_table.h"
#include "scan/scan_analysis.h"
#include "scan/scan_options.h"

namespace brevon::scan {

// The highest temperature of PREFIX.pf, when --temperature is not higher.
inline constexpr double kPartitionTableKelvin = 5000.0;

// The columns to read a scan with: options.columns, and the dipole
// moment's, the column after the energy, when its head says it is one (it
// names a dipole unit, or begins with "mu" or "dipole"), when the table
// has no heads over it, or when --dipole-unit says the scan has one, and
// --dipole gives none. A column of numbers there that is read without a
// head, or left because its head names something else, is noted in
// `warnings`.
deck::ColumnChoice dipole_columns(std::string_view text, const ScanOptions& options,
                                  std::vector<std::string>& warnings);

// Reads the scan's dipole column (from `points`, by increasing distance,
// inside --r-range) or --dipole's file, and --upper's and
// --transition-dipole's files, into result, in bohr, hartree and e a0.
// Another file's units: its header's, else the scan's (the dipole's:
// --dipole-unit, else its head's, else debye). Throws std::runtime_error
// naming the file and line of what cannot be read.
void prepare_spectrum(const std::vector<deck::ScanPoint>& points, const deck::ScanTable& table,
                      const deck::CaseSettings& file_settings, const ScanOptions& options, ScanResult& result);

// The line list (when the masses are known and there is a dipole or a file
// of it is asked for) and the bands (with --upper), with their warnings.
void analyse_spectrum(ScanResult& result, const ScanOptions& options);

// Writes --exomol's and --linelist's files, each whole or not at all; the
// reason of each file that is not written ("--exomol: cannot create ...").
std::vector<std::string> write_spectrum_files(const ScanResult& result, const ScanOptions& options);

}  // namespace brevon::scan
