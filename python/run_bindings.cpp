// The whole program for Python: a deck's bytes through the legacy run in
// this process, with the analysis of --json and --html as its observer, the
// same code and the same session the command uses.
#include "python/run_bindings.h"

#include <fcntl.h>
#include <unistd.h>

#include <pybind11/stl.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "driver/arguments.h"
#include "driver/run_in_memory.h"
#include "outputs/json/case_json.h"
#include "outputs/page/html_page.h"
#include "outputs/page/html_report.h"
#include "outputs/session/output_session.h"
#include "outputs/sink/output_sink.h"
#include "outputs/session/requested_outputs.h"
#include "python/fp_environment.h"
#include "scan/scan_analysis.h"

namespace py = pybind11;

namespace brevon::python {
namespace {

// A finished case as the sinks are handed it, and its JSON line.
struct AnalysedCase {
  analysis::CaseInput input;
  analysis::CaseAnalysis analysis;
  std::string json_line;
};

using AnalysedCases = std::vector<std::shared_ptr<AnalysedCase>>;

// The run's cases and its end as the JSON writer and the page writer see
// them, kept in memory.
struct RunRecord {
  AnalysedCases cases;
  outputs::RunSummary summary;
  std::string run_line;
};

class CollectingSink final : public outputs::OutputSink {
 public:
  explicit CollectingSink(RunRecord& record) : record_(record) {}

  std::string format_case(const analysis::CaseInput& input, const analysis::CaseAnalysis& analysis) const override {
    return outputs::case_json_line(input, analysis);
  }

  std::optional<std::string> write_case(const analysis::CaseInput& input, const analysis::CaseAnalysis& analysis,
                                        std::string_view json_line) override {
    record_.cases.push_back(std::make_shared<AnalysedCase>(AnalysedCase{input, analysis, std::string(json_line)}));
    return std::nullopt;
  }

  std::optional<std::string> finish(const outputs::RunSummary& summary) override {
    record_.summary = summary;
    record_.run_line = outputs::run_json_line(summary);
    return std::nullopt;
  }

 private:
  RunRecord& record_;
};

// Text written to a file descriptor, read back: the session's line about a
// lost output (which the command has on standard error) and the command
// line's refusals. A pipe: nothing touches the file system.
class WrittenText {
 public:
  WrittenText() {
    if (::pipe2(ends_, O_CLOEXEC | O_NONBLOCK) != 0) ends_[0] = ends_[1] = -1;
  }
  ~WrittenText() {
    for (int end : ends_)
      if (end >= 0) ::close(end);
  }
  WrittenText(const WrittenText&) = delete;
  WrittenText& operator=(const WrittenText&) = delete;

  int write_end() const { return ends_[1]; }

