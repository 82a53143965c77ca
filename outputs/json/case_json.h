// The lines of the --json output: a case line and the run line, each one
// JSON object as compact text ending in "\n". Key names and order are a
// contract (documented in brevon.1); a value that does not exist or is not
// finite is null. Text that is not UTF-8 (a title read as bytes) has each
// invalid byte replaced by U+FFFD, so a line is always valid UTF-8 and JSON.
#pragma once

#include <optional>
#include <string>

#include "analysis/case_analysis.h"
#include "outputs/sink/output_sink.h"

namespace brevon::outputs {

class JsonText;

std::string case_json_line(const analysis::CaseInput& input, const analysis::CaseAnalysis& analysis);

// The values of a case line's "interpolated" and "recommended" members
// (null when absent), for the lines that hold them elsewhere.
void points_curve_levels_json(JsonText& json, const std::optional<analysis::PointsCurveLevels>& found);
void recommended_json(JsonText& json, const std::optional<analysis::RecommendedConstants>& recommended);
std::string run_json_line(const RunSummary& summary);

}  // namespace brevon::outputs
