// The arithmetic traps: the program runs with the invalid-operation,
// divide-by-zero and overflow traps enabled, and a trap ends the run with the
// floating-point error report. Library routines such as strtod may raise
// those flags while doing their job (an overflowing decimal text gives
// HUGE_VAL and the overflow flag); they run inside a TrapsMasked scope.
#pragma once

#include <signal.h>

#include <cfenv>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace brevon {

// The traps the run enables.
inline constexpr int kArmedTraps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// A trap of the run's arithmetic as a C++ exception, thrown from the SIGFPE
// handler at the trapping instruction (the legacy rooms are compiled with
// -fnon-call-exceptions, so the frames between unwind as for any throw).
struct ArithmeticTrap {
  std::string_view number;  // "M6101" invalid, "M6103" divide by zero, "M6104" overflow
};

// What a trap leads to: `number` is the error number of the trap. Runs inside
// the signal handler and must not return: it ends the process, or throws
// ArithmeticTrap for the run to end as it ends at an error.
class TrapCatcher {
 public:
  virtual void trapped(std::string_view number) = 0;

 protected:
  ~TrapCatcher() = default;
};

// Clears the raised flags and enables the armed traps, with no handler of
// its own (a trap then kills the process with SIGFPE unless one is set).
void enable_traps();

// The run's arithmetic for the length of a scope: SIGFPE handled by passing
// the trap to `catcher`, the flags cleared and the armed traps enabled. On
// leaving it, the floating-point environment (enabled traps and raised
// flags), the SIGFPE action and the catcher are put back as they were.
class ArmedTraps {
 public:
  explicit ArmedTraps(TrapCatcher& catcher);
  ~ArmedTraps();

  ArmedTraps(const ArmedTraps&) = delete;
  ArmedTraps& operator=(const ArmedTraps&) = delete;

 private:
  std::fenv_t saved_environment_;
  struct sigaction saved_action_;
  TrapCatcher* saved_catcher_;
};

// A scope in which every floating-point trap is masked. Inside it nothing can
// trap, and on leaving it the flags raised inside are dropped before the
// traps are enabled again, so nothing is delivered late.

#if defined(__x86_64__)

// On x86-64 every double operation runs in the SSE unit, whose control and
// status live in one register, MXCSR: saving and restoring it is a few
// cycles, where the full environment would also save the x87 unit.
class TrapsMasked {
 public:
  // Saves MXCSR, clears its flags and masks every trap.
  TrapsMasked() : saved_(_mm_getcsr()) { _mm_setcsr((saved_ | kAllMasks) & ~kAllFlags); }
  // Puts MXCSR back: the flags as they were on entry and the traps that were enabled.
  ~TrapsMasked() { _mm_setcsr(saved_); }

  TrapsMasked(const TrapsMasked&) = delete;
  TrapsMasked& operator=(const TrapsMasked&) = delete;

 private:
  static constexpr unsigned kAllFlags = 0x3f;     // bits 0-5: the raised exceptions
  static constexpr unsigned kAllMasks = 0x3f << 7;  // bits 7-12: their masks
  unsigned saved_;
};

#else

class TrapsMasked {
 public:
  // Saves the whole environment (enabled traps and raised flags), clears the
  // flags and masks every trap.
  TrapsMasked() { std::feholdexcept(&saved_); }
  // Puts back the saved environment in one step.
  ~TrapsMasked() { std::fesetenv(&saved_); }

  TrapsMasked(const TrapsMasked&) = delete;
  TrapsMasked& operator=(const TrapsMasked&) = delete;

 private:
  std::fenv_t saved_;
};

#endif

}  // namespace brevon
