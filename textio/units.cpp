/*
 * Connects a run's units, linking the deck's reader to the report by a callback, and detects a
 * shared console.
 */
#include "textio/units.h"

#include <sys/stat.h>
#include <unistd.h>

namespace brevon {
namespace {

bool is_character_device(int fd) {
  struct stat status {};
  // A descriptor that fstat rejects, such as a closed one, counts as no console.
  return ::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode);
}

}  // namespace

// The callback captures this, so a Units must stay uncopied; report_ is declared before deck_ and
// therefore outlives it.
Units::Units(const UnitConnections& connections)
    : report_(connections.report),
      deck_(connections.deck, connections.shared_console, [this] { report_.close_open_line(); }),
      numerov_(connections.numerov_path, connections.numerov_target),
      standard_error_(connections.standard_error) {}

bool standard_streams_share_a_console() {
  return is_character_device(STDIN_FILENO) && is_character_device(STDOUT_FILENO);
}

}  // namespace brevon
