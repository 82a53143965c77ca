// A link seam for the fault loop: linked into a test build of the program
// only (with -Wl,--wrap=write,--wrap=open,--wrap=close), it makes the Nth
// write(2), open(2) or close(2) of the run fail, or every write from the Nth
// on, so a test can walk N = 1, 2, ... over every call the run makes. The
// program itself is not changed: its one write path (write_all in
// textio/os_write.cpp), its opens and its closes call these in place of the
// system's.
//
//   BREVON_FAULT_WRITE=N       the Nth write, counted over every descriptor
//                              but standard error (where the failure is
//                              reported), fails with ENOSPC
//   BREVON_FAULT_WRITE_FROM=N  every write from the Nth on fails so, as on a
//                              disk that is full from then on
//   BREVON_FAULT_OPEN=N        the Nth open fails with EACCES
//   BREVON_FAULT_CLOSE=N       the Nth close closes the descriptor and fails
//                              with EIO, as a write-back error reported late
//   BREVON_FAULT_LOG=DIR  where the seam says what it did: DIR/fault holds
//                         "write N PATH", "open N PATH" or "close N PATH" once
//                         the (first) fault is injected, and DIR/<name of the
//                         file> the content of each regular file open for
//                         writing at that moment (what had been written
//                         before the failure)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" ssize_t __real_write(int fd, const void* bytes, size_t length);
extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __real_close(int fd);

namespace {

long from_environment(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::strtol(text, nullptr, 10) : 0;
}

void write_whole(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = __real_write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

std::string path_of(int fd) {
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string("?");
}

// Copies the file behind fd, as it stands, to DIR/<its name>.
void snapshot(const std::string& directory, int fd) {
  const std::string path = path_of(fd);
  const std::string copy = directory + "/" + path.substr(path.rfind('/') + 1);
  const int in = __real_open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  const int out = __real_open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  char buffer[65536];
  off_t offset = 0;
  for (ssize_t got; out >= 0 && (got = ::pread(in, buffer, sizeof buffer, offset)) > 0; offset += got) {
    write_whole(out, buffer, static_cast<std::size_t>(got));
  }
  if (out >= 0) __real_close(out);
  __real_close(in);
}

// Says which call failed and keeps what every written file held before it.
void record(const char* call, long number, const std::string& target) {
  const char* directory = std::getenv("BREVON_FAULT_LOG");
  if (directory == nullptr) return;
  for (int fd = 0; fd < 1024; ++fd) {
    struct stat status {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) continue;
    snapshot(directory, fd);
  }
  const std::string line = std::string(call) + " " + std::to_string(number) + " " + target + "\n";
  const int out = __real_open((std::string(directory) + "/fault").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return;
  write_whole(out, line.data(), line.size());
  __real_close(out);
}

// The extra outputs are written from the analysis threads: the counts are
// shared between threads (exactly one call sees the failing number).
std::atomic<long> writes_seen = 0;
std::atomic<long> opens_seen = 0;
std::atomic<long> closes_seen = 0;

}  // namespace

extern "C" ssize_t __wrap_write(int fd, const void* bytes, size_t length) {
  static const long failing = from_environment("BREVON_FAULT_WRITE");
  static const long failing_from = from_environment("BREVON_FAULT_WRITE_FROM");
  if (fd == STDERR_FILENO) return __real_write(fd, bytes, length);
  const long number = ++writes_seen;
  if (number == failing || (failing_from > 0 && number >= failing_from)) {
    if (number == failing || number == failing_from) record("write", number, path_of(fd));
    errno = ENOSPC;
    return -1;
  }
  return __real_write(fd, bytes, length);
}

extern "C" int __wrap_close(int fd) {
  static const long failing = from_environment("BREVON_FAULT_CLOSE");
  if (++closes_seen == failing) {
    const std::string path = path_of(fd);
    record("close", failing, path);
    __real_close(fd);
    errno = EIO;
    return -1;
  }
  return __real_close(fd);
}

extern "C" int __wrap_open(const char* path, int flags, ...) {
  static const long failing = from_environment("BREVON_FAULT_OPEN");
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  if (++opens_seen == failing) {
    record("open", failing, path);
    errno = EACCES;
    return -1;
  }
  return __real_open(path, flags, mode);
}
