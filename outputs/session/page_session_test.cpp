/*
 * Runs the HTML sink inside an OutputSession and reads back the page it leaves. The page must grow
 * by one section as each case ends, stay open until run_ended, and be closed however the run ends,
 * even with no case. Further tests give it a title full of markup and bad bytes, and a device that
 * is always full. The sessions use no worker threads, so the file can be checked straight after
 * case_finished.
 */
#include "outputs/page/html_page_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "outputs/page/test_cases.h"
#include "outputs/session/output_session.h"
#include "textio/test_support.h"

namespace brevon::outputs {
namespace {

using brevon::test_support::CapturedFd;

analysis::CaseInput parabola_case(int number, std::string title) {
  return test_cases::parabola(number, std::move(title));
}

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Builds an outcome in one expression for the table below. The rows pass 0 as in_progress when the
// run did not stop inside a case.
RunOutcome outcome(RunOutcome::Kind kind, int status, int completed, int in_progress, std::string_view number,
                   std::string_view text) {
  RunOutcome o;
  o.kind = kind;
  o.exit_status = status;
  o.cases_completed = completed;
  o.case_in_progress = in_progress;
  o.error_number = number;
  o.error_text = text;
  return o;
}

// In the row where the deck ends in case 3, two cases are complete and the third is in progress,
// so the page has two case sections and its closing section names case 3.
TEST(HtmlPageSink, EachSectionIsInTheFileWhenItsCaseEndsAndEveryEndClosesThePage) {
  const struct {
    const char* what;
    int cases;
    RunOutcome end;
    const char* last_section;
  } runs[] = {
      {"normal end", 2, outcome(RunOutcome::Kind::normal, 0, 2, 0, "", ""), "The run ended normally"},
      {"deck ends in case 3", 2,
       outcome(RunOutcome::Kind::error, 1, 2, 3, "F6501", "end of file encountered"),
       "The run ended with an error in case 3"},
      {"singular stop in case 1", 0,
       outcome(RunOutcome::Kind::error, 0, 0, 1, "", "Singular matrix in POLYFIT"),
       "The run ended with an error in case 1"},
      {"no case at all", 0, outcome(RunOutcome::Kind::normal, 0, 0, 0, "", ""), "The run ended normally"},
  };
  for (const auto& run : runs) {
    CapturedFd page, errors;
    OutputSession session(errors.fd());
    session.add(std::make_unique<HtmlPageSink>(OutputFile(::dup(page.fd()), "page.html")));
    for (int k = 1; k <= run.cases; ++k) {
      session.case_finished(parabola_case(k, "Parabola " + std::to_string(k)));
      const std::string so_far = page.contents();
      // rfind with position 0 can match only at the very start, so this tests the prefix without
      // searching the whole page.
      EXPECT_EQ(so_far.rfind("<!DOCTYPE html>\n", 0), 0u) << run.what;
      EXPECT_EQ(count(so_far, "<section class=\"case\""), std::size_t(k)) << run.what;
      EXPECT_EQ(so_far.find("</html>"), std::string::npos) << run.what << ": closed before the run ended";
    }
    EXPECT_TRUE(session.run_ended(run.end)) << run.what;
    const std::string text = page.contents();
    EXPECT_EQ(text.rfind("<!DOCTYPE html>\n", 0), 0u) << run.what;
    EXPECT_EQ(count(text, "<section class=\"case\""), std::size_t(run.cases)) << run.what;
    EXPECT_EQ(count(text, "<html"), 1u) << run.what;
    // The closing words are searched for from the last section on, so the same words earlier in
    // the page would not satisfy the checks.
    const std::size_t last = text.rfind("<section");
    ASSERT_NE(last, std::string::npos) << run.what;
    EXPECT_NE(text.find(run.last_section, last), std::string::npos) << run.what;
    if (run.end.kind == RunOutcome::Kind::error) {
      // The report is expected in the form "F6501: end of file encountered", or as the bare text
      // when there is no number.
      const std::string report = run.end.error_number.empty()
                                     ? std::string(run.end.error_text)
                                     : std::string(run.end.error_number) + ": " + std::string(run.end.error_text);
      EXPECT_NE(text.find(report, last), std::string::npos) << run.what;
    }
    // "</html>\n" is 8 characters long, so its last occurrence has to be the end of the file, with
    // nothing written after it.
    EXPECT_EQ(text.size() - text.rfind("</html>\n"), 8u) << run.what << ": the page does not end with </html>";
    EXPECT_EQ(errors.contents(), "") << run.what;
  }
}

TEST(HtmlPageSink, AHostileTitleStaysText) {
  CapturedFd page, errors;
  OutputSession session(errors.fd());
  session.add(std::make_unique<HtmlPageSink>(OutputFile(::dup(page.fd()), "page.html")));
  session.case_finished(parabola_case(1, "</h2><script>alert(1)</script>\xFF\r"));
  session.run_ended(outcome(RunOutcome::Kind::normal, 0, 1, 0, "", ""));
  const std::string text = page.contents();
  // Searches the whole page, so it also holds the sink to writing no script element of its own.
  EXPECT_EQ(text.find("<script"), std::string::npos);
  // The markup comes out as entities. The byte FF, which is not valid UTF-8, becomes U+FFFD (EF BF
  // BD), and the carriage return becomes the visible symbol U+240D (E2 90 8D).
  EXPECT_NE(text.find("Case 1: &lt;/h2&gt;&lt;script&gt;alert(1)&lt;/script&gt;\xEF\xBF\xBD\xE2\x90\x8D</h2>"),
            std::string::npos);
}

TEST(HtmlPageSink, AFullDiskLosesThePageAndSaysSo) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  CapturedFd errors;
  OutputSession session(errors.fd());
  // The message names the file by the name given here, not by the device behind the descriptor.
  session.add(std::make_unique<HtmlPageSink>(OutputFile(full, "page.html")));
  session.case_finished(parabola_case(1, "Parabola"));
  EXPECT_FALSE(session.run_ended(outcome(RunOutcome::Kind::normal, 0, 1, 0, "", "")));
  EXPECT_EQ(errors.contents(), "brevon: lost output: page.html: No space left on device\n");
}

}  // namespace
}  // namespace brevon::outputs
