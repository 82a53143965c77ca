// The run's start-up settings and its ends: the arithmetic traps, the plain
// stop, the stop with a message, the run-time error report and the end of run.
#pragma once

#include "driver/run_error.h"

namespace brevon {

// Unmasks the invalid-operation, divide-by-zero and overflow traps and
// installs the handler that turns a trap into the floating-point error report
// (M6101, M6103, M6104) and ends the run with status 1. Also makes a write
// beyond the file-size limit fail with an error instead of killing the run.
void arm_floating_point_traps();

// Writes "Stop - Program terminated." (after the owed line end) and performs
// the end of run; returns the exit status 0.
int plain_stop();

// Writes the message on a line of its own and performs the end of run.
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
