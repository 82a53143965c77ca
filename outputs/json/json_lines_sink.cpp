/*
 * Turns a case into its line separately from writing it, so write_case needs only the finished
 * piece.
 */
#include "outputs/json/json_lines_sink.h"

#include "outputs/json/case_json.h"

namespace brevon::outputs {

std::string JsonLinesSink::format_case(const analysis::CaseInput& input, const analysis::CaseAnalysis& analysis) const {
  return case_json_line(input, analysis);
}

std::optional<std::string> JsonLinesSink::write_case(const analysis::CaseInput&, const analysis::CaseAnalysis&,
                                                     std::string_view piece) {
  return file_.write(piece);
}

std::optional<std::string> JsonLinesSink::finish(const RunSummary& summary) {
  // The run line must go out before close; if writing it fails, that error is returned and close
  // is not reached.
  if (auto lost = file_.write(run_json_line(summary))) return lost;
  return file_.close();
}

}  // namespace brevon::outputs
