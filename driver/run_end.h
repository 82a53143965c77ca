// The run's ends: the plain stop, the stop with a message, the run-time error
// report, the input-error report and the end of run they all pass through.
#pragma once

#include <string>

#include "textio/run_error.h"

namespace brevon {

struct RunState;

// The exit status of every end but the plain stop.
inline constexpr int kFailureStatus = 1;

// How a run ended, once its end of run is done: the exit status and the
// report that ended it.
struct RunEnding {
  int status = 0;
  bool error = false;  // anything but the plain stop
  std::string number;  // "F6501"; empty for an input error and the stop with a message
  std::string text;    // the message after "- ", the input-error sentence or the stop's message
};

// Writes "Stop - Program terminated." (after the owed line end) and performs
// the end of run: exit status 0 (or the write error's report and 1).
RunEnding plain_stop(RunState& run);

// Writes the message on a line of its own and performs the end of run: exit
// status 1.
RunEnding stop_with_message(RunState& run, const StopWithMessage& stop);

// Writes the error report to standard error and performs the end of run:
// exit status 1.
RunEnding error_stop(RunState& run, const RunError& error);

// "input error: case K: <sentence>" on standard error, then the end of run:
// exit status 1.
RunEnding input_error_stop(RunState& run, const InputError& error);

// Closes unit 3 if connected and writes the report's last owed line end;
// returns `status` (a failure closing unit 3 is reported and skips the line end;
// a failed line end after a status of 0 is reported and returns 1).
int end_of_run(RunState& run, int status);

}  // namespace brevon
