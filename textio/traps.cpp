#include "textio/traps.h"

#include <fenv.h>
#include <signal.h>

namespace brevon {
namespace {

TrapHandler g_on_trap = nullptr;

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
void on_floating_point_trap(int, siginfo_t* info, void*) { g_on_trap(trap_error_number(info->si_code)); }

}  // namespace

void enable_traps() {
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(kArmedTraps);
}

void arm_floating_point_traps(TrapHandler on_trap) {
  g_on_trap = on_trap;
  struct sigaction action {};
  action.sa_sigaction = on_floating_point_trap;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
  enable_traps();
}

}  // namespace brevon
