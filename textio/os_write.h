// Writing bytes to a file descriptor, with the operating system's failures
// sorted into the error numbers of a write statement.
#pragma once

#include <cstddef>
#include <string_view>

#include <unistd.h>

namespace brevon {

// Writes all of `bytes`, retrying interrupted and partial writes. Returns 0,
// or the errno of the failure. The first write(2) is made in the caller's
// own code: a system call leaves the processor mispredicting the return of
// every function that was active across it, so each record written costs
// the fewest of them.
int write_rest(int fd, const char* bytes, std::size_t length, ssize_t first_written);
inline int write_all(int fd, const char* bytes, std::size_t length) {
  if (length == 0) return 0;
  const ssize_t written = ::write(fd, bytes, length);
  if (written == static_cast<ssize_t>(length)) return 0;
  return write_rest(fd, bytes, length, written);
}

// The error number of a failed write: F6422 when the device is full, F6421
// for every other failure (access denied, a lock, an I/O error, a size limit).
std::string_view write_error_number(int error);

// The message of a failed write: the catalogue's text for access denied and
// a full device, else the operating system's own reason ("Input/output error").
std::string write_error_message(int error);

}  // namespace brevon
