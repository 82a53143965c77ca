// The --html output: the fit page of the run, written as the run goes. The
// page's opening goes out with the first case (or with the end of a run that
// had none), each case's section when the case ends, and the run's last
// section and the closing tags when the run ends, however it ends, so the
// file is always a whole page once the run is over. Each piece is one
// write(2), so a run killed in between leaves a page that a browser still
// shows up to the last finished case.
#pragma once

#include "outputs/page/html_report.h"
#include "outputs/sink/output_file.h"
#include "outputs/sink/output_sink.h"

namespace brevon::outputs {

class HtmlPageSink final : public OutputSink {
 public:
  explicit HtmlPageSink(OutputFile file) : file_(std::move(file)) {}
  std::string format_case(const analysis::CaseInput& input, const analysis::CaseAnalysis& analysis) const override;
  std::optional<std::string> write_case(const analysis::CaseInput& input, const analysis::CaseAnalysis& analysis,
                                        std::string_view piece) override;
  std::optional<std::string> finish(const RunSummary& summary) override;

 private:
  std::optional<std::string> open_if_due();

  OutputFile file_;
  HtmlReport report_;
  bool opened_ = false;
};

}  // namespace brevon::outputs
