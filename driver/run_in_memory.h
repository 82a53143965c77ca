// A whole run of a deck inside a host program (the Python module): the deck's
// bytes in; the report, numerov.inp and standard error as bytes, and the
// exit status, out: exactly what the command gives for that deck.
//
// It may be called any number of times in one process, one run at a time
// (not from two threads at once: the run handles SIGFPE). Each call arms the
// arithmetic traps with a SIGFPE handler of its own and ignores SIGXFSZ, and
// puts back the caller's floating-point environment (enabled traps and
// raised flags) and both signals' actions before it returns. A trap in the
// legacy arithmetic ends the run, with its error report and exit status 1,
// and returns; the process goes on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brevon {

class CaseObserver;

struct InMemoryRunOptions {
  // Also writes numerov.inp to this path, as the command writes it in its
  // working directory (its open and write errors included); unset, the file
  // is kept in memory only and nothing is written to the file system.
  std::optional<std::string> numerov_path;
  // Hears every finished case and the end of the run, as with --json; null
  // for none. Not owned.
  CaseObserver* observer = nullptr;
};

struct InMemoryRun {
  std::string report;          // standard output's bytes
  std::string numerov;         // numerov.inp as the run leaves it (the last fitted case's); empty if none
  std::string standard_error;  // standard error's bytes
  int exit_status = 0;         // 0 after the plain stop, 1 otherwise
};

InMemoryRun run_in_memory(std::string_view deck, const InMemoryRunOptions& options = {});

}  // namespace brevon
