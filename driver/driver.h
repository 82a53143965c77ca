// The run driver: start-up, the case loop and the way the run ends.
#pragma once

namespace brevon {

// Runs the deck on standard input to its end; returns the exit status.
int run_program();

}  // namespace brevon
