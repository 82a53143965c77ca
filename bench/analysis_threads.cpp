// The analysis alone on several numbers of threads: the cases of a deck, as
// the run hands them over, analysed and formatted (the JSON line and the page
// section) through the output session's ordered pipeline, with nothing
// written. Without the legacy run beside it and without the files, this is
// the pool's own parallel efficiency, T(1) / (n T(n)).
//
// usage: analysis_threads DECK REPEAT N...
// prints one line per N: median wall time of REPEAT runs, speedup, efficiency.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/case_analysis.h"
#include "driver/case_observer.h"
#include "driver/run_in_memory.h"
#include "outputs/json/case_json.h"
#include "outputs/page/html_report.h"
#include "outputs/session/ordered_pipeline.h"

namespace {

using namespace brevon;

// Keeps a copy of every finished case.
class Collector final : public CaseObserver {
 public:
  std::vector<CaseRecord> cases;
  void case_finished(const CaseRecord& record) override { cases.push_back(record); }
  bool run_ended(const RunOutcome&) override { return true; }
};

struct Work {
  const CaseRecord* record = nullptr;
  std::size_t bytes = 0;
};

double seconds_on(int threads, const std::vector<CaseRecord>& cases, std::size_t& bytes) {
  const outputs::HtmlReport page;
  const auto start = std::chrono::steady_clock::now();
  {
    outputs::OrderedPipeline<Work> pipeline(
        threads, 4 * static_cast<std::size_t>(threads),
        [&page](Work& work) {
          const analysis::CaseAnalysis analysed = analysis::analyse_case(*work.record);
          work.bytes = outputs::case_json_line(*work.record, analysed).size() +
                       page.case_section(*work.record, analysed).size();
        },
        [&bytes](Work& work) { bytes += work.bytes; });
    for (const CaseRecord& record : cases) pipeline.submit(Work{&record});
    pipeline.finish();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: analysis_threads DECK REPEAT N...\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string deck((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Collector collector;
  InMemoryRunOptions options;
  options.observer = &collector;
  run_in_memory(deck, options);
  const int repeat = std::max(1, std::atoi(argv[2]));

  double one_thread = 0.0;
  for (int i = 3; i < argc; ++i) {
    const int threads = std::atoi(argv[i]);
    std::vector<double> times;
    std::size_t bytes = 0;
    for (int k = 0; k < repeat; ++k) times.push_back(seconds_on(threads, collector.cases, bytes));
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    if (i == 3) one_thread = median * threads;
    std::printf("    %2d threads: %.3f s (median of %d), speedup %.2f, efficiency %.0f %% (%zu cases, %.1f MB a run)\n",
                threads, median, repeat, one_thread / median, one_thread / (threads * median) * 100.0,
                collector.cases.size(), static_cast<double>(bytes) / repeat / 1e6);
  }
  return 0;
}
