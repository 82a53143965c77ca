// A scope in which the floating-point traps are masked. The program runs with
// the invalid, divide-by-zero and overflow traps enabled; library routines
// such as strtod may raise those flags while doing their job (an overflowing
// decimal text gives HUGE_VAL and the overflow flag). Inside the scope they
// cannot trap, and on leaving it the flags raised inside are dropped before
// the traps are enabled again, so nothing is delivered late.
#pragma once

#include <cfenv>

namespace brevon {

class TrapsMasked {
 public:
  // Saves the whole environment (enabled traps and raised flags), clears the
  // flags and masks every trap.
  TrapsMasked() { std::feholdexcept(&saved_); }
  // Puts back the saved environment in one step: the flags as they were on
  // entry (so those raised inside are gone) and the traps that were enabled.
  ~TrapsMasked() { std::fesetenv(&saved_); }

  TrapsMasked(const TrapsMasked&) = delete;
  TrapsMasked& operator=(const TrapsMasked&) = delete;

 private:
  std::fenv_t saved_;
};

}  // namespace brevon
