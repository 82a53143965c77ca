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
  // The file descriptor a sink writes to with write_all, -1 for any other:
  // a writer of many small pieces calls write_all itself.
  int descriptor() const { return descriptor_; }

 protected:
  int descriptor_ = -1;
};

// Writes through the program's one write path, write_all.
class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd) { descriptor_ = fd; }
  int write(std::string_view bytes) override;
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
