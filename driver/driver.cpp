#include "driver/driver.h"

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "driver/case_observer.h"
#include "driver/run_end.h"
#include "fit/case_checks.h"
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

// The observer of the run, and what it is told besides the case record:
// the distances as read (R holds displacements once the case is read) and
// the run's progress.
CaseObserver* g_observer = nullptr;
double g_distances[kMaxPoints];
int g_cases_completed = 0;
int g_case_in_progress = 0;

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

ObservedIsotope observed_isotope(std::int32_t number, const IsotopeSlot& slot) {
  return ObservedIsotope{number, slot.mass, slot.label};
}

ObservedConstants observed_constants(const SpecptOutcome& spectro) {
  const SpectroscopicConstants& k = spectro.constants;
  return ObservedConstants{.isotope_a = observed_isotope(spectro.isotope_a, spectro.slot_a),
                           .isotope_b = observed_isotope(spectro.isotope_b, spectro.slot_b),
                           .reduced_mass_u = k.reduced_mass,
                           .energy_first_in_omega = k.energy_first_in_omega,
                           .energy_last_in_omega = k.energy_last_in_omega,
                           .bond_length_angstrom = k.bond_length_angstrom,
                           .rotational_constant_mhz = k.rotational_constant_mhz,
                           .vibration_rotation_cm = k.vibration_rotation_cm,
                           .centrifugal_distortion_khz = k.centrifugal_distortion_khz,
                           .harmonic_frequency_cm = k.harmonic_frequency_cm,
                           .anharmonicity_cm = k.anharmonicity_cm};
}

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

// The fit of a finished case, as the driver carved and POLYFIT filled it.
struct FittedCase {
  double initial_shift = 0.0;
  int n = 0;
  const double* c = nullptr;
  const double* p = nullptr;
  const double* d = nullptr;
  FitOutcome outcome;
};

void hand_over_case(int case_number, const ControlValues& control, const FittedCase& fit,
                    const SpecptOutcome* spectro) {
  const CaseData& data = case_data();
  const auto points = static_cast<std::size_t>(data.Npts > 0 ? data.Npts : 0);
  FinishedCase finished;
  finished.case_number = case_number;
  finished.title = std::string_view(data.title.data(), data.title.size());
  finished.npts = control.npts;
  finished.norder = control.norder;
  finished.nexpnd = control.nexpnd;
  finished.npert = control.npert;
  finished.initial_shift_bohr = fit.initial_shift;
  finished.expansion_point_bohr = data.Shift;
  finished.distance_bohr = std::span<const double>(g_distances, points);
  finished.energy_hartree = std::span<const double>(data.E, points);
  finished.coefficients = std::span<const double>(fit.c, static_cast<std::size_t>(fit.n));
  finished.fitted_hartree = std::span<const double>(fit.p, points);
  finished.residual_hartree = std::span<const double>(fit.d, points);
  finished.sum_of_squares = fit.outcome.sum_of_squares;
  finished.sigma_hartree = fit.outcome.sigma;
  finished.stationary_point_not_found = fit.outcome.stationary_point_not_found;
  ObservedConstants constants;
  if (spectro != nullptr) {
    constants = observed_constants(*spectro);
    finished.constants = &constants;
  }
  call_observer([&] { g_observer->case_finished(finished); });
}

