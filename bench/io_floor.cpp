// The I/O floor of a run: the system calls a run of CASES cases cannot do
// without, and nothing else.
//
// usage: io_floor REPORT NUMEROV CASES > OUTPUT
//
// Writes the records of REPORT (a run's report) to standard output with one
// write(2) per record and its line end, the way the report stream hands each
// record to the system at once; and CASES times, spread evenly over the
// records, does to numerov.inp in the working directory what every case of
// the run does to it: the existence test, the open, the cut, one write of
// NUMEROV's bytes (that run's last numerov.inp) and the close. Both files are
// read whole first; the time of the process is then the time of those calls
// plus the reading of the two files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool read_whole(const char* path, std::vector<char>& bytes) {
  const int fd = ::open(path, O_RDONLY);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0) return false;
  bytes.resize(static_cast<std::size_t>(status.st_size));
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t count = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (count <= 0) return false;
    filled += static_cast<std::size_t>(count);
  }
  return ::close(fd) == 0;
}

// One case's numerov.inp, as the file unit does it: stat, open for reading
// and writing (created the first time), cut, write, close.
bool write_numerov(const std::vector<char>& content) {
  constexpr const char* kName = "numerov.inp";
  struct stat status {};
  const bool exists = ::stat(kName, &status) == 0;
  const int fd = ::open(kName, O_RDWR | O_CLOEXEC | (exists ? 0 : O_CREAT | O_EXCL), 0666);
  if (fd < 0 || ::ftruncate(fd, 0) != 0) return false;
  if (::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) return false;
  return ::close(fd) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: io_floor REPORT NUMEROV CASES > OUTPUT\n");
    return 2;
  }
  std::vector<char> report, numerov;
  if (!read_whole(argv[1], report) || !read_whole(argv[2], numerov)) {
    std::perror("io_floor");
    return 1;
  }
  const long cases = std::strtol(argv[3], nullptr, 10);
  if (cases < 1) {
    std::fprintf(stderr, "io_floor: CASES must be at least 1\n");
    return 2;
  }

  const auto case_count = static_cast<std::size_t>(cases);
  const char* const end = report.data() + report.size();
  std::size_t records = static_cast<std::size_t>(std::count(report.cbegin(), report.cend(), '\n'));
  if (!report.empty() && report.back() != '\n') ++records;  // a last record without its line end

  std::size_t record = 0;
  std::size_t cases_done = 0;
  for (const char* next = report.data(); next < end; ++record) {
    // The numerov.inp of case c comes before record c * records / cases.
    while (cases_done < case_count && cases_done * records / case_count <= record) {
      if (!write_numerov(numerov)) {
        std::perror("numerov.inp");
        return 1;
      }
      ++cases_done;
    }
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
