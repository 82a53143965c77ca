// The program: the command line, the extra outputs it asks for, the run.
#include "driver/arguments.h"
#include "driver/case_observer.h"
#include "driver/driver.h"
#include "outputs/session/output_session.h"
#include "outputs/session/requested_outputs.h"

int main(int argc, char** argv) {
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
