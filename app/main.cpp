// The program: the command line, the extra outputs it asks for, the run.
#include "driver/arguments.h"
#include "driver/case_observer.h"
#include "driver/driver.h"
#include "outputs/session/output_session.h"
#include "outputs/session/requested_outputs.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The analysis of a level makes and drops vectors of the whole grid (a
// heavy molecule's: megabytes) level after level. With the C library's
// defaults each one above 128 KiB is a fresh mapping and each freed top of
// the heap is given back, so every level faults its pages in anew (an
// I2-like scan: 71,000 faults, a sixth of its time). Kept below 64 MiB in
// the heap and given back only past 128 MiB of free top, the same peak
// memory is faulted in once.
void keep_freed_memory() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  keep_freed_memory();
  const brevon::CommandLine command = brevon::parse_arguments(argc, argv);
  if (command.exit_status) return *command.exit_status;
  // Every file is created before the deck is read; with no extra output
  // nothing of the analysis layer runs, and no thread is started.
  brevon::outputs::OutputSession session(STDERR_FILENO,
                                         command.options.jobs.value_or(brevon::outputs::available_processors()));
  if (auto failure = brevon::outputs::add_requested_outputs(command.options, session)) {
    return brevon::refuse_command_line(STDERR_FILENO, *failure);
  }
  return brevon::run_program(session.empty() ? nullptr : &session);
}
