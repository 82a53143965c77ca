#include "textio/traps.h"

#include <fenv.h>
#include <signal.h>

#include <cstdlib>

namespace brevon {
namespace {

// The one process-wide pointer of the program: where the handler of SIGFPE
// finds the run that trapped.
TrapCatcher* g_catcher = nullptr;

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
  if (g_catcher == nullptr) std::abort();
  g_catcher->trapped(trap_error_number(info->si_code));
}

}  // namespace

void enable_traps() {
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(kArmedTraps);
}

ArmedTraps::ArmedTraps(TrapCatcher& catcher) : saved_catcher_(g_catcher) {
  std::fegetenv(&saved_environment_);
  g_catcher = &catcher;
  struct sigaction action {};
  action.sa_sigaction = on_floating_point_trap;
  // SA_NODEFER: a handler that throws never returns through sigreturn, which
  // would unblock SIGFPE again; so it is not blocked while the handler runs.
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, &saved_action_);
  enable_traps();
}

ArmedTraps::~ArmedTraps() {
  std::fesetenv(&saved_environment_);
  sigaction(SIGFPE, &saved_action_, nullptr);
  g_catcher = saved_catcher_;
}

}  // namespace brevon
