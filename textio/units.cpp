#include "textio/units.h"

#include <unistd.h>

#include "textio/report_stream.h"

namespace brevon {
namespace {

void close_report_line() { report_unit().close_open_line(); }

}  // namespace

Reader& deck_unit() {
  static FdSource source(STDIN_FILENO);
  static Reader reader(source, shared_console(), close_report_line);
  return reader;
}

}  // namespace brevon
