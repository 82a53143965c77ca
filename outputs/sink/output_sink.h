// Where the analysed cases of a run go: one sink per extra output (the JSON
// Lines file, the HTML page). Sinks only format and write; the output session
// feeds them, owns their failures and reports them. A case's piece is made
// by format_case, which may run for several cases at once on different
// threads, and written by write_case, called in case order, one at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "analysis/case_analysis.h"

namespace brevon::outputs {

// The run line: how the run ended, once its legacy outputs are complete.
struct RunSummary {
  bool normal = true;               // false after an error report, an input error or the singular stop
  int exit_status = 0;              // the program's exit status (1 when an extra output was lost)
  int cases_completed = 0;          // cases whose report is complete
  std::optional<std::string> error; // "F6501: end of file at deck line 62, ...", the input-error sentence, or
                                    // "Singular matrix in POLYFIT"; empty after a normal end
  int case_in_progress = 0;         // the case that ended the run; 0 after a normal end or before case 1
};

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // The bytes of a case's piece of the output. Reads only its arguments and
  // what the sink holds from its construction: it may run on any thread,
  // beside other cases' calls.
  virtual std::string format_case(const analysis::CaseInput& input, const analysis::CaseAnalysis& analysis) const = 0;
  // Writes the piece format_case made of the case. Each call returns empty,
  // or the reason the output is lost; after a loss the session calls the
  // sink no more.
  virtual std::optional<std::string> write_case(const analysis::CaseInput& input,
                                                const analysis::CaseAnalysis& analysis, std::string_view piece) = 0;
  // The end of the run: the sink writes what is left and closes its file.
  virtual std::optional<std::string> finish(const RunSummary& summary) = 0;
};

}  // namespace brevon::outputs