  std::string take() {
    std::string text;
    if (ends_[0] < 0) return text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(ends_[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    return text;
  }

 private:
  int ends_[2];
};

// The options of a run as brevon's command line reads them ("--masses=A,B",
// "--json=FILE"): the same checks and sentences, without the program's name
// and the pointer to --help.
RunOptions run_options_of(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"brevon"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  WrittenText out, err;
  CommandLine command =
      parse_arguments(static_cast<int>(argv.size()), argv.data(), out.write_end(), err.write_end());
  if (!command.exit_status) return command.options;
  std::string message = err.take();
  if (message.empty()) throw py::value_error("--help and --version are no options of a run");
  constexpr std::string_view kProgram = "brevon: ", kHint = "; see brevon --help\n";
  if (message.starts_with(kProgram)) message.erase(0, kProgram.size());
  if (message.ends_with(kHint)) message.erase(message.size() - kHint.size());
  if (message.ends_with('\n')) message.pop_back();
  throw py::value_error(message);
}

struct PythonRun {
  InMemoryRun legacy;
  RunRecord record;
};

PythonRun run_deck_text(const std::string& deck, std::optional<std::string> numerov_path,
                        const RunOptions& run_options) {
  PythonRun run;
  WrittenText lost;
  // --jobs as the command takes it; without it the analysis runs on the
  // calling thread, and no thread is started.
  outputs::OutputSession session(lost.write_end(), run_options.jobs.value_or(0));
  // The files of --json and --html, as the command creates them before the
  // deck is read.
  if (auto failure = outputs::add_requested_outputs(run_options, session)) throw py::value_error(*failure);
  session.add(std::make_unique<CollectingSink>(run.record));
  InMemoryRunOptions options;
  options.numerov_path = std::move(numerov_path);
  options.observer = &session;
  {
    // The run changes process-wide state while it lasts (the SIGFPE handler,
    // the traps): one at a time, whichever Python thread asks, brevon.scan's
    // runs among them.
    std::lock_guard<std::mutex> one_run(scan::in_memory_run_lock());
    run.legacy = run_in_memory(deck, options);
  }
  run.legacy.standard_error += lost.take();
  return run;
}

// The page of the run as --html writes it, or of its one case.
std::string page_of(const std::vector<const AnalysedCase*>& cases, const outputs::RunSummary* summary) {
  outputs::HtmlReport report;
  std::string page = report.opening();
  for (const AnalysedCase* analysed : cases) {
    report.list_case(analysed->input, analysed->analysis);
    page += report.case_section(analysed->input, analysed->analysis);
  }
  page += summary ? report.closing(*summary) : outputs::page_closing();
  return page;
}

}  // namespace

void bind_run(py::module_& module) {
  py::class_<AnalysedCase, std::shared_ptr<AnalysedCase>>(module, "AnalysedCase",
                                                          "A finished case of a run and its analysis.")
      .def_property_readonly("json_line", [](const AnalysedCase& c) { return c.json_line; })
      .def(
          "page",
          [](const AnalysedCase& c) {
            CommandFpEnvironment kept;
            return page_of({&c}, nullptr);
          },
          "The page --html writes, with this case's section alone.");

  py::class_<PythonRun>(module, "Run", "What the command gives for a deck.")
      .def_property_readonly("report", [](const PythonRun& r) { return py::bytes(r.legacy.report); })
      .def_property_readonly("numerov", [](const PythonRun& r) { return py::bytes(r.legacy.numerov); })
      .def_property_readonly("standard_error", [](const PythonRun& r) { return py::bytes(r.legacy.standard_error); })
      .def_property_readonly("exit_status", [](const PythonRun& r) { return r.legacy.exit_status; })
      .def_property_readonly("cases", [](const PythonRun& r) { return r.record.cases; })
      .def_property_readonly("run_line", [](const PythonRun& r) { return r.record.run_line; })
      .def(
          "page",
          [](const PythonRun& r) {
            CommandFpEnvironment kept;
            std::vector<const AnalysedCase*> cases;
            for (const auto& c : r.record.cases) cases.push_back(c.get());
            return page_of(cases, &r.record.summary);
          },
          "The page --html writes for the run.");

  module.def(
      "run",
      [](const py::bytes& deck, std::optional<std::string> numerov_path, const std::vector<std::string>& arguments) {
        std::string text = deck;
        CommandFpEnvironment kept;
        RunOptions run_options = run_options_of(arguments);
        // The run takes milliseconds: other Python threads go on meanwhile.
        py::gil_scoped_release release;
        return run_deck_text(text, std::move(numerov_path), run_options);
      },
      py::arg("deck"), py::arg("numerov_path") = py::none(), py::arg("arguments") = std::vector<std::string>{},
      "Runs the deck's bytes as the command does with these options, with the analysis of --json and --html.");
  module.def(
      "is_run_option",
      [](const std::string& argument) {
        // brevon's parser knows the option, whatever it makes of the value.
        std::vector<const char*> argv{"brevon", argument.c_str()};
        WrittenText out, err;
        CommandFpEnvironment kept;
        CommandLine command = parse_arguments(2, argv.data(), out.write_end(), err.write_end());
        return !command.exit_status || !err.take().starts_with("brevon: unknown argument");
      },
      py::arg("argument"), "Whether brevon's command line takes this option (\"--masses=1,19\").");
}

}  // namespace brevon::python
