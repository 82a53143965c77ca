/*
 * Checks the command-line parser from outside: each case hands it a list of arguments and looks at
 * the exit status, the options, and the exact bytes on the two output descriptors. Nearly every
 * case goes through one helper, which adds the program name and captures both descriptors, so a
 * case lists just the words a user would type. An empty status means the run goes ahead with the
 * options; a filled one means the command line was settled by the parser itself. Accepted
 * spellings sit in small tables per option, and refusals share one table that compares the whole
 * error line, so a change of wording in the parser needs the same change here.
 */
#include "driver/arguments.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "textio/test_support.h"

namespace brevon {
namespace {

// What one call of the parser left behind. An empty status is the sign to go on with the run,
// which differs from status 0, given when --help or --version has been answered.
struct Outcome {
  std::optional<int> status;
  RunOptions options;
  std::string out;
  std::string err;
};

// Takes the list by value because it puts the program name in front; the caller's table row stays
// as it was.
Outcome run(std::vector<const char*> arguments) {
  // The parser looks at what follows argv[0], so without this entry the first argument under test
  // would be skipped.
  arguments.insert(arguments.begin(), "brevon");
  test_support::CapturedFd out;
  test_support::CapturedFd err;
  Outcome outcome;
  // The vector holds no null pointer after its last entry, so argc is the one mark of where the
  // arguments end.
  CommandLine command = parse_arguments(static_cast<int>(arguments.size()), arguments.data(), out.fd(), err.fd());
  outcome.status = command.exit_status;
  outcome.options = command.options;
  outcome.out = out.contents();
  outcome.err = err.contents();
  return outcome;
}

TEST(Arguments, NoArgumentRunsTheDeckAndWritesNothing) {
  Outcome outcome = run({});
  EXPECT_FALSE(outcome.status.has_value());
  EXPECT_EQ("", outcome.out);
  EXPECT_EQ("", outcome.err);
}

TEST(Arguments, JsonOptionTakesItsFileInEitherSpelling) {
  // The first element names its type so that the loop can deduce the list's element type; the
  // second, a bare brace list, then becomes a vector with one word.
  for (const auto& arguments : {std::vector<const char*>{"--json", "out.json"}, {"--json=out.json"}}) {
    Outcome outcome = run(arguments);
    EXPECT_FALSE(outcome.status.has_value());
    EXPECT_EQ(std::optional<std::string>("out.json"), outcome.options.json_path);
    EXPECT_EQ("", outcome.out);
    EXPECT_EQ("", outcome.err);
  }
  // Without the option the path is empty as an optional, not an empty string.
  EXPECT_FALSE(run({}).options.json_path.has_value());
}

TEST(Arguments, HtmlOptionBesideOrWithoutJson) {
  // The json column is checked in every row, so a --html that also filled the other path would
  // show, and so would a dependence on the order of the two options.
  const struct {
    std::vector<const char*> arguments;
    std::optional<std::string> json;
  } cases[] = {
      {{"--html", "page.html"}, std::nullopt},
      {{"--html=page.html"}, std::nullopt},
      {{"--json", "out.json", "--html", "page.html"}, "out.json"},
      {{"--html=page.html", "--json=out.json"}, "out.json"},
  };
  for (const auto& c : cases) {
    Outcome outcome = run(c.arguments);
    EXPECT_FALSE(outcome.status.has_value());
    EXPECT_EQ(std::optional<std::string>("page.html"), outcome.options.html_path);
    EXPECT_EQ(c.json, outcome.options.json_path);
    EXPECT_EQ("", outcome.err);
  }
}

TEST(Arguments, JobsTakesAWholeNumberOfThreadsInEitherSpelling) {
  // "0015" must give 15: leading zeros are allowed and do not mean octal, which would give 13.
  // 1024 is kMaxJobs itself, so the upper limit is included.
  const struct {
    std::vector<const char*> arguments;
    std::optional<int> jobs;
  } cases[] = {
      {{}, std::nullopt},
      {{"--jobs", "1"}, 1},
      {{"--jobs=8", "--json", "out.json"}, 8},
      {{"--json", "out.json", "--jobs", "0015"}, 15},
      {{"--jobs=1024"}, 1024},
  };
  for (const auto& c : cases) {
    Outcome outcome = run(c.arguments);
    EXPECT_FALSE(outcome.status.has_value());
    // With no --jobs the field stays empty; the parser does not fill in a default count.
    EXPECT_EQ(c.jobs, outcome.options.jobs);
    EXPECT_EQ("", outcome.err);
  }
}

TEST(Arguments, JmaxTakesTheHighestJInEitherSpelling) {
  // "auto" leaves the field empty, just as if the option were absent, while 0 is a real value and
  // must arrive as a filled optional. 0 and 200 are the two ends of the accepted range.
  const struct {
    std::vector<const char*> arguments;
    std::optional<int> jmax;
  } cases[] = {
      {{}, std::nullopt},
      {{"--jmax", "0"}, 0},
      {{"--jmax=12", "--json", "out.json"}, 12},
      {{"--jobs", "2", "--jmax", "200"}, 200},
      {{"--jmax", "auto"}, std::nullopt},
      {{"--jmax=auto"}, std::nullopt},
  };
  for (const auto& c : cases) {
    Outcome outcome = run(c.arguments);
    EXPECT_FALSE(outcome.status.has_value());
    EXPECT_EQ(c.jmax, outcome.options.jmax);
    EXPECT_EQ("", outcome.err);
  }
}

TEST(Arguments, TemperatureTakesKelvin) {
  const struct {
    std::vector<const char*> arguments;
    std::optional<double> kelvin;
  } cases[] = {
      {{}, std::nullopt},
      {{"--temperature", "296"}, 296.0},
      {{"--temperature=77.5"}, 77.5},
      {{"--temperature", "1e3", "--jmax", "auto"}, 1000.0},
      {{"--temperature", "100000"}, 100000.0},
  };
  for (const auto& c : cases) {
    Outcome outcome = run(c.arguments);
    EXPECT_FALSE(outcome.status.has_value());
    // Exact comparison is sound here because 296, 77.5, 1000 and 100000 all have exact binary
    // values.
    EXPECT_EQ(c.kelvin, outcome.options.temperature_k);
    EXPECT_EQ("", outcome.err);
  }
}

TEST(Arguments, VersionIsOneLine) {
  Outcome outcome = run({"--version"});
  EXPECT_EQ(std::optional<int>(0), outcome.status);
  EXPECT_EQ("brevon 1.0\n", outcome.out);
  EXPECT_EQ("", outcome.err);
}

TEST(Arguments, HelpTellsWhatIsReadAndWrittenAndWhereTheManualIs) {
  Outcome outcome = run({"--help"});
  EXPECT_EQ(std::optional<int>(0), outcome.status);
  EXPECT_EQ("", outcome.err);
  // Searching backwards from position 0 can match only at the very start, so this is a test for
  // the prefix.
  EXPECT_EQ(0u, outcome.out.rfind("usage: brevon", 0)) << outcome.out;
  for (const char* word : {"standard input", "standard output", "numerov.inp", "brevon.1", "--version", "--json FILE",
                           "--html FILE"}) {
    EXPECT_NE(std::string::npos, outcome.out.find(word)) << "no \"" << word << "\" in\n" << outcome.out;
  }
  // Plain line ends, unlike the report.
  EXPECT_EQ(std::string::npos, outcome.out.find('\r'));
  EXPECT_EQ('\n', outcome.out.back());
}

// The one line of a refused command line.
std::string unknown(const std::string& reason) { return "brevon: " + reason + "; see brevon --help\n"; }
// Unlike the other refusals this line has no pointer to --help. The name is inserted as given, so
// a row whose name needs shell quotes passes it already quoted.
std::string redirect(const std::string& name) {
  return "brevon reads the deck from standard input: brevon < " + name + "\n";
}

// Ends just before the rejected word, which each row adds in its own quotes.
const std::string kMassesForm = "'--masses' takes two atomic masses in u, A,B (or K:A,B for case K), not ";

// Every case's masses, and a case's own in place of them.
TEST(Arguments, MassesForEveryCaseAndForOne) {
  // Case 3 has its own pair, 1e1 and 2.5, so it gets 10.0 and 2.5; cases 1 and 2 fall back to the
  // general pair. The --json between the two shows that --masses may come back later in the line.
  Outcome outcome = run({"--masses", "132.905451961,1.00782503223", "--json", "a.json", "--masses=3:1e1,2.5"});
  EXPECT_FALSE(outcome.status.has_value());
  EXPECT_EQ("", outcome.err);
  const GivenMasses& masses = outcome.options.masses;
  // A fatal check, since the next lines dereference the optional.
  ASSERT_TRUE(masses.for_case(1));
  EXPECT_EQ(masses.for_case(1)->first_u, 132.905451961);
  EXPECT_EQ(masses.for_case(2)->second_u, 1.00782503223);
  EXPECT_EQ(masses.for_case(3)->first_u, 10.0);
  EXPECT_EQ(masses.for_case(3)->second_u, 2.5);
  // With masses for case 2 alone there is nothing to fall back on, so case 1 stays empty.
  Outcome one = run({"--masses", "2:1,2"});
  EXPECT_FALSE(one.options.masses.for_case(1));
  EXPECT_EQ(one.options.masses.for_case(2)->second_u, 2.0);
}

TEST(Arguments, RefusalsNameTheFirstUnknownArgumentWithStatusTwo) {
  struct Refusal {
    std::vector<const char*> arguments;
    std::string line;
  };
  // The rows also fix which complaint wins: an unknown option or a stray word is reported ahead of
  // "--help takes no other argument". "--jmax auto" followed by "--jmax 4" counts as twice
  // although auto leaves the field empty, so the field alone cannot tell a repeat. 99999999999
  // does not fit a 32-bit int and must be refused, not wrapped into range. In the quoted name
  // it's*, the apostrophe closes the quotes, stands escaped, and opens them again.
  const Refusal refusals[] = {
      {{"-h"}, unknown("unknown argument '-h'")},
      {{"--helpx"}, unknown("unknown argument '--helpx'")},
      {{"--VERSION"}, unknown("unknown argument '--VERSION'")},
      {{"-"}, unknown("unknown argument '-'")},
      {{"--"}, unknown("unknown argument '--'")},
      {{""}, unknown("unknown argument ''")},
      // The first unknown one is named, even after a known one.
      {{"--version", "-x", "more"}, unknown("unknown argument '-x'")},
      // --help and --version stand alone.
      {{"--help", "--version"}, unknown("--help takes no other argument")},
      {{"--version", "--json", "out.json"}, unknown("--version takes no other argument")},
      {{"--json", "out.json", "--help"}, unknown("--help takes no other argument")},
      // --json needs one FILE, once.
      {{"--json"}, unknown("option '--json' needs a FILE")},
      {{"--json="}, unknown("option '--json' needs a FILE")},
      {{"--json", ""}, unknown("option '--json' needs a FILE")},
      {{"--json", "--help"}, unknown("option '--json' needs a FILE, not '--help'")},
      {{"--json=-"}, unknown("option '--json' needs a FILE, not '-'")},
      {{"--json", "a.json", "--json=b.json"}, unknown("option '--json' is given twice")},
      {{"--jsonx=a.json"}, unknown("unknown argument '--jsonx=a.json'")},
      // A word that is no option is taken for the deck's file name.
      {{"deck.txt"}, redirect("deck.txt")},
      {{"../examples/hf.deck"}, redirect("../examples/hf.deck")},
      {{"--json", "a.json", "deck"}, redirect("deck")},
      {{"--help", "deck"}, redirect("deck")},
      // A name the shell would split or expand is quoted.
      {{"my deck"}, redirect("'my deck'")},
      {{"it's*"}, redirect("'it'\\''s*'")},
      // --html likewise, and never the same FILE as --json.
      {{"--html"}, unknown("option '--html' needs a FILE")},
      {{"--html=-x"}, unknown("option '--html' needs a FILE, not '-x'")},
      {{"--html", "a.html", "--html", "b.html"}, unknown("option '--html' is given twice")},
      {{"--json", "out", "--html", "out"}, unknown("--json and --html name the same FILE 'out'")},
      // --masses takes two positive masses, for every case once and for case K once.
      {{"--masses"}, unknown("option '--masses' needs A,B")},
      {{"--masses", "1.0"}, unknown(kMassesForm + "'1.0'")},
      {{"--masses=1,x"}, unknown(kMassesForm + "'1,x'")},
      {{"--masses", "1,0"}, unknown(kMassesForm + "'1,0'")},
      {{"--masses", "-1,2"}, unknown(kMassesForm + "'-1,2'")},
      {{"--masses", "1,nan"}, unknown(kMassesForm + "'1,nan'")},
      {{"--masses", "1,2,3"}, unknown(kMassesForm + "'1,2,3'")},
      {{"--masses", "0:1,2"}, unknown(kMassesForm + "'0:1,2'")},
      {{"--masses", "x:1,2"}, unknown(kMassesForm + "'x:1,2'")},
      {{"--masses", "1,2", "--masses=3,4"}, unknown("'--masses A,B' is given twice")},
      {{"--masses", "2:1,2", "--masses", "2:3,4"}, unknown("'--masses 2:' is given twice")},
      {{"--jobs"}, unknown("option '--jobs' needs a number of threads from 1 to 1024")},
      {{"--jobs="}, unknown("option '--jobs' needs a number of threads from 1 to 1024, not ''")},
      {{"--jobs", "0"}, unknown("option '--jobs' needs a number of threads from 1 to 1024, not '0'")},
      {{"--jobs", "1025"}, unknown("option '--jobs' needs a number of threads from 1 to 1024, not '1025'")},
      {{"--jobs", "-2"}, unknown("option '--jobs' needs a number of threads from 1 to 1024, not '-2'")},
      {{"--jobs=+4"}, unknown("option '--jobs' needs a number of threads from 1 to 1024, not '+4'")},
      {{"--jobs", "4x"}, unknown("option '--jobs' needs a number of threads from 1 to 1024, not '4x'")},
      {{"--jobs", "99999999999"}, unknown("option '--jobs' needs a number of threads from 1 to 1024, not '99999999999'")},
      {{"--jobs", "2", "--jobs=3"}, unknown("option '--jobs' is given twice")},
      {{"--jobsx=2"}, unknown("unknown argument '--jobsx=2'")},
      {{"--jmax"}, unknown("option '--jmax' needs a highest J from 0 to 200 or auto")},
      {{"--jmax", "201"}, unknown("option '--jmax' needs a highest J from 0 to 200 or auto, not '201'")},
      {{"--jmax=-1"}, unknown("option '--jmax' needs a highest J from 0 to 200 or auto, not '-1'")},
      {{"--jmax", "3", "--jmax", "4"}, unknown("option '--jmax' is given twice")},
      {{"--jmax", "auto", "--jmax", "4"}, unknown("option '--jmax' is given twice")},
      {{"--jmax", "Auto"}, unknown("option '--jmax' needs a highest J from 0 to 200 or auto, not 'Auto'")},
      {{"--temperature"}, unknown("option '--temperature' needs a temperature in kelvin above 0 and at most 100000")},
      {{"--temperature", "0"},
       unknown("option '--temperature' needs a temperature in kelvin above 0 and at most 100000, not '0'")},
      {{"--temperature=-5"},
       unknown("option '--temperature' needs a temperature in kelvin above 0 and at most 100000, not '-5'")},
      {{"--temperature", "1e6"},
       unknown("option '--temperature' needs a temperature in kelvin above 0 and at most 100000, not '1e6'")},
      {{"--temperature", "296K"},
       unknown("option '--temperature' needs a temperature in kelvin above 0 and at most 100000, not '296K'")},
      {{"--temperature", "77", "--temperature", "296"}, unknown("option '--temperature' is given twice")},
  };
  for (const Refusal& refusal : refusals) {
    // Names the failing row by its expected line, since all rows share the same checks.
    SCOPED_TRACE(refusal.line);
    Outcome outcome = run(refusal.arguments);
    EXPECT_EQ(std::optional<int>(kRefusedArgumentStatus), outcome.status);
    // A refusal must leave standard output untouched, where a run's report would go.
    EXPECT_EQ("", outcome.out);
    EXPECT_EQ(refusal.line, outcome.err);
  }
}

// These flags work against intuition, 0 switching the step on, so the help text has to keep saying
// so.
TEST(Arguments, HelpSaysThatZeroMeansYesForNexpndAndNpert) {
  Outcome outcome = run({"--help"});
  EXPECT_NE(std::string::npos, outcome.out.find("For Nexpnd and Npert, 0 means yes")) << outcome.out;
  EXPECT_NE(std::string::npos, outcome.out.find("Nexpnd 0 moves the expansion point")) << outcome.out;
  EXPECT_NE(std::string::npos, outcome.out.find("Npert 0 computes the spectroscopic")) << outcome.out;
}

TEST(Arguments, UnwritableOutputGivesStatusOne) {
  // On Linux this device opens normally but fails every write with "no space left", which gives a
  // lost output without filling a disk.
  int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  test_support::CapturedFd err;
  const char* arguments[] = {"brevon", "--version"};
  // The count 2 includes the program name. The expected 1 stands for output that could not be
  // written, apart from the 2 of a refused command line.
  EXPECT_EQ(std::optional<int>(1), parse_arguments(2, arguments, full, err.fd()).exit_status);
  ::close(full);
}

}  // namespace
}  // namespace brevon
