/*
 * Writes an HTML report to a file in pieces, putting the opening before whichever piece comes
 * first, so a run without cases still gets one.
 */
#include "outputs/html_page_sink.h"

namespace brevon::outputs {

std::string HtmlPageSink::opening_if_due() {
  if (opened_) return {};
  opened_ = true;
  return report_.opening();
}

std::optional<std::string> HtmlPageSink::write_case(const analysis::CaseInput& input,
                                                    const analysis::CaseAnalysis& analysis) {
  std::string piece = opening_if_due();
  piece += report_.case_section(input, analysis);
  return file_.write(piece);
}

std::optional<std::string> HtmlPageSink::finish(const RunSummary& summary) {
  std::string piece = opening_if_due();
  piece += report_.closing(summary);
  // A write that returns a value ends the call here, and close() is not reached.
  if (auto lost = file_.write(piece)) return lost;
  return file_.close();
}

}  // namespace brevon::outputs
