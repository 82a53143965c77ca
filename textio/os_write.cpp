#include "textio/os_write.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "textio/run_error.h"

namespace brevon {

// What the first write left: a partial write goes on from where it stopped,
// an interrupted one is made again, a failed one returns its errno.
int write_rest(int fd, const char* bytes, std::size_t length, ssize_t first_written) {
  if (first_written < 0) {
    if (errno != EINTR) return errno;
  } else {
    bytes += first_written;
    length -= static_cast<std::size_t>(first_written);
  }
  while (length > 0) {
    ssize_t written = ::write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return 0;
}

std::string_view write_error_number(int error) {
  return (error == ENOSPC || error == EDQUOT) ? "F6422" : "F6421";
}

std::string write_error_message(int error) {
  if (error == ENOSPC || error == EDQUOT) return std::string(error_text("F6422"));
  if (error == EACCES || error == EPERM) return std::string(error_text("F6421"));
  // EIO, for example, is numbered F6421 but gets the system's text.
  return std::strerror(error);
}

}  // namespace brevon
