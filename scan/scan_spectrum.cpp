/*
 * Turns the extra inputs of a scan into its spectrum and writes that spectrum to files. The work
 * passes through a ScanResult: dipole_columns picks the columns to read, prepare_spectrum fills
 * the dipole, upper-state and transition-dipole curves in atomic units, analyse_spectrum computes
 * the line list and the bands from them, and write_spectrum_files writes the line list out. They
 * must run in that order, since the later steps see just what the earlier ones left in the result.
 * Input that cannot be read throws, while output files that cannot be written come back as
 * sentences.
 */
#include "scan/scan_spectrum.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "spectro/atomic_masses.h"
#include "deckmaker/header_units.h"
#include "deckmaker/input_error.h"
#include "deckmaker/input_file.h"
#include "deckmaker/units.h"
#include "outputs/sink/line_list_files.h"

namespace brevon::scan {
namespace {

// Taken by its place in the table, so reordering kDipoleUnits would change the default unit of
// dipole moments.
constexpr deck::Unit kDebye = physical::kDipoleUnits[0];

// Two columns of another file, by increasing distance, in bohr and in the
// atomic units of the second column's quantity.
struct TwoColumns {
  std::vector<double> r, values;
  std::string unit;  // the second column's unit, as named
};

std::runtime_error file_error(const std::string& path, int line, const std::string& what) {
  return std::runtime_error(path + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what);
}

// Throws a plain runtime_error that already names the path, so the InputError handlers around its
// calls let it through and the path is not put in front twice.
std::string text_of(const std::string& path) {
  std::string failure;
  std::optional<std::string> text = deck::read_input_file(path, nullptr, failure);
  if (!text) throw file_error(path, 0, failure);
  return *text;
}

// A dipole file: r (its head's unit, else the scan's) and mu (--dipole-unit,
// else its head's, else debye).
TwoColumns dipole_file(const std::string& path, const deck::CaseSettings& scan, const ScanOptions& options) {
  try {
    // Distance is column 1 and the moment column 2 here, whatever options.columns says of the
    // scan.
    const deck::ScanTable table = deck::read_scan_table(text_of(path), {1, 2, 0});
    const deck::Unit r_unit = table.distance_unit ? table.distance_unit->unit : scan.distance_unit;
    std::optional<deck::Unit> named;
    if (table.points.empty()) throw deck::InputError(0, "it holds no points");
    TwoColumns out;
    const deck::Unit mu_unit = options.spectrum.dipole_unit.value_or(kDebye);
    out.unit = std::string(mu_unit.name);
    std::vector<deck::ScanPoint> points = table.points;
    // The curve goes out by increasing distance whatever the order in the file; points at equal
    // distances keep their file order and are both kept.
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
    for (const deck::ScanPoint& p : points) {
      out.r.push_back(deck::to_atomic_units(p.distance, r_unit));
      // The reader has no name for a second column but energy, so p.energy holds the moment here
      // and is converted with the dipole's unit.
      out.values.push_back(deck::to_atomic_units(p.energy, mu_unit));
    }
    return out;
  } catch (const deck::InputError& error) {
    throw file_error(path, error.line(), error.what());
  }
}

// The nuclear-spin weights and whether the molecule has a dipole spectrum,
// from its isotopes; g_ns = 1 with a warning where a spin is not known.
struct Spins {
  analysis::SpinWeights weights;
  // Stays true when the molecule is not named, so an unknown molecule is treated as one that can
  // have lines.
  bool dipole_allowed = true;
  std::optional<std::string> warning;
};

// Looks the isotope up by symbol and mass number to get the atomic number the spin is asked for
// with; nullopt when the table has no such nuclide. Spins are handled doubled to stay whole
// numbers: 7 for a spin of 7/2.
std::optional<int> twice_spin_of(const deck::Isotope& isotope) {
  for (const AtomicMass& nuclide : atomic_masses()) {
    if (nuclide.symbol == isotope.symbol && nuclide.mass_number == isotope.mass_number) {
      return analysis::twice_nuclear_spin(nuclide.atomic_number, nuclide.mass_number);
    }
  }
  return std::nullopt;
}

Spins spins_of(const ScanResult& result) {
  Spins spins;
  if (!result.molecule) {
    spins.warning = "The scan names no molecule, so its nuclear spins are not known: the states' degeneracies and "
                    "the partition function take g_ns = 1 (give --molecule for ExoMol's g_ns).";
    return spins;
  }
  const deck::Molecule& m = *result.molecule;
  const bool same = m.first.symbol == m.second.symbol && m.first.mass_number == m.second.mass_number;
  // Two atoms of the same nuclide make a molecule with no dipole moment by symmetry. Both symbol
  // and mass number must match, so 35Cl37Cl still counts as allowed. It is set before the spins
  // are looked up, so it holds even when they are not known.
  spins.dipole_allowed = !same;
  const std::optional<int> a = twice_spin_of(m.first), b = twice_spin_of(m.second);
  if (!a || !b) {
    // Names the first atom when its spin is missing, else the second; when both are missing, just
    // the first is named.
    spins.warning = "The nuclear spin of " + std::to_string((a ? m.second : m.first).mass_number) +
                    std::string((a ? m.second : m.first).symbol) +
                    " is not known here: the states' degeneracies and the partition function take g_ns = 1.";
    return spins;
  }
  spins.weights = analysis::spin_weights(*a, *b, same);
  return spins;
}

// Folds A to Z alone, so the bytes of a head outside ASCII are compared as they stand. A prefix is
// enough: "Dipole/D" and "mu (a.u.)" both match.
bool names_a_dipole(std::string_view head) {
  std::string lower;
  for (char c : head) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower.starts_with("mu") || lower.starts_with("dipole") || lower.starts_with("\xce\xbc");
}

}  // namespace

deck::ColumnChoice dipole_columns(std::string_view text, const ScanOptions& options,
                                  std::vector<std::string>& warnings) {
  deck::ColumnChoice columns = options.columns;
  if (options.spectrum.dipole_path) return columns;
  // One past the further of the two columns: distance 1 and energy 2 give 3, and so do distance 2
  // and energy 1.
  const int column = std::max(columns.distance, columns.energy) + 1;
  const deck::ScanTable plain = deck::read_scan_table(text, columns);
  const auto& heads = plain.column_heads;
  // Columns count from 1 and heads from 0. Null when the heads stop short of this column, which
  // includes a table with no heads; the pointer is into `plain`, which must outlive it.
  const deck::ColumnHead* head = static_cast<std::size_t>(column) <= heads.size() ? &heads[std::size_t(column - 1)] : nullptr;
  const bool headed = head && (names_a_dipole(head->text) || deck::unit_named(head->unit_word, deck::Quantity::dipole));
  if (headed || options.spectrum.dipole_unit) {
    columns.dipole = column;
    return columns;
  }
  // Neither a head nor an option vouches for the column, so a trial read finds out whether it
  // holds numbers before anything is said about it.
  deck::ColumnChoice probe = columns;
  probe.dipole = column;
  try {
    if (plain.points.empty() || !deck::read_scan_table(text, probe).points.front().dipole) return columns;
  } catch (const deck::InputError&) {
    return columns;  // not a column of numbers on every line: no dipole, nothing to say
  }
  if (head) {
    // A head that names something else (an uncertainty, a weight): not a dipole.
    warnings.push_back("Column " + std::to_string(column) + " of the scan is not read as a dipole moment: its head "
                       "does not name one (such as Dipole/D or mu (a.u.)); --dipole-unit debye or au reads it.");
    return columns;
  }
  // A column of numbers after the energy with no head at all is the dipole
  // moment, in debye unless --dipole-unit says otherwise; said so, since a
  // file may carry something else there.
  warnings.push_back("Column " + std::to_string(column) + " of the scan, which has no head, is read as the dipole "
                     "moment in debye; --dipole-unit au reads it in atomic units.");
  columns.dipole = column;
  return columns;
}

void prepare_spectrum(const std::vector<deck::ScanPoint>& points, const deck::ScanTable& table,
                      const deck::CaseSettings& file_settings, const ScanOptions& options, ScanResult& result) {
  const SpectrumOptions& spectrum = options.spectrum;
  if (spectrum.dipole_path) {
    // A file given with --dipole wins over a dipole column in the scan.
    TwoColumns dipole = dipole_file(*spectrum.dipole_path, file_settings, options);
    result.dipole_distance_bohr = std::move(dipole.r);
    result.dipole_au = std::move(dipole.values);
    result.dipole_unit = dipole.unit;
  } else if (!points.empty() && points.front().dipole) {
    // The last assignment wins: --dipole-unit over the column's head, and the head over debye.
    deck::Unit unit = kDebye;
    if (table.dipole_unit) unit = table.dipole_unit->unit;
    if (spectrum.dipole_unit) unit = *spectrum.dipole_unit;
    result.dipole_unit = std::string(unit.name);
    // Just the first point was tested for a dipole, so this relies on the points having one
    // throughout. The values are appended, so the result must come in with these vectors empty.
    for (const deck::ScanPoint& p : points) {
      result.dipole_distance_bohr.push_back(deck::to_atomic_units(p.distance, file_settings.distance_unit));
      result.dipole_au.push_back(deck::to_atomic_units(*p.dipole, unit));
    }
  }
  if (spectrum.upper_path) {
    try {
      const deck::ScanTable upper = deck::read_scan_table(text_of(*spectrum.upper_path), options.columns);
      std::vector<deck::Warning> remarks;
      // The scan's units stand in where the options give none, and must be in place before
      // settings_for_file looks at the upper file's own head.
      deck::CaseSettings settings = options.settings;
      if (!settings.distance_unit_given) settings.distance_unit = file_settings.distance_unit;
      if (!settings.energy_unit_given) settings.energy_unit = file_settings.energy_unit;
      const deck::CaseSettings upper_settings = deck::settings_for_file(upper, settings, remarks);
      for (const deck::ScanPoint& p : upper.points) {
        result.upper_distance_bohr.push_back(deck::to_atomic_units(p.distance, upper_settings.distance_unit));
        result.upper_energy_hartree.push_back(deck::to_atomic_units(p.energy, upper_settings.energy_unit));
      }
    } catch (const deck::InputError& error) {
      throw file_error(*spectrum.upper_path, error.line(), error.what());
    }
  }
  if (spectrum.transition_dipole_path) {
    TwoColumns me = dipole_file(*spectrum.transition_dipole_path, file_settings, options);
    result.transition_dipole_distance_bohr = std::move(me.r);
    result.transition_dipole_au = std::move(me.values);
  }
}

void analyse_spectrum(ScanResult& result, const ScanOptions& options) {
  // Without masses or a curve both transitions and bands stay unset, which write_spectrum_files
  // relies on.
  if (!result.masses_u || !result.curve) return;
  const SpectrumOptions& spectrum = options.spectrum;
  // In u, as the masses are: 1 and 3 give 3 / 4 = 0.75.
  const double reduced_mass = (result.masses_u->first_u * result.masses_u->second_u) /
                              (result.masses_u->first_u + result.masses_u->second_u);
  // A requested file is reason enough without a dipole, since the states and the partition
  // function need none.
  if (!result.dipole_au.empty() || spectrum.files_asked()) {
    const Spins spins = spins_of(result);
    analysis::LineListInput input;
    input.distance_bohr = result.distance_bohr;
    input.energy_hartree = result.energy_hartree;
    input.dipole_distance_bohr = result.dipole_distance_bohr;
    input.dipole_au = result.dipole_au;
    input.reduced_mass_u = reduced_mass;
    input.vmax = spectrum.vmax;
    input.jmax = result.curve->reach.jmax;  // the J the levels' terms reach
    input.temperature_k = options.analysis.temperature_k;
    input.abundance = spectrum.abundance;
    input.spins = spins.weights;
    input.dipole_allowed = spins.dipole_allowed;
    if (spectrum.exomol_prefix) input.partition_temperature_max_k = kPartitionTableKelvin;
    result.transitions = analysis::line_list(input);
    if (result.dipole_unit.empty()) result.dipole_unit = "debye";
    if (spins.warning) result.warnings.push_back(*spins.warning);
    // Not said of two identical nuclides, where a dipole curve would not bring lines either.
    if (result.dipole_au.empty() && spins.dipole_allowed) {
      result.warnings.push_back("The scan has no dipole moment curve (a column after the energy, or --dipole), so its "
                                "line list has states and a partition function but no lines.");
    }
    result.warnings.insert(result.warnings.end(), result.transitions->warnings.begin(),
                           result.transitions->warnings.end());
  }
  // Independent of the line list: the bands need no dipole curve of the scan, and the transition
  // dipole is passed on empty when no file gave one.
  if (spectrum.upper_path) {
    analysis::FranckCondonInput input;
    input.lower_distance_bohr = result.distance_bohr;
    input.lower_energy_hartree = result.energy_hartree;
    input.upper_distance_bohr = result.upper_distance_bohr;
    input.upper_energy_hartree = result.upper_energy_hartree;
    input.reduced_mass_u = reduced_mass;
    input.te_cm = spectrum.te_cm;
    input.dipole_distance_bohr = result.transition_dipole_distance_bohr;
    input.dipole_au = result.transition_dipole_au;
    result.bands = analysis::franck_condon(input);
    result.warnings.insert(result.warnings.end(), result.bands->warnings.begin(), result.bands->warnings.end());
  }
}

std::vector<std::string> write_spectrum_files(const ScanResult& result, const ScanOptions& options) {
  const SpectrumOptions& spectrum = options.spectrum;
  std::vector<std::string> failures;
  if (!spectrum.files_asked()) return failures;
  if (!result.transitions) {
    const std::string why = result.name + " has no line list (its masses are not known)";
    if (spectrum.exomol_prefix) failures.push_back("--exomol: " + why);
    if (spectrum.linelist_path) failures.push_back("--linelist: " + why);
    return failures;
  }
  const analysis::LineList& list = *result.transitions;
  // write_whole_file returns a value just when it fails, and that value is the reason.
  const auto write = [&](const char* option, const std::string& path, const std::string& bytes) {
    if (auto lost = outputs::write_whole_file(path, bytes)) failures.push_back(std::string(option) + ": " + *lost);
  };
  if (spectrum.exomol_prefix) {
    const std::string& prefix = *spectrum.exomol_prefix;
    // The three files go over in one call and share one failure message. The .pf table ends at the
    // higher of 5000 K and --temperature: 300 K gives 5000, 6000 K gives 6000.
    const std::vector<outputs::FileBytes> set{
        {prefix + ".states", outputs::exomol_states_text(list)},
        {prefix + ".trans", outputs::exomol_trans_text(list)},
        {prefix + ".pf", outputs::exomol_pf_text(list, std::max(kPartitionTableKelvin, options.analysis.temperature_k))}};
    if (auto lost = outputs::write_whole_files(set)) failures.push_back("--exomol: " + *lost);
  }
  // Tried even when the --exomol set failed, so one run can report both.
  if (spectrum.linelist_path) write("--linelist", *spectrum.linelist_path, outputs::line_list_csv_text(list));
  return failures;
}

}  // namespace brevon::scan
