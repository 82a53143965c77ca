/*
 * Joins HtmlReport, which makes the text, to an OutputFile, which takes it, and passes back the
 * first error a write returns.
 */
#include "outputs/page/html_page_sink.h"

namespace brevon::outputs {

std::optional<std::string> HtmlPageSink::open_if_due() {
  if (opened_) return std::nullopt;
  // Set before the write, so a failed opening is not tried again by a later call.
  opened_ = true;
  return file_.write(report_.opening());
}

std::string HtmlPageSink::format_case(const analysis::CaseInput& input, const analysis::CaseAnalysis& analysis) const {
  return report_.case_section(input, analysis);
}

std::optional<std::string> HtmlPageSink::write_case(const analysis::CaseInput& input,
                                                    const analysis::CaseAnalysis& analysis, std::string_view piece) {
  if (auto lost = open_if_due()) return lost;
  // Listed here and not in format_case, which is const.
  report_.list_case(input, analysis);
  return file_.write(piece);
}

std::optional<std::string> HtmlPageSink::finish(const RunSummary& summary) {
  if (auto lost = open_if_due()) return lost;
  if (auto lost = file_.write(report_.closing(summary))) return lost;
  return file_.close();
}

}  // namespace brevon::outputs
