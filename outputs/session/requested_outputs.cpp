#include "outputs/session/requested_outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include "outputs/json/json_lines_sink.h"
#include "outputs/page/html_page_sink.h"
#include "outputs/sink/output_file.h"

namespace brevon::outputs {
namespace {

// The file the run itself rewrites in the working directory, case by case.
constexpr const char* kSolverFile = "numerov.inp";

bool same_file(const char* a, const char* b) {
  struct stat first, second;
  return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// Whether `path` names the run's numerov.inp: the same file when that exists,
// otherwise a name whose folder is the working directory and whose last part
// is numerov.inp. An extra output there would be written into the legacy
// file (and the legacy file into it).
bool names_solver_file(const std::string& path) {
  struct stat solver;
  if (::stat(kSolverFile, &solver) == 0) return same_file(path.c_str(), kSolverFile);
  const std::size_t slash = path.rfind('/');
  if (path.substr(slash == std::string::npos ? 0 : slash + 1) != kSolverFile) return false;
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return same_file(folder.c_str(), ".");
}

// Whether `path` names the regular file that standard output or standard
// error goes to (brevon --json report < deck > report): the report and the
// extra output would overwrite each other there. Pipes, terminals and
// /dev/null are shared harmlessly and pass.
std::optional<std::string> standard_stream_named(const std::string& path) {
  struct stat named;
  if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return std::nullopt;
  for (const auto& [fd, stream] : {std::pair{STDOUT_FILENO, "standard output"}, std::pair{STDERR_FILENO, "standard error"}}) {
    struct stat open;
    if (::fstat(fd, &open) == 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino) return stream;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> add_requested_outputs(const RunOptions& options, OutputSession& session) {
  session.give_masses(options.masses);
  analysis::AnalysisOptions analysis_options;
  analysis_options.jmax = options.jmax;
  if (options.temperature_k) analysis_options.temperature_k = *options.temperature_k;
  analysis_options.asymptote_hartree = options.asymptote_hartree;
  session.set_analysis_options(analysis_options);
  for (const auto& [name, path] : {std::pair{"--json", &options.json_path}, std::pair{"--html", &options.html_path}}) {
    if (*path && names_solver_file(**path)) return std::string(name) + ": '" + **path + "' is the numerov.inp the run writes";
    if (*path) {
      if (const auto stream = standard_stream_named(**path)) {
        return std::string(name) + ": '" + **path + "' is the file " + *stream + " goes to";
      }
    }
  }
  if (options.json_path) {
    std::optional<OutputFile> file;
    if (const auto failure = OutputFile::create(*options.json_path, file)) return "--json: " + *failure;
    session.add(std::make_unique<JsonLinesSink>(std::move(*file)));
  }
  if (options.html_path) {
    // Two names for one file ("out" and "./out") would interleave both
    // outputs in it; the JSON file exists by now, so the page's name shows it.
    if (options.json_path && same_file(options.json_path->c_str(), options.html_path->c_str())) {
      return "--json and --html name the same file";
    }
    std::optional<OutputFile> file;
    if (const auto failure = OutputFile::create(*options.html_path, file)) return "--html: " + *failure;
    session.add(std::make_unique<HtmlPageSink>(std::move(*file)));
  }
  return std::nullopt;
}

}  // namespace brevon::outputs
