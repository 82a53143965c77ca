/*
 * Checks OutputSession from outside, by what reaches its outputs' files and a captured standard
 * error. The session tests add sinks, pass small cases to case_finished, call run_ended, and
 * compare the bytes written, the cases a sink was given and the value returned. JSON and HTML
 * sinks write to captured descriptors or to files whose writes fail, while two sinks defined here
 * record their cases, fail from a chosen case on or throw. The session owns its sinks, so a test
 * that inspects a recorder keeps a reference to it, which holds only while the session lives. The
 * last two tests call OutputFile::create and summarise without a session.
 */
#include "outputs/session/output_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>

#include "outputs/json/json_lines_sink.h"
#include "outputs/page/html_page_sink.h"
#include "outputs/sink/output_file.h"
#include "textio/test_support.h"

namespace brevon::outputs {
namespace {

using brevon::test_support::CapturedFd;
using Json = nlohmann::json;

analysis::CaseInput small_case(int number) {
  analysis::CaseInput in;
  in.case_number = number;
  in.title = "Case " + std::to_string(number);
  in.npts = 5;
  in.norder = 2;
  in.npert = 1;
  in.distance_bohr = {1.3, 1.4, 1.5, 1.6, 1.7};
  // The energies are (r - 1.5)^2, at 1.3 for example 0.2^2 = 0.04, so the coefficients 0, 0, 1
  // about the expansion point 1.5 fit them exactly. That is why the fitted values equal the
  // energies and the residuals are 0; change one of these and the others must follow.
  in.energy_hartree = {0.04, 0.01, 0.0, 0.01, 0.04};
  in.coefficients = {0.0, 0.0, 1.0};
  in.expansion_point_bohr = in.initial_shift_bohr = 1.5;
  in.fitted_hartree = in.energy_hartree;
  in.residual_hartree.assign(5, 0.0);
  return in;
}

// Remembers what it was given; fails from a chosen case on.
class RecordingSink final : public OutputSink {
 public:
  // With fail_from 0 no write fails. Otherwise every case numbered fail_from or higher does.
  explicit RecordingSink(int fail_from = 0) : fail_from_(fail_from) {}
  std::vector<int> cases;
  // Stays empty until finish is called, so a test can tell whether the session closed this sink at
  // all.
  std::optional<RunSummary> summary;
  std::string format_case(const analysis::CaseInput&, const analysis::CaseAnalysis&) const override { return {}; }
  std::optional<std::string> write_case(const analysis::CaseInput& in, const analysis::CaseAnalysis&,
                                        std::string_view) override {
    // The failing case is not recorded, so `cases` holds just the cases that were taken. The text
    // returned is what the session's line on standard error repeats.
    if (fail_from_ != 0 && in.case_number >= fail_from_) return "page.html: Input/output error";
    cases.push_back(in.case_number);
    return std::nullopt;
  }
  std::optional<std::string> finish(const RunSummary& s) override {
    summary = s;
    return std::nullopt;
  }

