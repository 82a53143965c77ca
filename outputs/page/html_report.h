// The fit page of a run, as text pieces in the order they are written: the
// opening, one section per finished case, and the run's last section with
// the closing. It keeps only what the last section lists (each case's
// number, title and count of warnings, listed as each section is written);
// the sink writes each piece out as soon as it is made. A case's section
// depends on its case alone, so sections can be made on several threads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/case_analysis.h"
#include "analysis/case_input.h"
#include "outputs/sink/output_sink.h"

namespace brevon::outputs {

class HtmlReport {
 public:
  std::string opening() const;
  std::string case_section(const analysis::CaseInput& input, const analysis::CaseAnalysis& analysis) const;
  // Lists the case in the last section: called in case order as its section is written.
  void list_case(const analysis::CaseInput& input, const analysis::CaseAnalysis& analysis);
  // The last section and the end of the document.
  std::string closing(const RunSummary& ending) const;

  // A section of the curve through many points alone (brevon-scan's, for a
  // scan file): the heading, a table of facts (label and text), the
  // warnings, then the levels of that curve, which `curve` alone holds, with
  // the chart of `points`. `anchor` is the section's id.
  std::string points_curve_section(std::string_view anchor, std::string_view heading,
                                   const std::vector<std::pair<std::string, std::string>>& facts,
                                   const std::vector<std::string>& warnings, const analysis::CaseInput& points,
                                   const analysis::CaseAnalysis& curve) const;

 private:
  struct Listed {
    int case_number = 0;
    std::string title;
    std::size_t warnings = 0;
  };
  std::vector<Listed> listed_;
};

}  // namespace brevon::outputs
