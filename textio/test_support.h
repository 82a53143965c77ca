// What the unit tests share: doubles shown and compared bit for bit, a sink
// that logs records, the run-time error a statement raises, the run's
// arithmetic traps armed, and a temporary file descriptor for the units that
// write raw bytes.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <fenv.h>  // fedisableexcept

#include <bit>
#include <cfenv>
#include <csignal>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "textio/record_sink.h"
#include "textio/run_error.h"
#include "textio/traps.h"

namespace brevon::test_support {

// The exact value, as a hexadecimal floating-point text.
inline std::string hex(double value) {
  std::ostringstream text;
  text << std::hexfloat << value;
  return text.str();
}

inline std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Collects the records handed over; "|" marks a record that begins with a
// full-width field.
class LoggingSink final : public RecordSink {
 public:
  void emit(std::string_view text, bool starts_with_field) override {
    records.push_back((starts_with_field ? "|" : "") + std::string(text));
  }
  std::vector<std::string> records;
};

// The run-time error a statement raises; the number "none" when it raises
// none.
inline RunError raised_by(const std::function<void()>& statement) {
  try {
    statement();
  } catch (const RunError& error) {
    return error;
  }
  return RunError{"none", "", ""};
}

// The run's traps armed for the length of a scope, as the program runs;
// every trap masked and every flag cleared again at its end.
class TrapsArmed {
 public:
  TrapsArmed() { enable_traps(); }
  ~TrapsArmed() {
    fedisableexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  TrapsArmed(const TrapsArmed&) = delete;
  TrapsArmed& operator=(const TrapsArmed&) = delete;
};

// In a death-test child: the default SIGFPE action (a sanitizer's handler
// would turn the signal into an exit) and the run's traps armed.
inline void arm_traps_for_death_test() {
  std::signal(SIGFPE, SIG_DFL);
  enable_traps();
}

// A temporary file descriptor whose bytes can be read back.
class CapturedFd {
 public:
  CapturedFd() : fd_(::memfd_create("captured", 0)) {}
  ~CapturedFd() { ::close(fd_); }
  CapturedFd(const CapturedFd&) = delete;
  CapturedFd& operator=(const CapturedFd&) = delete;

  int fd() const { return fd_; }

  // Everything written so far.
  std::string contents() const {
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    ssize_t got;
    while ((got = ::pread(fd_, buffer, sizeof buffer, offset)) > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
      offset += got;
    }
    return text;
  }

 private:
  int fd_;
};

}  // namespace brevon::test_support
