#include "outputs/session/output_session.h"

#include <exception>

#include "analysis/case_analysis.h"
#include "analysis/given_masses.h"
#include "textio/os_write.h"

namespace brevon::outputs {

void OutputSession::add(std::unique_ptr<OutputSink> sink) { outputs_.push_back({std::move(sink), std::nullopt}); }

bool OutputSession::any_lost() const {
  for (const Output& output : outputs_) {
    if (output.lost) return true;
  }
  return false;
}

void OutputSession::lose_all(const std::string& reason) {
  for (Output& output : outputs_) {
    if (!output.lost) output.lost = reason;
  }
}

void OutputSession::case_finished(const CaseRecord& record) {
  if (ended_) return;
  // The masses of --masses go into a copy: the run's record stays the report's.
  std::optional<CaseRecord> with_masses;
  if (const std::optional<AtomMasses> masses = masses_.for_case(record.case_number)) {
    with_masses = record;
    analysis::give_masses(*with_masses, masses->first_u, masses->second_u);
  }
  const CaseRecord& input = with_masses ? *with_masses : record;
  std::optional<analysis::CaseAnalysis> analysis;
  try {
    analysis = analysis::analyse_case(input);
  } catch (const std::exception& error) {
    lose_all("the analysis of case " + std::to_string(input.case_number) + " failed: " + error.what());
    return;
  }
  for (Output& output : outputs_) {
    if (output.lost) continue;
    try {
      output.lost = output.sink->write_case(input, *analysis);
    } catch (const std::exception& error) {
      output.lost = std::string("case ") + std::to_string(input.case_number) + " was not written: " + error.what();
    }
  }
}

bool OutputSession::run_ended(const RunOutcome& outcome) {
  if (ended_) return !any_lost();
  ended_ = true;
  const RunSummary summary = summarise(outcome, any_lost());
  for (Output& output : outputs_) {
    if (output.lost) continue;
    try {
      output.lost = output.sink->finish(summary);
    } catch (const std::exception& error) {
      output.lost = std::string("the end of the run was not written: ") + error.what();
    }
  }
  if (!any_lost()) return true;
  std::string line = "brevon: lost output: ";
  const char* separator = "";
  for (const Output& output : outputs_) {
    if (!output.lost) continue;
    line += separator + *output.lost;
    separator = "; ";
  }
  line += "\n";
  (void)write_all(error_fd_, line.data(), line.size());
  return false;
}

RunSummary summarise(const RunOutcome& outcome, bool output_lost) {
  RunSummary summary;
  summary.normal = outcome.kind == RunOutcome::Kind::normal;
  summary.exit_status = output_lost && outcome.exit_status == 0 ? 1 : outcome.exit_status;
  summary.cases_completed = outcome.cases_completed;
  summary.case_in_progress = outcome.case_in_progress;
  if (!summary.normal) {
    summary.error = outcome.error_number.empty()
                        ? std::string(outcome.error_text)
                        : std::string(outcome.error_number) + ": " + std::string(outcome.error_text);
  }
  return summary;
}

}  // namespace brevon::outputs
