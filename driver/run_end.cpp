#include "driver/run_end.h"

#include <fenv.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "textio/file_unit.h"
#include "textio/os_write.h"
#include "textio/report_stream.h"

namespace brevon {
namespace {

void write_standard_error(std::string_view text) {
  (void)write_all(STDERR_FILENO, text.data(), text.size());
}

std::string_view trap_error_number(int code) {
  switch (code) {
    case FPE_FLTDIV:
    case FPE_INTDIV:
      return "M6103";
    case FPE_FLTOVF:
      return "M6104";
    default:
      return "M6101";
  }
}

// Traps come only from the program's own arithmetic, never from inside a
// library call (those run with the traps masked), so the handler may do the
// ordinary work of the error report and the end of run.
void on_floating_point_trap(int, siginfo_t* info, void*) {
  int status = error_stop(make_error(trap_error_number(info->si_code), kMath));
  _exit(status);
}

}  // namespace

void arm_floating_point_traps() {
  struct sigaction action {};
  action.sa_sigaction = on_floating_point_trap;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
  // A write beyond the file-size limit then fails with EFBIG and is reported.
  signal(SIGXFSZ, SIG_IGN);
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

int end_of_run(int status) {
  if (auto error = numerov_unit().close_at_end_of_run()) {
    write_standard_error(error_report_text(*error));
    return status;
  }
  try {
    report_unit().close_open_line();
  } catch (const RunError&) {
    // Standard output already failed; the status is chosen.
  }
  return status;
}

int plain_stop() {
  try {
    report_unit().write_stop_line("Stop - Program terminated.");
  } catch (const RunError& error) {
    return error_stop(error);
  }
  return end_of_run(0);
}

int stop_with_message(const StopWithMessage& stop) {
  try {
    report_unit().write_stop_line(stop.message);
  } catch (const RunError& error) {
    return error_stop(error);
  }
  return end_of_run(stop.status);
}

int error_stop(const RunError& error) {
  write_standard_error(error_report_text(error));
  return end_of_run(1);
}

int input_error_stop(const InputError& error) {
  write_standard_error("\r\ninput error: " + error.sentence + "\r\n");
  return end_of_run(1);
}

}  // namespace brevon
