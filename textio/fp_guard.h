// A scope in which the floating-point traps are masked. The program runs with
// the invalid, divide-by-zero and overflow traps enabled; library routines
// such as strtod may raise those flags while doing their job (an overflowing
// decimal text gives HUGE_VAL and the overflow flag). Inside the scope they
// cannot trap, and on leaving it the flags raised inside are dropped before
// the traps are enabled again, so nothing is delivered late.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>
#else
#include <cfenv>
#endif

namespace brevon {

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
