// The extra outputs a command line asks for, opened before the run reads its
// deck.
#pragma once

#include <optional>
#include <string>

#include "driver/arguments.h"
#include "outputs/output_session.h"

namespace brevon::outputs {

// Creates each requested file and adds its sink to the session. Empty, or
// the message for a file that cannot be created ("--json: cannot create
// out.json: Permission denied"); the session then holds no sink.
std::optional<std::string> add_requested_outputs(const RunOptions& options, OutputSession& session);

}  // namespace brevon::outputs
