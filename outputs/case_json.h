// The JSON objects of the --json output: a case line and the run line. Key
// names and order are a contract (documented in brevon.1); a value that does
// not exist or is not finite is null.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "analysis/case_analysis.h"
#include "outputs/output_sink.h"

namespace brevon::outputs {

using Json = nlohmann::ordered_json;

Json case_json(const analysis::CaseInput& input, const analysis::CaseAnalysis& analysis);
Json run_json(const RunSummary& summary);

// One line of JSON Lines: the object, then "\n". Text that is not UTF-8 (a
// title read as bytes) has each invalid byte replaced by U+FFFD, so the line
// is always valid UTF-8 and valid JSON.
std::string json_line(const Json& object);

}  // namespace brevon::outputs
