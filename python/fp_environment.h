// Every call of the module computes in the floating-point environment the
// command starts in (round to nearest, no flag raised, no trap but those the
// legacy run arms for itself), whatever the caller has set, and leaves the
// caller's environment (the traps enabled, the flags raised, the rounding)
// as it found it: numpy and the interpreter read it after us.
#pragma once

#include <cfenv>

namespace brevon::python {

class CommandFpEnvironment {
 public:
  CommandFpEnvironment() {
    std::fegetenv(&saved_);
    std::fesetenv(FE_DFL_ENV);
#if defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);  // whatever the default environment was built with
#endif
  }
  ~CommandFpEnvironment() { restore(); }
  void restore() const { std::fesetenv(&saved_); }
  CommandFpEnvironment(const CommandFpEnvironment&) = delete;
  CommandFpEnvironment& operator=(const CommandFpEnvironment&) = delete;

 private:
  std::fenv_t saved_;
};

}  // namespace brevon::python
