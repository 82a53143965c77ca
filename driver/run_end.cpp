#include "driver/run_end.h"

#include <optional>
#include <string>

#include "driver/run_state.h"
#include "spectro/specpt.h"

namespace brevon {

namespace {

// The end of run, and the failure of the report's owed line end, if any.
int end_of_run(RunState& run, int status, std::optional<RunError>& lost_line_end) {
  if (auto error = run.units.numerov().close_at_end_of_run()) {
    run.units.write_standard_error(error_report_text(*error));
    return status;
  }
  try {
    run.units.report().close_open_line();
  } catch (const RunError& error) {
    // After an error the status is chosen, and standard output has most
    // likely failed already. After the plain stop this line end is the
    // report's last write: its loss is reported and fails the run.
    if (status != 0) return status;
    run.units.write_standard_error(error_report_text(error));
    lost_line_end = error;
    return kFailureStatus;
  }
  return status;
}

}  // namespace

int end_of_run(RunState& run, int status) {
  std::optional<RunError> lost_line_end;
  return end_of_run(run, status, lost_line_end);
}

RunEnding plain_stop(RunState& run) {
  try {
    run.units.report().write_stop_line("Stop - Program terminated.");
  } catch (const RunError& error) {
    return error_stop(run, error);
  }
  std::optional<RunError> lost_line_end;
  const int status = end_of_run(run, 0, lost_line_end);
  if (lost_line_end) return RunEnding{status, true, lost_line_end->number, lost_line_end->message};
  return RunEnding{status, false, "", ""};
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
