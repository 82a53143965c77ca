/*
 * Opens the file named by the JSON option and gives the session a sink that writes to it, passing
 * any failure back as text.
 */
#include "outputs/requested_outputs.h"

#include "outputs/json_lines_sink.h"
#include "outputs/output_file.h"

namespace brevon::outputs {

std::optional<std::string> add_requested_outputs(const RunOptions& options, OutputSession& session) {
  if (options.json_path) {
    std::string failure;
    auto file = OutputFile::create(*options.json_path, failure);
    if (!file) return "--json: " + failure;
    session.add(std::make_unique<JsonLinesSink>(std::move(*file)));
  }
  // Also reached when no path was given, so an empty result does not mean a sink was added.
  return std::nullopt;
}

}  // namespace brevon::outputs
