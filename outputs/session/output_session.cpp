#include "outputs/session/output_session.h"

#include <sched.h>

#include <exception>
#include <thread>

#include "analysis/case_analysis.h"
#include "analysis/given_masses.h"
#include "textio/os_write.h"

namespace brevon::outputs {
namespace {

// Cases in flight per worker: enough that a case slower than its neighbours
// seldom holds the others up, few enough that memory stays small (a case
// with its analysis and pieces is some 100 KB).
constexpr std::size_t kCasesInFlightPerThread = 4;

}  // namespace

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
  CaseWork work;
  work.case_number = record.case_number;
  try {
    work.input = record;  // the run's own record is valid only during the call
    // The masses of --masses go into the copy: the run's record stays the report's.
    if (const std::optional<AtomMasses> masses = masses_.for_case(record.case_number)) {
      analysis::give_masses(*work.input, masses->first_u, masses->second_u);
    }
  } catch (const std::exception& error) {
    work.failure = "case " + std::to_string(record.case_number) + " was not copied: " + error.what();
  }
  hand_over(std::move(work));
}

void OutputSession::hand_over(CaseWork work) {
  if (!pipeline_) {
    pipeline_ = std::make_unique<OrderedPipeline<CaseWork>>(
        threads_, kCasesInFlightPerThread * static_cast<std::size_t>(threads_ > 0 ? threads_ : 1),
        [this](CaseWork& w) { analyse(w); }, [this](CaseWork& w) { write(w); });
  }
  pipeline_->submit(std::move(work));
}

// On a worker: reads the case and the sinks' formatting only; what is lost
// is decided in case order by write.
void OutputSession::analyse(CaseWork& work) const {
  if (!work.input) return;
  try {
    work.analysis = analysis::analyse_case(*work.input, analysis_options_);
  } catch (const std::exception& error) {
    work.failure = "the analysis of case " + std::to_string(work.case_number) + " failed: " + error.what();
    return;
  }
  work.pieces.resize(outputs_.size());
  work.format_failures.resize(outputs_.size());
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    try {
      work.pieces[i] = outputs_[i].sink->format_case(*work.input, *work.analysis);
    } catch (const std::exception& error) {
      work.format_failures[i] = "case " + std::to_string(work.case_number) + " was not written: " + error.what();
    } catch (...) {
      // No reason of its own: the output is lost all the same, and the
      // other outputs still get their pieces.
      work.format_failures[i] = "case " + std::to_string(work.case_number) + " was not written";
    }
  }
}

// In case order, one case at a time.
void OutputSession::write(CaseWork& work) {
  if (!work.analysis) {
    // An exception of no standard type leaves no reason of its own.
    lose_all(work.failure.empty() ? "the analysis of case " + std::to_string(work.case_number) + " failed"
                                  : work.failure);
    return;
  }
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    Output& output = outputs_[i];
    if (output.lost) continue;
    if (work.format_failures[i]) {
      output.lost = work.format_failures[i];
      continue;
    }
    try {
      output.lost = output.sink->write_case(*work.input, *work.analysis, work.pieces[i]);
    } catch (const std::exception& error) {
      output.lost = "case " + std::to_string(work.case_number) + " was not written: " + error.what();
    }
  }
}

bool OutputSession::run_ended(const RunOutcome& outcome) {
  if (ended_) return !any_lost();
  ended_ = true;
  // Every case handed over is written first: the closing records come after the last.
  if (pipeline_) pipeline_->finish();
  // The closing parts go last to first, each with the exit status of what
  // was lost before it: the JSON lines, the first output, end with the run
  // line programs read, so a page lost at its own end is in that line too.
  for (auto output = outputs_.rbegin(); output != outputs_.rend(); ++output) {
    if (output->lost) continue;
    const RunSummary summary = summarise(outcome, any_lost());
    try {
      output->lost = output->sink->finish(summary);
    } catch (const std::exception& error) {
      output->lost = std::string("the end of the run was not written: ") + error.what();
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

int available_processors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) return CPU_COUNT(&allowed);
  // More processors than a cpu_set_t holds: the machine's count.
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? static_cast<int>(count) : 1;
}

}  // namespace brevon::outputs
