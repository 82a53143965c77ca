#include "textio/units.h"

#include <sys/stat.h>
#include <unistd.h>

namespace brevon {
namespace {

bool is_character_device(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode);
}

void close_report_line() { report_unit().close_open_line(); }

}  // namespace

Reader& deck_unit() {
  static FdSource source(STDIN_FILENO);
  static Reader reader(source, shared_console(), close_report_line);
  return reader;
}

ReportStream& report_unit() {
  static ReportStream unit(STDOUT_FILENO);
  return unit;
}

FileUnit& numerov_unit() {
  static FileUnit unit("numerov.inp");
  return unit;
}

bool shared_console() {
  static const bool shared = is_character_device(STDIN_FILENO) && is_character_device(STDOUT_FILENO);
  return shared;
}

}  // namespace brevon