void run_case(int case_number, ControlValues& control) {
  ReportStream& report = report_unit();
  Reader& deck = deck_unit();
  CaseData& data = case_data();

  write_banner(case_number);

  deck.set_context({DeckGroup::kTitle, case_number});
  deck.read_title(data.title);
  static const EditList title_echo("(/,/,1X,A80,/)");
  write_statement(report, title_echo, {std::string_view(data.title.data(), data.title.size())});

  const FreeformTarget control_targets[] = {&control.npts, &control.norder, &control.nexpnd, &control.npert};
  deck.set_context({DeckGroup::kControlValues, case_number});
  deck.read_freeform(control_targets);
  static const EditList control_echo(
      "(/,/,1X,'Npts........... ',I4,/,1X,'Norder......... ',I4,/,1X,'Nexpnd......... ',I4,/,1X,"
      "'Npert.......... ',I4,/)");
  write_statement(report, control_echo, {control.npts, control.norder, control.nexpnd, control.npert});
  check_limits(control);
  set_case_order(control.norder);
  check_point_count(control.npts, control.norder + 1);
  data.Npts = control.npts;
  data.Nexpnd = control.nexpnd;

  const FreeformTarget shift_target[] = {&data.Shift};
  deck.set_context({DeckGroup::kInitialPoint, case_number});
  deck.read_freeform(shift_target);
  static const EditList shift_echo("(/,/,1X,'The initial shift was (bohr) :',/,/,20X,F10.6)");
  write_statement(report, shift_echo, {data.Shift});

  deck.set_context({DeckGroup::kPoint, case_number, 0, data.Npts});
  for (int k = 0; k < data.Npts; ++k) {
    const FreeformTarget point[] = {&data.R[k], &data.E[k]};
    deck.set_point(k + 1);
    deck.read_freeform(point);
    check_point(k + 1, data.Npts, data.R[k], deck);
    if (g_observer != nullptr) g_distances[k] = data.R[k];
    data.R[k] = data.R[k] - data.Shift;
  }
  const double initial_shift = data.Shift;

  // The fit's work area: A (N x N), C, B (N each), P and D (Npts each).
  int n = control.norder + 1;
  int points = data.Npts > 0 ? data.Npts : 0;
  double* a = g_work_area;
  double* c = a + n * n;
  double* b = c + n;
  double* p = b + n;
  double* d = p + points;
  const FitOutcome outcome = POLYFIT(n, a, c, b, p, d);

  SpecptOutcome spectro;
  if (control.npert == 0) {
    for (int i = 0; i < kHandoverSlots; ++i) g_handover[i] = i < n ? c[i] : 0.0;
    spectro = SPECPT(g_handover, data.Shift);
  }
  if (g_observer != nullptr) {
    hand_over_case(case_number, control, FittedCase{initial_shift, n, c, p, d, outcome},
                   control.npert == 0 ? &spectro : nullptr);
  }
}

// The observer hears how the run ended once its legacy outputs are complete;
// when it lost an output of its own, a status 0 becomes 1.
int finish_run(const RunEnding& ending) {
  if (g_observer == nullptr) return ending.status;
  RunOutcome outcome;
  outcome.kind = ending.error ? RunOutcome::Kind::error : RunOutcome::Kind::normal;
  outcome.exit_status = ending.status;
  outcome.cases_completed = g_cases_completed;
  outcome.case_in_progress = g_case_in_progress;
  outcome.error_number = ending.number;
  outcome.error_text = ending.text;
  bool outputs_kept = true;
  call_observer([&] { outputs_kept = g_observer->run_ended(outcome); });
  return !outputs_kept && ending.status == 0 ? kFailureStatus : ending.status;
}

// A trap in the program's own arithmetic: the floating-point error report
// and the end of run, from inside the signal handler.
[[noreturn]] void end_run_on_trap(std::string_view number) {
  _exit(finish_run(error_stop(make_error(number, kMath))));
}

// The start-up settings: the arithmetic traps armed, and a write beyond the
// file-size limit failing with an error (reported) instead of killing the run.
void start_run() {
  signal(SIGXFSZ, SIG_IGN);
  arm_floating_point_traps(end_run_on_trap);
}

void run_cases() {
  std::int32_t case_count = 0;
  const FreeformTarget count_target[] = {&case_count};
  deck_unit().set_context({DeckGroup::kCaseCount});
  deck_unit().read_freeform(count_target);
  // Control values keep what the previous case read when a value is null.
  ControlValues control;
  for (int i = 1; i <= case_count; ++i) {
    set_case_number(i);
    g_case_in_progress = i;
    run_case(i, control);
    g_case_in_progress = 0;
    ++g_cases_completed;
  }
}

RunEnding run_to_its_end() {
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

}  // namespace

void set_case_observer(CaseObserver* observer) { g_observer = observer; }

int run_program() {
  start_run();
  return finish_run(run_to_its_end());
}

}  // namespace brevon
