// The --json output: JSON Lines, one object per finished case, written when
// the case ends, and the run line last.
#pragma once

#include "outputs/sink/output_file.h"
#include "outputs/sink/output_sink.h"

namespace brevon::outputs {

class JsonLinesSink final : public OutputSink {
 public:
  explicit JsonLinesSink(OutputFile file) : file_(std::move(file)) {}
  std::string format_case(const analysis::CaseInput& input, const analysis::CaseAnalysis& analysis) const override;
  std::optional<std::string> write_case(const analysis::CaseInput& input, const analysis::CaseAnalysis& analysis,
                                        std::string_view piece) override;
  std::optional<std::string> finish(const RunSummary& summary) override;

 private:
  OutputFile file_;
};

}  // namespace brevon::outputs
