#include "driver/run_end.h"

#include <unistd.h>

#include <string>

#include "spectro/specpt.h"
#include "textio/os_write.h"
#include "textio/units.h"

namespace brevon {
namespace {

void write_standard_error(std::string_view text) {
  (void)write_all(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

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

RunEnding plain_stop() {
  try {
    report_unit().write_stop_line("Stop - Program terminated.");
  } catch (const RunError& error) {
    return error_stop(error);
  }
  return RunEnding{end_of_run(0), false, "", ""};
}

RunEnding stop_with_message(const StopWithMessage& stop) {
  try {
    report_unit().write_stop_line(stop.message);
  } catch (const RunError& error) {
    return error_stop(error);
  }
  if (!stop.note.empty()) note(stop.note);
  return RunEnding{end_of_run(kFailureStatus), true, "", stop.message};
}

RunEnding error_stop(const RunError& error) {
  write_standard_error(error_report_text(error));
  // Also on the way out of the floating-point trap's handler.
  if (const std::string cause = constants_error_cause(error.number); !cause.empty()) note(cause);
  return RunEnding{end_of_run(kFailureStatus), true, error.number, error.message};
}

RunEnding input_error_stop(const InputError& error) {
  write_standard_error("\r\ninput error: " + error.sentence + "\r\n");
  return RunEnding{end_of_run(kFailureStatus), true, "", error.sentence};
}

}  // namespace brevon
