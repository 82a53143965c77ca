#include "driver/run_end.h"

#include <string>

#include "driver/run_state.h"
#include "spectro/specpt.h"

namespace brevon {

int end_of_run(RunState& run, int status) {
  if (auto error = run.units.numerov().close_at_end_of_run()) {
    run.units.write_standard_error(error_report_text(*error));
    return status;
  }
  try {
    run.units.report().close_open_line();
  } catch (const RunError&) {
    // Standard output already failed; the status is chosen.
  }
  return status;
}

RunEnding plain_stop(RunState& run) {
  try {
    run.units.report().write_stop_line("Stop - Program terminated.");
  } catch (const RunError& error) {
    return error_stop(run, error);
  }
  return RunEnding{end_of_run(run, 0), false, "", ""};
}

RunEnding stop_with_message(RunState& run, const StopWithMessage& stop) {
  try {
    run.units.report().write_stop_line(stop.message);
  } catch (const RunError& error) {
    return error_stop(run, error);
  }
  if (!stop.note.empty()) note(run.fit, stop.note);
  return RunEnding{end_of_run(run, kFailureStatus), true, "", stop.message};
}

RunEnding error_stop(RunState& run, const RunError& error) {
  run.units.write_standard_error(error_report_text(error));
  // Also on the way out of the floating-point trap's handler.
  if (const std::string cause = constants_error_cause(run.constants, error.number); !cause.empty()) {
    note(run.fit, cause);
  }
  return RunEnding{end_of_run(run, kFailureStatus), true, error.number, error.message};
}

RunEnding input_error_stop(RunState& run, const InputError& error) {
  run.units.write_standard_error("\r\ninput error: " + error.sentence + "\r\n");
  return RunEnding{end_of_run(run, kFailureStatus), true, "", error.sentence};
}

}  // namespace brevon
