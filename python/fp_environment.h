// Every call of the module leaves the caller's floating-point environment (the
// traps enabled, the flags raised, the rounding) as it found it: numpy and
// the interpreter read it after us.
#pragma once

#include <cfenv>

namespace brevon::python {

class FpEnvironmentKept {
 public:
  FpEnvironmentKept() { std::fegetenv(&saved_); }
  ~FpEnvironmentKept() { restore(); }
  void restore() const { std::fesetenv(&saved_); }
  FpEnvironmentKept(const FpEnvironmentKept&) = delete;
  FpEnvironmentKept& operator=(const FpEnvironmentKept&) = delete;

 private:
  std::fenv_t saved_;
};

}  // namespace brevon::python
