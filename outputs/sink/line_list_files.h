// The files of a line list: ExoMol's .states, .trans and .pf, and a CSV of
// the lines, each text made whole in memory and written by write_whole_file.
//
// ExoMol's column formats: .states  ID (I12) E (F12.6, cm-1 above the
// lowest state) g (I6, g_ns (2J + 1)) J (I7) then the quantum numbers, the
// total parity (+ or -, (-1)^J for a 1Sigma+ state) and v (I4); .trans
// upper ID (I12) lower ID (I12) A (ES10.4, s-1) wavenumber (F15.6); .pf
// T (F8.1, K) Q (F15.4). Fields are one blank apart.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/line_intensities.h"

namespace brevon::outputs {

std::string exomol_states_text(const analysis::LineList& list);
std::string exomol_trans_text(const analysis::LineList& list);
// Q(T) from 1 K to t_max_k in steps of 1 K.
std::string exomol_pf_text(const analysis::LineList& list, double t_max_k);
// A header row, then one row a line in the order of the list.
std::string line_list_csv_text(const analysis::LineList& list);

// Writes bytes as the file path: first to path + ".partial" beside it, then
// renamed to path once every byte is written and the file closed, so a
// file under path is always whole. Empty, or the reason it failed ("cannot
// create out/co.trans.partial: No such file or directory"); after a failure
// neither the partial file nor an earlier file under path is left.
std::optional<std::string> write_whole_file(const std::string& path, std::string_view bytes);

// A set of files that belong together (ExoMol's three) written the same
// way: every partial file first, renamed only when all are written, so that
// after a failure none of the set is left.
struct FileBytes {
  std::string path;
  std::string bytes;
};
std::optional<std::string> write_whole_files(const std::vector<FileBytes>& files);

}  // namespace brevon::outputs
