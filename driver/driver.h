// The run driver: start-up, the case loop and the way the run ends.
#pragma once

#include <string>

#include "textio/units.h"

namespace brevon {

class CaseObserver;

// What a trap in the legacy arithmetic does once the run's error report and
// end of run are done: end the process with the run's exit status (the
// command), or return it from run_deck (a run inside a host program).
enum class TrapEnding { kExitProcess, kReturnFromRun };

// Runs the deck of `connections` to its end; returns the exit status. The
// observer (may be null) hears every finished case and the end. For the
// length of the run the arithmetic traps are armed with a SIGFPE handler of
// the run and SIGXFSZ is ignored; the caller's floating-point environment
// and both signals' actions are put back before it returns. One run at a
// time in a process. With `numerov_bytes`, numerov.inp's bytes as the run
// leaves them (a unit with a copy in memory) are put there.
int run_deck(const UnitConnections& connections, CaseObserver* observer, TrapEnding trap_ending,
             std::string* numerov_bytes = nullptr);

// The command's run: the deck on standard input, the report on standard
// output, numerov.inp in the working directory.
int run_program(CaseObserver* observer = nullptr);

}  // namespace brevon
