/*
 * Connects a deck in memory to string sinks, runs it through run_deck and gathers the captured
 * bytes and the exit status.
 */
#include "driver/run_in_memory.h"

#include "driver/driver.h"
#include "textio/units.h"

namespace brevon {

InMemoryRun run_in_memory(std::string_view deck, const InMemoryRunOptions& options) {
  MemorySource source(deck);
  StringSink report;
  StringSink standard_error;
  UnitConnections connections{source, report, standard_error};
  // A path adds the file to the copy in memory, so run.numerov is filled either way.
  if (options.numerov_path) {
    connections.numerov_path = *options.numerov_path;
    connections.numerov_target = FileUnit::Target::kFileAndMemory;
  } else {
    connections.numerov_target = FileUnit::Target::kMemory;
  }
  InMemoryRun run;
  run.exit_status = run_deck(connections, options.observer, TrapEnding::kReturnFromRun, &run.numerov);
  run.report = report.take();
  run.standard_error = standard_error.take();
  return run;
}

}  // namespace brevon
