/*
 * Turns a computed line list into the text of its files and puts files on disk as a set. The text
 * functions build whole files in memory, row by row through one formatting helper, and touch no
 * disk. The states and transitions texts belong together: a transition refers to its states by
 * their row numbers. Writing goes through temporary names, and the final names are taken only once
 * every file has been written and closed.
 */
#include "outputs/sink/line_list_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "outputs/sink/output_file.h"

namespace brevon::outputs {
namespace {

// The format reaches snprintf as a variable, so the compiler may not check it against the
// arguments: their types must match by hand. snprintf returns the full length even when it cuts
// the row, hence the limit of 159 characters; a negative result adds nothing.
template <class... Args>
void append(std::string& out, const char* format, Args... args) {
  char row[160];
  const int n = std::snprintf(row, sizeof row, format, args...);
  if (n > 0) out.append(row, static_cast<std::size_t>(std::min<int>(n, sizeof row - 1)));
}

// ES10.4 holds exponents of two digits: a rate below 1e-99 s-1 is written 0.
double es10(double a) { return std::abs(a) < 1e-99 ? 0.0 : a; }

// F12.6 holds energies below 1e5 cm-1; above, fewer decimals keep the
// column 12 wide (a reader of F12.6 takes the decimal point as written).
int energy_decimals(double e) {
  // 123456.7 passes the first limit and gets 5 decimals: "123456.70000" is 12 wide. The 0.5e-6
  // catches values just under 1e5 that six decimals would round up to 100000.000000, which is 13
  // wide.
  int decimals = 6;
  for (double limit = 1e5; decimals > 0 && std::abs(e) >= limit - 0.5e-6; limit *= 10.0) --decimals;
  return decimals;
}

}  // namespace

std::string exomol_states_text(const analysis::LineList& list) {
  std::string out;
  // Rows are numbered from 1 in list order; exomol_trans_text adds 1 to its indices to match, so
  // the states must not be sorted or filtered here alone.
  for (std::size_t k = 0; k < list.states.size(); ++k) {
    const analysis::LineState& s = list.states[k];
    append(out, "%12zu %12.*f %6d %7d %c %4d\n", k + 1, energy_decimals(s.energy_cm), s.energy_cm, s.degeneracy, s.j, s.j % 2 == 0 ? '+' : '-', s.v);
  }
  return out;
}

std::string exomol_trans_text(const analysis::LineList& list) {
  std::string out;
  for (const analysis::SpectralLine& line : list.lines) {
    append(out, "%12d %12d %10.4E %15.6f\n", line.upper + 1, line.lower + 1, es10(line.einstein_a_s), line.wavenumber_cm);
  }
  return out;
}

std::string exomol_pf_text(const analysis::LineList& list, double t_max_k) {
  std::string out;
  // One row per whole kelvin from 1, with the fraction of t_max_k dropped: 300.7 ends at 300, and
  // a value below 1 gives an empty text.
  for (int t = 1; t <= static_cast<int>(t_max_k); ++t) {
    append(out, "%8.1f %15.4f\n", static_cast<double>(t), analysis::partition_function(list.partition_levels, t));
  }
  return out;
}

std::string line_list_csv_text(const analysis::LineList& list) {
  std::string out =
      "v_upper,j_upper,v_lower,j_lower,wavenumber_cm,transition_dipole_debye,einstein_a_s,intensity_cm_per_molecule,"
      "lower_energy_cm\n";
  // Rates here use %.9g, which has room for any exponent, so tiny ones keep their value and are
  // not set to 0 as in the transitions text.
  for (const analysis::SpectralLine& line : list.lines) {
    append(out, "%d,%d,%d,%d,%.6f,%.9g,%.9g,%.9g,%.6f\n", line.v_upper, line.j_upper, line.v_lower, line.j_lower,
           line.wavenumber_cm, line.transition_dipole_debye, line.einstein_a_s, line.intensity_cm_per_molecule,
           line.lower_energy_cm);
  }
  return out;
}

std::optional<std::string> write_whole_file(const std::string& path, std::string_view bytes) {
  return write_whole_files({{path, std::string(bytes)}});
}

std::optional<std::string> write_whole_files(const std::vector<FileBytes>& files) {
  std::optional<std::string> lost;
  std::size_t written = 0;  // partial files made
  for (; written < files.size() && !lost; ++written) {
    const std::string partial = files[written].path + ".partial";
    std::optional<OutputFile> file;
    lost = OutputFile::create(partial, file);
    if (lost) break;
    lost = file->write(files[written].bytes);
    // Closed even after a failed write, but the write's reason is kept, as it came first.
    if (const auto closing = file->close(); closing && !lost) lost = closing;
  }
  // Starts only when no file was lost above, so a failed write never leaves some final names new
  // and others old.
  for (std::size_t k = 0; k < files.size() && !lost; ++k) {
    const std::string partial = files[k].path + ".partial";
    if (std::rename(partial.c_str(), files[k].path.c_str()) != 0) {
      lost = "cannot rename " + partial + " to " + files[k].path + ": " + std::strerror(errno);
    }
  }
  if (lost) {
    for (const FileBytes& file : files) {
      ::unlink((file.path + ".partial").c_str());
      ::unlink(file.path.c_str());
    }
  }
  return lost;
}

}  // namespace brevon::outputs
