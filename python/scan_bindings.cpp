// brevon-scan for Python: a scan file's bytes, or arrays read as such a file,
// with brevon-scan's options, analysed by the command's own code: its JSON
// line and its page.
#include "python/scan_bindings.h"

#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "python/deck_bindings.h"
#include "python/fp_environment.h"
#include "scan/scan_analysis.h"
#include "scan/scan_options.h"
#include "scan/scan_outputs.h"

namespace py = pybind11;

namespace brevon::python {
namespace {

// The options as brevon-scan reads them ("--molecule=CsI", ...): the same
// checks and sentences. The files of the command are not the module's.
scan::ScanOptions options_of(const std::vector<std::string>& arguments, const std::string& file) {
  // The views point into the caller's strings, so `arguments` and `file` must outlive the parse.
  std::vector<std::string_view> views(arguments.begin(), arguments.end());
  // After "--" a file name that begins with a dash is read as a name, not as an option.
  views.emplace_back("--");
  views.emplace_back(file);
  scan::ScanOptions options;
  try {
    options = scan::parse_scan_options(views);
  } catch (const scan::UsageError& error) {
    throw py::value_error(error.what());
  }
  // These options parse without error, so they are refused here: nothing in the module would act
  // on them.
  if (options.help || options.version || options.json_path || options.html_path) {
    throw py::value_error("--help, --version, --json and --html are the command's: a scan's json_line and page() "
                          "are its own");
  }
  if (options.spectrum.files_asked()) {
    throw py::value_error("--exomol and --linelist are the command's: a scan's transitions are in its result");
  }
  return options;
}

struct AnalysedScan {
  scan::ScanResult result;
  std::string json_line;
};

// Parses the options, runs a batch of one scan and keeps its result with its JSON line. A refusal
// of the options, the file or the analysis reaches Python as a ValueError.
std::shared_ptr<AnalysedScan> analysed(const std::string& text, const std::string& file,
                                       const std::vector<std::string>& arguments) {
  const scan::ScanOptions options = options_of(arguments, file);
  // The text is already in hand, so "-" only changes the name that messages show; no stream is
  // read.
  const std::vector<scan::ScanSource> sources{{file, file == "-" ? "standard input" : file, text}};
  std::optional<scan::ScanOutcome> outcome;
  {
    // Declared before the GIL's release, so it is destroyed after the GIL is held again.
    CommandFpEnvironment command;
    // Nothing in this block may touch a Python object. The callback runs on this thread, so
    // `outcome` needs no lock.
    py::gil_scoped_release release;
    // --jobs as the command takes it; without it on the calling thread.
    scan::analyse_scans(sources, options, options.jobs.value_or(0),
                        [&](scan::ScanOutcome& finished) { outcome = std::move(finished); });
  }
  // Thrown once the GIL is held again. An empty `outcome` means that the callback was not called.
  if (!outcome || !outcome->result) throw py::value_error(outcome ? outcome->failure : file + ": not analysed");
  auto scan = std::make_shared<AnalysedScan>();
  // The line is made before the move below, which would leave nothing to write it from.
  scan->json_line = scan::scan_json_line(*outcome->result);
  scan->result = std::move(*outcome->result);
  return scan;
}

}  // namespace

void bind_scan(py::module_& module) {
  // The holder must stay the shared_ptr that analysed() returns.
  py::class_<AnalysedScan, std::shared_ptr<AnalysedScan>>(module, "AnalysedScan", "A scan as brevon-scan analyses it.")
      .def_property_readonly("json_line", [](const AnalysedScan& s) { return s.json_line; })
      .def_property_readonly("summary", [](const AnalysedScan& s) { return scan::scan_summary(s.result); })
      .def(
          "page",
          [](const AnalysedScan& s) {
            // The page is built anew at each call, with a run summary that counts this one scan.
            CommandFpEnvironment command;
            scan::ScanRunSummary ending;
            ending.scans_analysed = 1;
            return scan::scan_page_opening() + scan::scan_page_section(1, s.result) +
                   scan::scan_page_closing(ending, {s.result.name});
          },
          "The page --html writes for this scan alone.");
  module.def(
      "scan_text",
      [](const py::bytes& text, const std::string& file, const std::vector<std::string>& arguments) {
        // Copies the bytes into a C++ string, which can be read while the GIL is released.
        return analysed(std::string(text), file, arguments);
      },
      py::arg("text"), py::arg("file"), py::arg("arguments") = std::vector<std::string>{},
      "Analyses a scan file's bytes, named `file`, as brevon-scan does with these options.");
  module.def(
      "scan_arrays",
      [](const std::vector<double>& distances, const std::vector<double>& energies, const std::string& file,
         const std::vector<std::string>& arguments) {
        // The arrays become text first, so they pass through the same reader and checks as a
        // file's bytes.
        std::string text;
        {
          CommandFpEnvironment command;
          text = scan_text_of_arrays(distances, energies, file);
        }
        return analysed(text, file, arguments);
      },
      py::arg("distances"), py::arg("energies"), py::arg("file"), py::arg("arguments") = std::vector<std::string>{},
      "Analyses arrays of distances and energies, read as the scan file of one line a point.");
}

}  // namespace brevon::python
