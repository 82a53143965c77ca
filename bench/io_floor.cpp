// The I/O floor of a report: writes the records of a report file to
// standard output with one write(2) per record and its line end, the way the
// report stream hands each record to the system at once.
//
// usage: io_floor REPORT > OUTPUT
//
// The report is read whole first and cut after every CR LF; the time of the
// process is then the time of those writes plus the reading of the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: io_floor REPORT > OUTPUT\n");
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<char> report(static_cast<std::size_t>(status.st_size));
  std::size_t filled = 0;
  while (filled < report.size()) {
    const ssize_t count = ::read(fd, report.data() + filled, report.size() - filled);
    if (count <= 0) {
      std::perror(argv[1]);
      return 1;
    }
    filled += static_cast<std::size_t>(count);
  }
  ::close(fd);

  const char* next = report.data();
  const char* const end = report.data() + report.size();
  while (next < end) {
    const char* line_feed = static_cast<const char*>(std::memchr(next, '\n', static_cast<std::size_t>(end - next)));
    const char* stop = line_feed != nullptr ? line_feed + 1 : end;
    const std::size_t length = static_cast<std::size_t>(stop - next);
    if (::write(STDOUT_FILENO, next, length) != static_cast<ssize_t>(length)) {
      std::perror("write");
      return 1;
    }
    next = stop;
  }
  return 0;
}
