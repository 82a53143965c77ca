#include "scan/brevon_scan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "deckmaker/input_file.h"
#include "outputs/sink/output_file.h"
#include "outputs/session/output_session.h"
#include "scan/scan_analysis.h"
#include "scan/scan_options.h"
#include "scan/scan_outputs.h"
#include "scan/scan_spectrum.h"

#ifndef BREVON_VERSION
#define BREVON_VERSION "1.0"
#endif

namespace brevon::scan {
namespace {

constexpr int kFailed = 1;
constexpr int kRefusedCommandLine = 2;

void say(std::FILE* err, const std::string& line) { std::fprintf(err, "brevon-scan: %s\n", line.c_str()); }

// Whether `path` is the regular file `stream` writes to: the summary and the
// extra output would overwrite each other there.
bool is_file_of(const std::string& path, std::FILE* stream) {
  struct stat named, open;
  return ::stat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) && ::fstat(fileno(stream), &open) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// An extra output: its file, and why it was lost, once it is.
struct ExtraOutput {
  std::string option;
  std::optional<outputs::OutputFile> file;
  std::optional<std::string> lost;

  void write(const std::string& bytes) {
    if (file && !lost) lost = file->write(bytes);
  }
  void close() {
    if (file && !lost) lost = file->close();
  }
};

// Whether two paths name one existing file.
bool same_file(const std::string& a, const std::string& b) {
  struct stat first, second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::optional<std::string> open_output(const std::string& option, const std::optional<std::string>& path,
                                       const std::vector<std::string>& scans, std::FILE* out, std::FILE* err,
                                       ExtraOutput& output) {
  output.option = option;
  if (!path) return std::nullopt;
  // The outputs are created before the scans are read: one of them would be
  // lost to the output before it is read.
  for (const std::string& scan : scans) {
    if (scan != "-" && same_file(*path, scan)) return option + ": '" + *path + "' is a SCAN to read";
  }
  if (is_file_of(*path, out) || is_file_of(*path, err)) {
    return option + ": '" + *path + "' is the file " + (is_file_of(*path, out) ? "standard output" : "standard error") +
           " goes to";
  }
  std::optional<outputs::OutputFile> created;
  if (const auto failure = outputs::OutputFile::create(*path, created)) return option + ": " + *failure;
  output.file.emplace(std::move(*created));
  return std::nullopt;
}

}  // namespace

int run_brevon_scan(std::span<const std::string_view> arguments, std::FILE* in, std::FILE* out, std::FILE* err) {
  ScanOptions options;
  try {
    options = parse_scan_options(arguments);
  } catch (const UsageError& error) {
    say(err, std::string(error.what()) + "; see brevon-scan --help");
    return kRefusedCommandLine;
  }
  if (options.help || options.version) {
    const std::string text = options.help ? usage_text() : "brevon-scan " BREVON_VERSION "\n";
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
    return written ? 0 : kFailed;
  }

  // The extra outputs are created before any scan is read, as brevon's.
  ExtraOutput json, page;
  for (auto [option, path, output] : {std::tuple{"--json", &options.json_path, &json},
                                      std::tuple{"--html", &options.html_path, &page}}) {
    if (std::optional<std::string> refusal = open_output(option, *path, options.files, out, err, *output)) {
      say(err, *refusal);
      return kRefusedCommandLine;
    }
  }
  page.write(scan_page_opening());

  ScanRunSummary summary;
  std::vector<std::string> analysed_names;
  bool summary_lost = false;
  std::vector<std::string> unread;  // why each source of the batch could not be read, "" when it was
  bool files_lost = false;  // a file of --exomol or --linelist
  std::size_t index = 0;
  const auto finished = [&](ScanOutcome& outcome) {
    const std::string& unread_reason = unread[index++];
    if (!unread_reason.empty()) {
      outcome.result.reset();
      outcome.failure = unread_reason;
    }
    if (!outcome.result) {
      say(err, outcome.failure);
      summary.failed.push_back(ScanOutcome{outcome.file, outcome.name, std::nullopt, outcome.failure});
      return;
    }
    ++summary.scans_analysed;
    analysed_names.push_back(outcome.name);
    const std::string block = (summary.scans_analysed > 1 ? "\n" : "") + scan_summary(*outcome.result);
    if (std::fwrite(block.data(), 1, block.size(), out) != block.size()) summary_lost = true;
    json.write(scan_json_line(*outcome.result));
    for (const std::string& failure : write_spectrum_files(*outcome.result, options)) {
      say(err, failure);
      files_lost = true;
    }
    page.write(scan_page_section(summary.scans_analysed, *outcome.result));
  };
  // The scans in batches of a few a thread: read, analysed and written
  // before the next batch is read, so a long list of large files is not
  // held in memory at once.
  const int threads = options.jobs.value_or(outputs::available_processors());
  const std::size_t batch = 4 * static_cast<std::size_t>(std::max(threads, 1));
  for (std::size_t first = 0; first < options.files.size(); first += batch) {
    std::vector<ScanSource> sources;
    unread.clear();
    index = 0;
    for (std::size_t i = first; i < std::min(first + batch, options.files.size()); ++i) {
      const std::string& path = options.files[i];
      ScanSource source{path, path == "-" ? "standard input" : path, {}};
      std::string failure;
      if (std::optional<std::string> text = deck::read_input_file(path, in, failure)) source.text = std::move(*text);
      unread.push_back(failure.empty() ? "" : source.name + ": " + failure);
      sources.push_back(std::move(source));
    }
    analyse_scans(sources, options, threads, finished);
  }

  if (std::fflush(out) != 0 || std::ferror(out)) summary_lost = true;
  const bool lost_before_end = summary_lost || files_lost || json.lost || page.lost;
  summary.exit_status = summary.failed.empty() && !lost_before_end ? 0 : kFailed;
  json.write(scan_run_json_line(summary));
  page.write(scan_page_closing(summary, analysed_names));
  json.close();
  page.close();
  if (summary_lost) say(err, std::string("the summary on standard output was lost: ") + std::strerror(errno));
  for (const ExtraOutput* output : {&json, &page}) {
    if (output->lost) say(err, output->option + " output lost: " + *output->lost);
  }
  return summary.failed.empty() && !summary_lost && !files_lost && !json.lost && !page.lost ? 0 : kFailed;
}

}  // namespace brevon::scan
