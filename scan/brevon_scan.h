// brevon-scan: scan files in; every scan's constants, levels and warnings out.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

namespace brevon::scan {

// Runs the command line `arguments` (after the program name): reads every
// SCAN ("-" is `in`), writes one summary block a scan to `out` in the order
// given, the files of --json and --html, and every refusal to `err` as
// "brevon-scan: FILE:LINE: message". Returns the exit status: 0 when every
// scan is analysed and written, 1 when a scan is not (the others still are)
// or an output is lost, 2 for a command line that cannot be carried out.
int run_brevon_scan(std::span<const std::string_view> arguments, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace brevon::scan
