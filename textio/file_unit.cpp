#include "textio/file_unit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "textio/os_write.h"

namespace brevon {
namespace {

constexpr mode_t kNewFileMode = 0666;

std::string os_reason(std::string_view number, int error) {
  return std::string(error_text(number)) + ": " + std::strerror(error);
}

}  // namespace

std::string_view open_error_number(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return "F6414";
    case EEXIST:
      return "F6415";
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
      return "F6416";
    case EMFILE:
    case ENFILE:
      return "F6417";
    default:
      return "F6412";
  }
}

FileUnit::~FileUnit() {
  if (fd_ >= 0) ::close(fd_);
}

void FileUnit::open() {
  if (!to_file()) {
    fd_ = kMemoryConnection;
    read_only_ = false;
    directory_ = false;
    cut_ = false;
    buffered_ = 0;
    return;
  }
  struct stat status {};
  bool exists = ::stat(name_.c_str(), &status) == 0;
  // A new file is created exclusively: one that appears after the existence
  // test is reported, not silently reused.
  int create = exists ? 0 : (O_CREAT | O_EXCL);
  const int attempts[] = {O_RDWR, O_RDONLY, O_WRONLY};
  int error = 0;
  int read_write_error = 0;
  for (int access : attempts) {
    int fd = ::open(name_.c_str(), access | create | O_CLOEXEC, kNewFileMode);
    if (fd >= 0) {
      fd_ = fd;
      read_only_ = access == O_RDONLY;
      // A directory opens for reading only; say so when the write is refused.
      directory_ = read_only_ && read_write_error == EISDIR;
      cut_ = !exists;
      if (cut_) bytes_.clear();
      buffered_ = 0;
      return;
    }
    error = errno;
    if (access == O_RDWR) read_write_error = error;
  }
  std::string_view number = open_error_number(error);
  throw make_error(number, kOpenNumerov, os_reason(number, error));
}

void FileUnit::emit(std::string_view text, bool /*starts_with_field*/) {
  if (!cut_) {
    // The earlier content goes at the first write of the connection, not at
    // the open, so a run that writes nothing leaves the file as it was.
    if (directory_) throw make_error("F6421", kWriteNumerov, os_reason("F6421", EISDIR));
    if (read_only_) {
      throw make_error("F6421", kWriteNumerov, "access denied: the file is read-only");
    }
    // Cut before anything new is written: however the run ends from here, the
    // file never holds new content followed by a stale tail of the old.
    if (to_file() && ::ftruncate(fd_, 0) != 0) fail_write(errno);
    bytes_.clear();
    cut_ = true;
  }
  put_bytes(text);
  put_bytes("\r\n");
}

// A full buffer is written out only when another byte comes.
void FileUnit::put_bytes(std::string_view bytes) {
  while (!bytes.empty()) {
    if (buffered_ == kBufferSize) flush();
    const std::size_t taken = std::min(bytes.size(), kBufferSize - buffered_);
    std::memcpy(buffer_ + buffered_, bytes.data(), taken);
    buffered_ += taken;
    bytes.remove_prefix(taken);
  }
}

void FileUnit::flush() {
  std::size_t length = buffered_;
  buffered_ = 0;
  if (to_file()) {
    int error = write_all(fd_, buffer_, length);
    if (error != 0) fail_write(error);
  }
  if (to_memory()) bytes_.append(buffer_, length);
}

void FileUnit::fail_write(int error) const {
  throw make_error(write_error_number(error), kWriteNumerov, write_error_message(error));
}

void FileUnit::close() {
  if (fd_ == kMemoryConnection) {
    flush();
    fd_ = -1;
    return;
  }
  if (fd_ < 0) return;
  int fd = fd_;
  try {
    flush();
  } catch (...) {
    ::close(fd);
    fd_ = -1;
    throw;
  }
  fd_ = -1;
  if (::close(fd) != 0) {
    int error = errno;
    throw make_error("F6421", kCloseNumerov, os_reason("F6421", error));
  }
}

std::optional<RunError> FileUnit::close_at_end_of_run() {
  try {
    close();
  } catch (const RunError& error) {
    return error;
  }
  return std::nullopt;
}

}  // namespace brevon
