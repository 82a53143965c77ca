// One scan file analysed in process: read as brevon-deck reads it, the
// polynomial of the window around its minimum by the legacy program's own
// run and the analysis of brevon --json, and every level of the curve
// through all its points.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "analysis/case_analysis.h"
#include "analysis/franck_condon.h"
#include "analysis/line_intensities.h"
#include "deckmaker/molecule.h"
#include "scan/scan_options.h"

namespace brevon::scan {

// A scan file's bytes and its names.
struct ScanSource {
  std::string file;  // as given on the command line: a path, or "-"
  std::string name;  // as messages name it: the path, or "standard input"
  std::string text;
};

struct ScanResult {
  std::string file;
  std::string name;
  std::optional<deck::Molecule> molecule;  // from --molecule or the file's "# molecule:" line
  std::optional<AtomMasses> masses_u;      // the molecule's, or --masses; empty without either
  std::string r_unit, e_unit;              // the units the file was read in ("angstrom", "cm-1")
  std::optional<double> asymptote_hartree;  // --asymptote, read in the file's energy unit
  std::vector<double> distance_bohr;       // every point inside --r-range, by increasing distance
  std::vector<double> energy_hartree;
  double window_cm = 0.0;                  // the window asked for or chosen, cm-1 above the lowest point
  // The window case as the run finished it, with the masses given to it
  // where its report has no constants, and its analysis.
  analysis::CaseInput fit_input;
  std::optional<analysis::CaseAnalysis> fit;
  std::string fit_json;  // its line of brevon --json, without the line end
  std::optional<analysis::PointsCurveLevels> curve;  // every point's curve, when the masses are known
  // The spectrum's curves (scan_spectrum.h), in bohr and atomic units: the
  // dipole moment, a second state's energies, the transition dipole; and
  // what was made of them.
  std::vector<double> dipole_distance_bohr, dipole_au;
  std::string dipole_unit;  // the unit the dipole was read in
  std::vector<double> upper_distance_bohr, upper_energy_hartree;
  std::vector<double> transition_dipole_distance_bohr, transition_dipole_au;
  std::optional<analysis::LineList> transitions;
  std::optional<analysis::FranckCondon> bands;
  // The reading's notes and warnings ("co.txt:3: note: ..."), and those of
  // the scan as a whole and of its curve, as sentences.
  std::vector<std::string> warnings;
};

// A scan analysed, or the reason it could not be ("co.txt:12: the distance
// 'x' (column 1) is not a number").
struct ScanOutcome {
  std::string file;
  std::string name;
  std::optional<ScanResult> result;
  std::string failure;
};

// Reads the scan and runs its window case through the legacy program in this
// process (one such run at a time: it holds in_memory_run_lock()). The
// window: --window CM, else the points up to kDefaultWindowCm above the
// lowest, narrowed to the 200 the program takes and widened to 9 points
// when the scan has them. Returns the outcome with the analyses still to do.
ScanOutcome prepare_scan(const ScanSource& source, const ScanOptions& options);

// The window case's analysis and JSON line; the curve through every point.
void analyse_fit(ScanResult& result, const analysis::AnalysisOptions& options);
void analyse_curve(ScanResult& result, const analysis::AnalysisOptions& options);
// The same, then the scan's spectrum (scan_spectrum.h).
void analyse_curve(ScanResult& result, const ScanOptions& options);

// Every source, in order: each prepared on the calling thread, its two
// analyses on `threads` worker threads (0: on the calling thread), and
// `finished` called on the calling thread with each outcome in the sources'
// order as soon as it and those before it are complete.
void analyse_scans(const std::vector<ScanSource>& sources, const ScanOptions& options, int threads,
                   const std::function<void(ScanOutcome&)>& finished);

// The lock of the legacy run in memory, whose signal handler and traps are
// the process's: whoever runs it in this process holds this.
std::mutex& in_memory_run_lock();

// The molecule a scan file names on a comment line of its own, "# molecule:
// CsI" (the mark '#', '!' or '%'; "molecule" in any letter case; ':' or
// '='), and that line; empty when it names none. Throws InputError for a
// notation parse_molecule refuses, or for two lines naming two molecules.
struct NamedMolecule {
  deck::Molecule molecule;
  int line = 0;
};
std::optional<NamedMolecule> molecule_of_header(std::string_view text);

// The notation of a molecule that parse_molecule reads back: "12C16O", "14N14N+".
std::string molecule_notation(const deck::Molecule& molecule);

}  // namespace brevon::scan
