// The run's ends: the plain stop, the stop with a message, the run-time error
// report, the input-error report and the end of run they all pass through.
#pragma once

#include "fit/case_data.h"
#include "fit/polyfit.h"
#include "textio/run_error.h"

namespace brevon {

// The exit status of every end but the plain stop.
inline constexpr int kFailureStatus = 1;

// Writes "Stop - Program terminated." (after the owed line end) and performs
// the end of run; returns the exit status 0.
int plain_stop();

// Writes the message on a line of its own and performs the end of run;
// returns the exit status 1.
int stop_with_message(const StopWithMessage& stop);

// Writes the error report to standard error and performs the end of run;
// returns the exit status 1.
int error_stop(const RunError& error);

// "input error: case K: <sentence>" on standard error, then the end of run;
// returns 1.
int input_error_stop(const InputError& error);

// Closes unit 3 if connected and writes the report's last owed line end;
// returns `status` (a failure closing unit 3 is reported and skips the line end).
int end_of_run(int status);

}  // namespace brevon
