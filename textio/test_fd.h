// A temporary file descriptor for tests of the units that write raw bytes.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace brevon::testing {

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

}  // namespace brevon::testing
