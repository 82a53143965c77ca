// The extra outputs of one run: the observer that the program registers with
// the run when --json (or another extra output) is asked for. Each finished
// case is analysed once, while the run waits, and handed to every sink;
// when the run ends each sink writes its last part and closes its file.
//
// A lost output (a write that fails, a full disk) never stops the run or
// changes its legacy outputs: the sink is fed no more, and at the end of the
// run, after the legacy outputs, one line on standard error names what was
// lost and run_ended returns false (the exit status becomes 1).
#pragma once

#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/arguments.h"
#include "driver/case_observer.h"
#include "outputs/session/output_sink.h"

namespace brevon::outputs {

class OutputSession final : public CaseObserver {
 public:
  explicit OutputSession(int error_fd = STDERR_FILENO) : error_fd_(error_fd) {}

  void add(std::unique_ptr<OutputSink> sink);
  // The masses of --masses, given to each case as it is copied out.
  void give_masses(GivenMasses masses) { masses_ = std::move(masses); }
  bool empty() const { return outputs_.empty(); }

  // Analyses the case while the run waits, and hands it to every sink.
  void case_finished(const CaseRecord& record) override;
  bool run_ended(const RunOutcome& outcome) override;

 private:
  struct Output {
    std::unique_ptr<OutputSink> sink;
    std::optional<std::string> lost;  // why the output was lost, once it is
  };
  bool any_lost() const;
  void lose_all(const std::string& reason);

  std::vector<Output> outputs_;
  GivenMasses masses_;
  int error_fd_;
  bool ended_ = false;
};

// The run line's summary of how the run ended; exit_status 1 in place of 0
// when an output is already lost.
RunSummary summarise(const RunOutcome& outcome, bool output_lost);

}  // namespace brevon::outputs
