// Where the run's raw bytes go: a file descriptor (standard output, standard
// error) or a string in memory (a run inside a host program).
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace brevon {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all of `bytes`. Returns 0, or the errno of the failure.
  virtual int write(std::string_view bytes) = 0;
};

// Writes through the program's one write path, write_all.
class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  int write(std::string_view bytes) override;

 private:
  int fd_;
};

// Keeps every byte; never fails.
class StringSink final : public ByteSink {
 public:
  int write(std::string_view bytes) override {
    bytes_ += bytes;
    return 0;
  }
  const std::string& bytes() const { return bytes_; }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

}  // namespace brevon
