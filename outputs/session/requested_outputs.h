// The extra outputs a command line asks for, opened before the run reads its
// deck.
#pragma once

#include <optional>
#include <string>

#include "driver/arguments.h"
#include "outputs/session/output_session.h"

namespace brevon::outputs {

// Creates each requested file and adds its sink to the session. Empty, or
// the message for a file that cannot be created ("--json: cannot create
// out.json: Permission denied"), for one that is the run's own numerov.inp,
// or for --json and --html naming one file; the session is then not used.
std::optional<std::string> add_requested_outputs(const RunOptions& options, OutputSession& session);

}  // namespace brevon::outputs
