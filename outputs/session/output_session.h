// The extra outputs of one run: the observer that the program registers with
// the run when --json (or another extra output) is asked for. Each finished
// case is copied out of the run, analysed once and handed to every sink;
// when the run ends each sink writes its last part and closes its file.
//
// The analysis and the formatting of a case run on a pool of worker threads
// while the run goes on; each case's pieces are written in case order, as
// soon as the case and all before it are done, so every output has the same
// bytes for any number of threads. At most a few cases per thread are in
// flight: when that many are, the run waits at its next case for the oldest
// to be written (the analysis costs far more than the run's own case, so
// without a bound the copies would pile up). run_ended waits for every case
// handed over to be written before the sinks write their last parts.
//
// A lost output (a write that fails, a full disk) never stops the run or
// changes its legacy outputs: the sink is fed no more, and at the end of the
// run, after the legacy outputs, one line on standard error names what was
// lost and run_ended returns false (the exit status becomes 1). Whether and
// where an output is lost depends only on the cases in their order, never on
// the threads.
#pragma once

#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/case_input.h"
#include "driver/arguments.h"
#include "driver/case_observer.h"
#include "outputs/session/ordered_pipeline.h"
#include "outputs/sink/output_sink.h"

namespace brevon::outputs {

class OutputSession final : public CaseObserver {
 public:
  // `threads` workers analyse the cases; with 0 each case is analysed and
  // written on the caller's thread before case_finished returns.
  explicit OutputSession(int error_fd = STDERR_FILENO, int threads = 0) : error_fd_(error_fd), threads_(threads) {}

  void add(std::unique_ptr<OutputSink> sink);
  // The masses of --masses, given to each case as it is copied out.
  void give_masses(GivenMasses masses) { masses_ = std::move(masses); }
  // What the command line asks of every case's analysis (--jmax).
  void set_analysis_options(analysis::AnalysisOptions options) { analysis_options_ = options; }
  bool empty() const { return outputs_.empty(); }

  // Copies the case and hands it over to be analysed and written.
  void case_finished(const CaseRecord& record) override;
  bool run_ended(const RunOutcome& outcome) override;

 private:
  struct Output {
    std::unique_ptr<OutputSink> sink;
    std::optional<std::string> lost;  // why the output was lost, once it is
  };
  // One case on its way through the pipeline.
  struct CaseWork {
    int case_number = 0;
    std::optional<analysis::CaseInput> input;  // empty when the case could not be copied
    std::string failure;                       // why the case could not be copied or analysed
    std::optional<analysis::CaseAnalysis> analysis;
    std::vector<std::string> pieces;            // each output's piece of the case
    std::vector<std::optional<std::string>> format_failures;  // each output's, when its piece failed
  };

  void hand_over(CaseWork work);
  void analyse(CaseWork& work) const;
  void write(CaseWork& work);
  bool any_lost() const;
  void lose_all(const std::string& reason);

  std::vector<Output> outputs_;
  GivenMasses masses_;
  analysis::AnalysisOptions analysis_options_;
  int error_fd_;
  int threads_;
  bool ended_ = false;
  // Started with the first case. Last, so that it ends (writing what is left
  // in flight) before the outputs it writes to go.
  std::unique_ptr<OrderedPipeline<CaseWork>> pipeline_;
};

// The run line's summary of how the run ended; exit_status 1 in place of 0
// when an output is already lost.
RunSummary summarise(const RunOutcome& outcome, bool output_lost);

// The default number of worker threads: the processors this process may run on.
int available_processors();

}  // namespace brevon::outputs
