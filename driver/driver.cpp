#include "driver/driver.h"

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "driver/case_observer.h"
#include "driver/run_end.h"
#include "driver/run_state.h"
#include "fit/case_checks.h"
#include "fit/case_data.h"
#include "fit/polyfit.h"
#include "spectro/isotab.h"
#include "spectro/specpt.h"
#include "spectro/unit_slips.h"
#include "textio/edit_list.h"
#include "textio/traps.h"
#include "textio/units.h"

namespace brevon {
namespace {

constexpr int kHandoverSlots = 14;
constexpr int kMaxOrderWithConstants = kHandoverSlots - 1;

// Calls the observer with the traps masked; whatever it throws is dropped,
// so that it can neither end nor change the run.
template <typename Call>
void call_observer(const Call& call) {
  const TrapsMasked masked;
  try {
    call();
  } catch (...) {
  }
}

const EditList& first_banner() {
  static const EditList list("(/,30X,'Program Brevon',/,/)");
  return list;
}
const EditList& later_banner() {
  static const EditList list("('1',/,30X,'Program Brevon',/,/)");
  return list;
}

void write_banner(ReportStream& report, int case_number) {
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

// The deck must keep within the storage: refuse a case before anything of
// it is read beyond its control values.
void check_limits(const RunState& run) {
  const CaseRecord& control = run.record;
  std::int64_t n = std::int64_t{control.norder} + 1;
  std::int64_t points = control.npts > 0 ? control.npts : 0;
  std::int64_t work = n * n + 2 * n + 2 * points;
  // A negative degree first: its work-area sum would be meaningless.
  if (control.norder < 0) {
    throw input_error(run.fit, "Norder is " + std::to_string(control.norder) + "; it must be at least 0.");
  }
  if (control.npts > kMaxPoints) {
    throw input_error(run.fit, "Npts is " + std::to_string(control.npts) + "; at most " +
                                   std::to_string(kMaxPoints) + " points are allowed.");
  }
  if (work > kWorkAreaSize) {
    throw input_error(run.fit, "Norder " + std::to_string(control.norder) + " with Npts " +
                                   std::to_string(control.npts) + " needs " + std::to_string(work) +
                                   " work values; at most " + std::to_string(kWorkAreaSize) + " are available.");
  }
  if (control.norder > kMaxOrderWithConstants && control.npert == 0) {
    throw input_error(run.fit, "Norder is " + std::to_string(control.norder) + "; at most " +
                                   std::to_string(kMaxOrderWithConstants) + " is allowed when Npert is 0.");
  }
}

void check_isotope_number(const RunState& run, std::int32_t number) {
  if (number < 1 || number > kIsotopeSlots) {
    throw input_error(run.fit, "isotope number " + std::to_string(number) + " is outside the range 1 to " +
                                   std::to_string(kIsotopeSlots) + ".");
  }
}

// What a case brings of its own; the control values and the expansion point
// keep the previous case's until the deck gives new ones.
void start_case(RunState& run, int case_number) {
  CaseRecord& record = run.record;
  record.case_number = case_number;
  run.fit.case_number = case_number;
  record.distance_bohr.clear();
  record.energy_hartree.clear();
  record.coefficients.clear();
  record.fitted_hartree.clear();
  record.residual_hartree.clear();
  record.sum_of_squares = 0.0;
  record.sigma_hartree = 0.0;
  record.stationary_point_not_found = false;
  record.constants.reset();
  record.warnings.clear();
}

// The isotope numbers and the constants, once the fit is reported.
void run_constants(RunState& run, const double* c, int n) {
  CaseRecord& record = run.record;
  Reader& deck = run.units.deck();
  // Nothing is kept between cases: a null isotope number reads as 0.
  std::int32_t isotope_a = 0;
  std::int32_t isotope_b = 0;
  const FreeformTarget targets[] = {&isotope_a, &isotope_b};
  deck.set_context({DeckGroup::kIsotopes, record.case_number});
  deck.read_freeform(targets);
  check_isotope_number(run, isotope_a);
  check_isotope_number(run, isotope_b);

  double handover[kHandoverSlots];
  for (int i = 0; i < kHandoverSlots; ++i) handover[i] = i < n ? c[i] : 0.0;
  SpecptCase in;
  in.isotope_a = isotope_a;
  in.isotope_b = isotope_b;
  in.coefficients = handover;
  in.shift = record.expansion_point_bohr;
  // With no points E(Npts) is not defined; the fit is singular before this.
  in.e_first = run.fit.E[0];
  in.e_last = run.fit.E[record.npts > 0 ? record.npts - 1 : 0];
  in.moved_to_minimum = record.nexpnd == 0;
  in.norder = record.norder;
  record.constants = SPECPT(run.units.report(), run.constants, in);
}

void run_case(RunState& run, int case_number) {
  ReportStream& report = run.units.report();
  Reader& deck = run.units.deck();
  CaseRecord& record = run.record;
  CaseState& fit = run.fit;
  start_case(run, case_number);

  write_banner(report, case_number);

  deck.set_context({DeckGroup::kTitle, case_number});
  Title title;
  deck.read_title(title);
  record.title.assign(title.data(), title.size());
  static const EditList title_echo("(/,/,1X,A80,/)");
  write_statement(report, title_echo, {std::string_view(record.title)});

  const FreeformTarget control_targets[] = {&record.npts, &record.norder, &record.nexpnd, &record.npert};
  deck.set_context({DeckGroup::kControlValues, case_number});
  deck.read_freeform(control_targets);
  static const EditList control_echo(
      "(/,/,1X,'Npts........... ',I4,/,1X,'Norder......... ',I4,/,1X,'Nexpnd......... ',I4,/,1X,"
      "'Npert.......... ',I4,/)");
  write_statement(report, control_echo, {record.npts, record.norder, record.nexpnd, record.npert});
  check_limits(run);
  const int n = record.norder + 1;
  check_point_count(fit, record.npts, n);

  const FreeformTarget shift_target[] = {&record.expansion_point_bohr};
  deck.set_context({DeckGroup::kInitialPoint, case_number});
  deck.read_freeform(shift_target);
  static const EditList shift_echo("(/,/,1X,'The initial shift was (bohr) :',/,/,20X,F10.6)");
  write_statement(report, shift_echo, {record.expansion_point_bohr});

  const int points = record.npts > 0 ? record.npts : 0;
  record.distance_bohr.resize(static_cast<std::size_t>(points));
  record.energy_hartree.resize(static_cast<std::size_t>(points));
  deck.set_context({DeckGroup::kPoint, case_number, 0, record.npts});
  for (int k = 0; k < record.npts; ++k) {
    const FreeformTarget point[] = {&fit.R[k], &fit.E[k]};
    deck.set_point(k + 1);
    deck.read_freeform(point);
    check_point(fit, k + 1, record.npts, fit.R[k], deck);
    record.distance_bohr[static_cast<std::size_t>(k)] = fit.R[k];
    record.energy_hartree[static_cast<std::size_t>(k)] = fit.E[k];
    fit.R[k] = fit.R[k] - record.expansion_point_bohr;
  }
  record.initial_shift_bohr = record.expansion_point_bohr;

  // The normal equations' A (N x N) and B (N) in the work area; C, P and D
  // on the record.
  record.coefficients.resize(static_cast<std::size_t>(n));
  record.fitted_hartree.resize(static_cast<std::size_t>(points));
  record.residual_hartree.resize(static_cast<std::size_t>(points));
  double* a = run.work_area;
  double* b = a + n * n;
  const FitOutcome outcome =
      POLYFIT(fit, record.npts, record.nexpnd, record.expansion_point_bohr, n, a, record.coefficients.data(), b,
              record.fitted_hartree.data(), record.residual_hartree.data());
  record.sum_of_squares = outcome.sum_of_squares;
  record.sigma_hartree = outcome.sigma;
  record.stationary_point_not_found = outcome.stationary_point_not_found;

  if (record.npert == 0) run_constants(run, record.coefficients.data(), n);
  if (const std::optional<std::string> slip = unit_slip_warning(record)) warn(fit, *slip);
  if (run.observer != nullptr) call_observer([&] { run.observer->case_finished(record); });
}

// The observer hears how the run ended once its legacy outputs are complete;
// when it lost an output of its own, a status 0 becomes 1.
int finish_run(RunState& run, const RunEnding& ending) {
  if (run.observer == nullptr) return ending.status;
  RunOutcome outcome;
  outcome.kind = ending.error ? RunOutcome::Kind::error : RunOutcome::Kind::normal;
  outcome.exit_status = ending.status;
  outcome.cases_completed = run.cases_completed;
  outcome.case_in_progress = run.case_in_progress;
  outcome.error_number = ending.number;
  outcome.error_text = ending.text;
  bool outputs_kept = true;
  call_observer([&] { outputs_kept = run.observer->run_ended(outcome); });
  return !outputs_kept && ending.status == 0 ? kFailureStatus : ending.status;
}

void run_cases(RunState& run) {
  std::int32_t case_count = 0;
  const FreeformTarget count_target[] = {&case_count};
  run.units.deck().set_context({DeckGroup::kCaseCount});
  run.units.deck().read_freeform(count_target);
  for (int i = 1; i <= case_count; ++i) {
    run.case_in_progress = i;
    run_case(run, i);
    run.case_in_progress = 0;
    ++run.cases_completed;
  }
}

RunEnding run_to_its_end(RunState& run) {
  try {
    run_cases(run);
  } catch (const RunError& error) {
    return error_stop(run, error);
  } catch (const StopWithMessage& stop) {
    return stop_with_message(run, stop);
  } catch (const InputError& error) {
    return input_error_stop(run, error);
  } catch (const ArithmeticTrap& trap) {
    return error_stop(run, make_error(trap.number, kMath));
  }
  return plain_stop(run);
}

// A trap in the run's own arithmetic. The command writes the floating-point
// error report and ends the run from inside the signal handler, then ends the
// process there; a run in memory throws ArithmeticTrap, which unwinds the
// frames between the trap and run_to_its_end like any other error of the run.
class TrapEnd final : public TrapCatcher {
 public:
  TrapEnd(RunState& run, TrapEnding ending) : run_(run), ending_(ending) {}

  void trapped(std::string_view number) override {
    if (ending_ == TrapEnding::kReturnFromRun) throw ArithmeticTrap{number};
    _exit(finish_run(run_, error_stop(run_, make_error(number, kMath))));
  }

 private:
  RunState& run_;
  TrapEnding ending_;
};

// A write beyond the file-size limit fails with an error (reported) instead
// of killing the run: SIGXFSZ ignored for the length of a scope.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &saved_);
  }
  ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &saved_, nullptr); }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction saved_ {};
};

}  // namespace

int run_deck(const UnitConnections& connections, CaseObserver* observer, TrapEnding trap_ending,
             std::string* numerov_bytes) {
  RunState run(connections, observer);
  const FileSizeSignalIgnored file_size_signal_ignored;
  TrapEnd trap_end(run, trap_ending);
  const ArmedTraps armed(trap_end);
  const int status = finish_run(run, run_to_its_end(run));
  if (numerov_bytes != nullptr) *numerov_bytes = run.units.numerov().bytes();
  return status;
}

int run_program(CaseObserver* observer) {
  FdSource deck(STDIN_FILENO);
  FdSink report(STDOUT_FILENO);
  FdSink standard_error(STDERR_FILENO);
  UnitConnections connections{deck, report, standard_error};
  connections.shared_console = standard_streams_share_a_console();
  return run_deck(connections, observer, TrapEnding::kExitProcess);
}

}  // namespace brevon
