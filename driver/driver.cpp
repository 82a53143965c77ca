#include "driver/driver.h"

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "driver/run_end.h"
#include "fit/case_data.h"
#include "fit/polyfit.h"
#include "spectro/specpt.h"
#include "textio/edit_list.h"
#include "textio/traps.h"
#include "textio/units.h"

namespace brevon {
namespace {

constexpr int kWorkAreaSize = 923;
constexpr int kHandoverSlots = 14;
constexpr int kMaxOrderWithConstants = kHandoverSlots - 1;

double g_work_area[kWorkAreaSize];
double g_handover[kHandoverSlots];

const EditList& first_banner() {
  static const EditList list("(/,30X,'Program Brevon',/,/)");
  return list;
}
const EditList& later_banner() {
  static const EditList list("('1',/,30X,'Program Brevon',/,/)");
  return list;
}

void write_banner(int case_number) {
  ReportStream& report = report_unit();
  if (case_number > 1) {
    write_statement(report, later_banner(), {});
    return;
  }
  static const EditList author("(/,30X,'Written by the Brevon developers',/)");
  static const EditList affiliation("(/,30X,'Diatomic potential energy curve analysis',/)");
  static const EditList version("(/,30X,'Version 1.0, 22 December 2026',/)");
  write_statement(report, first_banner(), {});
  write_statement(report, author, {});
  write_statement(report, affiliation, {});
  write_statement(report, version, {});
}

struct ControlValues {
  std::int32_t npts = 0, norder = 0, nexpnd = 0, npert = 0;
};

// The deck must keep within the storage: refuse a case before anything of
// it is read beyond its control values.
void check_limits(const ControlValues& control) {
  std::int64_t n = std::int64_t{control.norder} + 1;
  std::int64_t points = control.npts > 0 ? control.npts : 0;
  std::int64_t work = n * n + 2 * n + 2 * points;
  // A negative degree first: its work-area sum would be meaningless.
  if (control.norder < 0) {
    throw input_error("Norder is " + std::to_string(control.norder) + "; it must be at least 0.");
  }
  if (control.npts > kMaxPoints) {
    throw input_error("Npts is " + std::to_string(control.npts) + "; at most " + std::to_string(kMaxPoints) +
                      " points are allowed.");
  }
  if (work > kWorkAreaSize) {
    throw input_error("Norder " + std::to_string(control.norder) + " with Npts " +
                      std::to_string(control.npts) + " needs " + std::to_string(work) +
                      " work values; at most " + std::to_string(kWorkAreaSize) + " are available.");
  }
  if (control.norder > kMaxOrderWithConstants && control.npert == 0) {
    throw input_error("Norder is " + std::to_string(control.norder) + "; at most " +
                      std::to_string(kMaxOrderWithConstants) + " is allowed when Npert is 0.");
  }
}

void run_case(int case_number, ControlValues& control) {
  ReportStream& report = report_unit();
  Reader& deck = deck_unit();
  CaseData& data = case_data();

  write_banner(case_number);

  deck.read_title(data.title);
  static const EditList title_echo("(/,/,1X,A80,/)");
  write_statement(report, title_echo, {std::string_view(data.title.data(), data.title.size())});

  const FreeformTarget control_targets[] = {&control.npts, &control.norder, &control.nexpnd, &control.npert};
  deck.read_freeform(control_targets);
  static const EditList control_echo(
      "(/,/,1X,'Npts........... ',I4,/,1X,'Norder......... ',I4,/,1X,'Nexpnd......... ',I4,/,1X,"
      "'Npert.......... ',I4,/)");
  write_statement(report, control_echo, {control.npts, control.norder, control.nexpnd, control.npert});
  check_limits(control);
  data.Npts = control.npts;
  data.Nexpnd = control.nexpnd;

  const FreeformTarget shift_target[] = {&data.Shift};
  deck.read_freeform(shift_target);
  static const EditList shift_echo("(/,/,1X,'The initial shift was (bohr) :',/,/,20X,F10.6)");
  write_statement(report, shift_echo, {data.Shift});

  for (int k = 0; k < data.Npts; ++k) {
    const FreeformTarget point[] = {&data.R[k], &data.E[k]};
    deck.read_freeform(point);
    data.R[k] = data.R[k] - data.Shift;
  }

  // The fit's work area: A (N x N), C, B (N each), P and D (Npts each).
  int n = control.norder + 1;
  int points = data.Npts > 0 ? data.Npts : 0;
  double* a = g_work_area;
  double* c = a + n * n;
  double* b = c + n;
  double* p = b + n;
  double* d = p + points;
  POLYFIT(n, a, c, b, p, d);

  if (control.npert == 0) {
    for (int i = 0; i < kHandoverSlots; ++i) g_handover[i] = i < n ? c[i] : 0.0;
    SPECPT(g_handover, data.Shift);
  }
}

// A trap in the program's own arithmetic: the floating-point error report
// and the end of run, from inside the signal handler.
[[noreturn]] void end_run_on_trap(std::string_view number) { _exit(error_stop(make_error(number, kMath))); }

// The start-up settings: the arithmetic traps armed, and a write beyond the
// file-size limit failing with an error (reported) instead of killing the run.
void start_run() {
  signal(SIGXFSZ, SIG_IGN);
  arm_floating_point_traps(end_run_on_trap);
}

void run_cases() {
  std::int32_t case_count = 0;
  const FreeformTarget count_target[] = {&case_count};
  deck_unit().read_freeform(count_target);
  // Control values keep what the previous case read when a value is null.
  ControlValues control;
  for (int i = 1; i <= case_count; ++i) {
    set_case_number(i);
    run_case(i, control);
  }
}

}  // namespace

int run_program() {
  start_run();
  try {
    run_cases();
  } catch (const RunError& error) {
    return error_stop(error);
  } catch (const StopWithMessage& stop) {
    return stop_with_message(stop);
  } catch (const InputError& error) {
    return input_error_stop(error);
  }
  return plain_stop();
}

}  // namespace brevon