 private:
  int fail_from_;
};

// Sets the count alone. The kind, exit status and error keep their defaults, which the first
// test's run line shows as normal, 0 and null.
RunOutcome normal_end(int cases) {
  RunOutcome outcome;
  outcome.cases_completed = cases;
  return outcome;
}

// Splits at each newline and drops it. Text after the last newline is not returned but fails the
// expectation: "a\nb" gives the one line "a" and leaves start at 2 with a size of 3.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0, end;
  while ((end = text.find('\n', start)) != std::string::npos) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(start, text.size()) << "a line without its end";
  return lines;
}

TEST(OutputSession, EachCaseLineIsInTheFileWhenItsCaseEndsAndTheRunLineIsLast) {
  CapturedFd json, errors;
  OutputSession session(errors.fd());
  // The sink gets a duplicate descriptor, so the capture can still read the file through its own,
  // whatever the sink does with its copy.
  session.add(std::make_unique<JsonLinesSink>(OutputFile(::dup(json.fd()), "out.json")));
  auto recording = std::make_unique<RecordingSink>();
  // Taken before the move: moving the unique_ptr hands over ownership but leaves the sink at the
  // same address.
  RecordingSink& other = *recording;
  session.add(std::move(recording));
  for (int k = 1; k <= 3; ++k) {
    // The session has no worker threads here, so the case is written before this call returns and
    // the file can be read at once. With a pool, this check could come too early.
    session.case_finished(small_case(k));
    const auto lines = lines_of(json.contents());
    ASSERT_EQ(lines.size(), std::size_t(k));
    EXPECT_EQ(Json::parse(lines.back()).at("case"), k);
  }
  EXPECT_TRUE(session.run_ended(normal_end(3)));
  const auto lines = lines_of(json.contents());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.back(), "{\"run\":{\"status\":\"normal\",\"exit_status\":0,\"cases_completed\":3,\"error\":null}}");
  EXPECT_EQ(other.cases, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(errors.contents(), "");
}

// A full disk and a write that fails: the session goes on for the other
// outputs, writes one line on standard error at the end and says the run lost
// an output.
TEST(OutputSession, LostOutputIsOneLineOnStandardErrorAtTheEnd) {
  // Each row makes its file through a function, because an OutputFile is moved into its sink and
  // must be new for the session that uses it.
  const struct {
    const char* what;
    std::function<OutputFile()> file;
    std::string expected_line;
  } rows[] = {
      {"full disk",
       [] {
         // /dev/full opens normally and fails with "No space left on device" only when written to,
         // so the loss comes from the session's writes and not from create.
         std::optional<OutputFile> file;
         OutputFile::create("/dev/full", file);
         return std::move(*file);
       },
       "brevon: lost output: /dev/full: No space left on device\n"},
      {"descriptor open for reading only",
       [] { return OutputFile(::open("/dev/null", O_RDONLY | O_CLOEXEC), "out.json"); },
       "brevon: lost output: out.json: Bad file descriptor\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CapturedFd errors;
    OutputSession session(errors.fd());
    session.add(std::make_unique<JsonLinesSink>(row.file()));
    auto recording = std::make_unique<RecordingSink>();
    RecordingSink& other = *recording;
    session.add(std::move(recording));
    session.case_finished(small_case(1));
    session.case_finished(small_case(2));
    // Both cases have been handed over by now, so the failure has already happened; the session
    // must hold its message until run_ended.
    EXPECT_EQ(errors.contents(), "") << "nothing before the legacy outputs are complete";
    EXPECT_FALSE(session.run_ended(normal_end(2)));
    EXPECT_EQ(errors.contents(), row.expected_line);
    EXPECT_EQ(other.cases, (std::vector<int>{1, 2}));
    ASSERT_TRUE(other.summary);
    // The outcome passed in has exit status 0. The surviving sink is told 1, so its last part
    // agrees with the exit status the program will have.
    EXPECT_EQ(other.summary->exit_status, 1);
  }
}

TEST(OutputSession, SeveralLostOutputsShareTheLine) {
  CapturedFd errors;
  OutputSession session(errors.fd());
  std::optional<OutputFile> full;
  OutputFile::create("/dev/full", full);
  session.add(std::make_unique<JsonLinesSink>(std::move(*full)));
  // This sink takes case 1 and fails at case 2. The two reasons are joined by "; " on one line,
  // under a single prefix.
  session.add(std::make_unique<RecordingSink>(2));
  session.case_finished(small_case(1));
  session.case_finished(small_case(2));
  EXPECT_FALSE(session.run_ended(normal_end(2)));
  EXPECT_EQ(errors.contents(),
            "brevon: lost output: /dev/full: No space left on device; page.html: Input/output error\n");
}

// A sink whose piece cannot be made, by an exception of no standard type.
class UnformattableSink final : public OutputSink {
 public:
  // An int is not a std::exception, so a handler for that type alone would let it through.
  std::string format_case(const analysis::CaseInput&, const analysis::CaseAnalysis&) const override { throw 7; }
  std::optional<std::string> write_case(const analysis::CaseInput&, const analysis::CaseAnalysis&,
                                        std::string_view) override {
    ADD_FAILURE() << "a piece that was never made is written";
    return std::nullopt;
  }
  std::optional<std::string> finish(const RunSummary&) override { return std::nullopt; }
};

// Only that output is lost; the outputs after it still get every case's piece.
TEST(OutputSession, APieceThatCannotBeMadeLosesItsOutputAloneWhateverItThrows) {
  // With 0 the exception is thrown on the caller's thread, with 4 on a worker; both paths must
  // contain it and report the same loss.
  for (const int threads : {0, 4}) {
    SCOPED_TRACE(threads);
    CapturedFd json, errors;
    OutputSession session(errors.fd(), threads);
    session.add(std::make_unique<UnformattableSink>());
    session.add(std::make_unique<JsonLinesSink>(OutputFile(::dup(json.fd()), "out.json")));
    session.case_finished(small_case(1));
    session.case_finished(small_case(2));
    EXPECT_FALSE(session.run_ended(normal_end(2)));
    const auto lines = lines_of(json.contents());
    // Two case lines and the run line.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Json::parse(lines[0]).at("case"), 1);
    EXPECT_EQ(Json::parse(lines[1]).at("case"), 2);
    // Case 2's piece fails as well, but an output is lost once, and its first reason is the one
    // kept.
    EXPECT_EQ(errors.contents(), "brevon: lost output: case 1 was not written\n");
  }
}

// The cases analysed on worker threads: the same bytes in every output, and
// the same loss at the same case, as on the caller's thread.
TEST(OutputSession, EveryOutputIsTheSameBytesForAnyNumberOfThreads) {
  struct Written {
    std::string json, page, errors;
    std::vector<int> recorded;
    bool kept = false;
  };
  const auto run = [](int threads) {
    CapturedFd json, page, errors;
    OutputSession session(errors.fd(), threads);
    session.add(std::make_unique<JsonLinesSink>(OutputFile(::dup(json.fd()), "out.json")));
    session.add(std::make_unique<HtmlPageSink>(OutputFile(::dup(page.fd()), "page.html")));
    // Takes cases 1 to 40 and fails at 41, in the middle of the run, so a pool that let the point
    // of loss depend on timing would record a different list.
    auto recording = std::make_unique<RecordingSink>(41);
    RecordingSink& recorded = *recording;
    session.add(std::move(recording));
    for (int k = 1; k <= 60; ++k) {
      analysis::CaseInput in = small_case(k);
      // For k = 7 the point at index 2 rises from 0 to 0.0007 while its fitted value stays 0, so
      // its residual, fitted minus given, becomes -0.0007. The shift grows with k, so swapped
      // cases would show in the bytes.
      in.energy_hartree[k % 5] += 1e-4 * k;  // cases that differ, and whose analyses do
      in.residual_hartree[k % 5] = -1e-4 * k;
      session.case_finished(in);
    }
    Written written;
    // Must come before the reads below: it waits for the cases still with the workers, and without
    // it the files and the recorded list could be incomplete.
    written.kept = session.run_ended(normal_end(60));
    written.json = json.contents();
    written.page = page.contents();
    written.errors = errors.contents();
    written.recorded = recorded.cases;
    return written;
  };
  const Written alone = run(0);
  ASSERT_EQ(lines_of(alone.json).size(), 61u);
  EXPECT_EQ(alone.recorded.size(), 40u);
  // This text comes from the recorder. The HTML sink, whose file has the same name here, is not
  // the output that was lost.
  EXPECT_EQ(alone.errors, "brevon: lost output: page.html: Input/output error\n");
  // One thread is not the same as 0: it already sends the cases through a worker, without any
  // overtaking another.
  for (const int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    const Written pooled = run(threads);
    EXPECT_EQ(pooled.json, alone.json);
    EXPECT_EQ(pooled.page, alone.page);
    EXPECT_EQ(pooled.errors, alone.errors);
    EXPECT_EQ(pooled.recorded, alone.recorded);
    EXPECT_EQ(pooled.kept, alone.kept);
  }
}

TEST(OutputFile, RefusesAFileThatCannotBeCreated) {
  std::optional<OutputFile> file;
  // The message holds the path and the system's reason but no option name; add_requested_outputs
  // puts "--json: " or "--html: " in front.
  EXPECT_EQ(OutputFile::create("/nonexistent-directory/out.json", file),
            "cannot create /nonexistent-directory/out.json: No such file or directory");
  EXPECT_FALSE(file);
}

TEST(Summarise, TheWaysARunEnds) {
  // The singular stop is an error with exit status 0, so `normal` has to come from the kind and
  // not from the status. A lost output turns 0 into 1 and leaves 1 as it is. The error number and
  // ": " go before the text only when there is a number.
  const struct {
    const char* what;
    RunOutcome::Kind kind;
    int exit_status;
    const char* number;
    const char* text;
    bool lost;
    RunSummary expected;
  } rows[] = {
      {"normal", RunOutcome::Kind::normal, 0, "", "", false, {true, 0, 2, std::nullopt}},
      {"normal, an output lost", RunOutcome::Kind::normal, 0, "", "", true, {true, 1, 2, std::nullopt}},
      {"run-time error", RunOutcome::Kind::error, 1, "F6501", "end of file encountered", false,
       {false, 1, 2, "F6501: end of file encountered"}},
      {"singular stop", RunOutcome::Kind::error, 0, "", "Singular matrix in POLYFIT", false,
       {false, 0, 2, "Singular matrix in POLYFIT"}},
      {"input error", RunOutcome::Kind::error, 1, "", "case 3: Npts is 201; at most 200 points are allowed.", true,
       {false, 1, 2, "case 3: Npts is 201; at most 200 points are allowed."}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    RunOutcome outcome;
    outcome.kind = row.kind;
    outcome.exit_status = row.exit_status;
    outcome.cases_completed = 2;
    outcome.error_number = row.number;
    outcome.error_text = row.text;
    const RunSummary summary = summarise(outcome, row.lost);
    EXPECT_EQ(summary.normal, row.expected.normal);
    EXPECT_EQ(summary.exit_status, row.expected.exit_status);
    EXPECT_EQ(summary.cases_completed, 2);
    EXPECT_EQ(summary.error, row.expected.error);
  }
}

}  // namespace
}  // namespace brevon::outputs
