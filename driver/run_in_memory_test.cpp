#include "driver/run_in_memory.h"

#include <fenv.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cfenv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace brevon {
namespace {

namespace fs = std::filesystem;

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// CR and form feed shown, so that a difference in line ends reads plainly.
std::string shown(const std::string& bytes) {
  std::string text;
  for (char c : bytes) {
    if (c == '\r') {
      text += "\\r";
    } else if (c == '\f') {
      text += "\\f";
    } else {
      text += c;
    }
  }
  return text;
}

// A scratch directory, removed with everything in it at the end of a scope.
struct ScratchDirectory {
  ScratchDirectory() {
    char pattern[] = "/tmp/brevon-in-memory-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~ScratchDirectory() { fs::remove_all(path); }
  fs::path path;
};

// The end-to-end decks: each folder holds a deck and the bytes the command
// gives for it, which the deck suite checks against the command itself.
struct EndToEndDeck {
  std::string name;
  fs::path folder;
};

std::vector<EndToEndDeck> end_to_end_decks() {
  std::vector<EndToEndDeck> decks;
  for (const auto& room : fs::directory_iterator(fs::path(BREVON_SOURCE_DIR) / "tests" / "decks")) {
    if (!room.is_directory()) continue;
    for (const auto& folder : fs::directory_iterator(room.path())) {
      if (fs::exists(folder.path() / "deck")) {
        decks.push_back({room.path().filename().string() + "/" + folder.path().filename().string(), folder.path()});
      }
    }
  }
  return decks;
}

int expected_status(const fs::path& folder) {
  const std::string text = file_text(folder / "expected.status");
  return text.empty() ? 0 : std::stoi(text);
}

// Every end-to-end deck, one after another in this one process (a trapping
// deck followed by ordinary ones among them), gives the command's bytes:
// once with numerov.inp in memory only, once written to a file as well.
TEST(RunInMemory, GivesTheCommandsBytesForEveryDeckOneRunAfterAnother) {
  const std::vector<EndToEndDeck> decks = end_to_end_decks();
  ASSERT_GT(decks.size(), 50u);
  for (const EndToEndDeck& deck : decks) {
    SCOPED_TRACE(deck.name);
    const std::string input = file_text(deck.folder / "deck");
    const std::string expected_numerov = file_text(deck.folder / "expected.numerov.inp");
    const bool file_before = fs::exists(deck.folder / "numerov.before");
    if (!file_before) {
      const InMemoryRun run = run_in_memory(input);
      EXPECT_EQ(shown(file_text(deck.folder / "expected.out")), shown(run.report));
      EXPECT_EQ(shown(file_text(deck.folder / "expected.err")), shown(run.standard_error));
      EXPECT_EQ(shown(expected_numerov), shown(run.numerov));
      EXPECT_EQ(expected_status(deck.folder), run.exit_status);
    }
    const ScratchDirectory scratch;
    const fs::path numerov = scratch.path / "numerov.inp";
    if (file_before) fs::copy_file(deck.folder / "numerov.before", numerov);
    InMemoryRunOptions options;
    options.numerov_path = numerov.string();
    const InMemoryRun run = run_in_memory(input, options);
    EXPECT_EQ(shown(file_text(deck.folder / "expected.out")), shown(run.report));
    EXPECT_EQ(shown(file_text(deck.folder / "expected.err")), shown(run.standard_error));
    EXPECT_EQ(expected_status(deck.folder), run.exit_status);
    if (fs::exists(deck.folder / "expected.numerov.inp")) {
      EXPECT_EQ(shown(expected_numerov), shown(file_text(numerov)));
      EXPECT_EQ(shown(expected_numerov), shown(run.numerov));
    } else if (file_before) {
      EXPECT_EQ(file_text(deck.folder / "numerov.before"), file_text(numerov));
    } else {
      EXPECT_FALSE(fs::exists(numerov));
    }
  }
}

constexpr std::string_view kEmptyIsotopeSlot =
    "1\r\nTest parabola\r\n5 2 0 0\r\n1.5\r\n1.3 0.04\r\n1.4 0.01\r\n1.5 0.0\r\n1.6 0.01\r\n1.7 0.04\r\n1 5\r\n";
constexpr std::string_view kExactParabola =
    "1\r\nExact parabola\r\n5 2 1 1\r\n2.0\r\n1.5 0.25\r\n1.75 0.0625\r\n2.0 0.0\r\n2.25 0.0625\r\n2.5 0.25\r\n";

// The trap ends the run, not the process; the next run is untouched by it.
TEST(RunInMemory, ATrapEndsTheRunAndTheNextRunIsWhole) {
  const InMemoryRun before = run_in_memory(kExactParabola);
  const InMemoryRun trapped = run_in_memory(kEmptyIsotopeSlot);
  EXPECT_EQ(1, trapped.exit_status);
  EXPECT_EQ(
      "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"
      "note: case 1: isotope number 5 names an empty slot of the isotope table\r\n",
      trapped.standard_error);
  // The fit was reported and numerov.inp written before the constants trapped.
  EXPECT_NE(std::string::npos, trapped.report.find("The potential constants in atomic units"));
  EXPECT_FALSE(trapped.numerov.empty());
  const InMemoryRun after = run_in_memory(kExactParabola);
  EXPECT_EQ(0, after.exit_status);
  EXPECT_EQ(before.report, after.report);
  EXPECT_EQ(before.numerov, after.numerov);
  EXPECT_EQ("", after.standard_error);
}

// Without a path nothing reaches the file system, not even the working
// directory's numerov.inp.
TEST(RunInMemory, WritesNoFileUnlessAsked) {
  const ScratchDirectory scratch;
  const fs::path working = fs::current_path();
  fs::current_path(scratch.path);
  const InMemoryRun run = run_in_memory(kExactParabola);
  fs::current_path(working);
  EXPECT_EQ(0, run.exit_status);
  EXPECT_FALSE(run.numerov.empty());
  EXPECT_TRUE(fs::is_empty(scratch.path));
}

void caller_handler(int) {}

// The caller's floating-point environment and signal actions come back as
// they were, after an ordinary run and after a trapped one.
TEST(RunInMemory, LeavesTheCallersFloatingPointEnvironmentAndSignalsAsTheyWere) {
  struct sigaction own {};
  own.sa_handler = caller_handler;
  sigemptyset(&own.sa_mask);
  struct sigaction saved_fpe {}, saved_xfsz {};
  ASSERT_EQ(0, sigaction(SIGFPE, &own, &saved_fpe));
  ASSERT_EQ(0, sigaction(SIGXFSZ, &own, &saved_xfsz));
  std::fenv_t saved_environment;
  std::fegetenv(&saved_environment);
  // A caller with the overflow trap enabled, the inexact flag raised and
  // rounding toward zero.
  std::feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_OVERFLOW);
  std::feraiseexcept(FE_INEXACT);
  std::fesetround(FE_TOWARDZERO);

  sigset_t mask_before;
  ASSERT_EQ(0, sigprocmask(SIG_SETMASK, nullptr, &mask_before));
  const std::string_view decks[] = {kExactParabola, kEmptyIsotopeSlot};
  std::vector<int> statuses;
  std::vector<bool> fpe_blocked;
  std::vector<int> traps, flags, rounding;
  std::vector<void (*)(int)> fpe_handlers, xfsz_handlers;
  for (std::string_view deck : decks) {
    statuses.push_back(run_in_memory(deck).exit_status);
    traps.push_back(fegetexcept());
    flags.push_back(std::fetestexcept(FE_ALL_EXCEPT));
    rounding.push_back(std::fegetround());
    struct sigaction now {};
    sigaction(SIGFPE, nullptr, &now);
    fpe_handlers.push_back(now.sa_handler);
    sigaction(SIGXFSZ, nullptr, &now);
    xfsz_handlers.push_back(now.sa_handler);
    // The trap's handler left by a throw, not by a return: SIGFPE must not
    // stay blocked, or the next trap would end the process.
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    fpe_blocked.push_back(sigismember(&mask, SIGFPE) != sigismember(&mask_before, SIGFPE));
  }
  std::fesetenv(&saved_environment);
  sigaction(SIGFPE, &saved_fpe, nullptr);
  sigaction(SIGXFSZ, &saved_xfsz, nullptr);

  EXPECT_EQ((std::vector<int>{0, 1}), statuses);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "ordinary run" : "trapped run");
    EXPECT_EQ(FE_OVERFLOW, traps[i]);
    EXPECT_EQ(FE_INEXACT, flags[i]);
    EXPECT_EQ(FE_TOWARDZERO, rounding[i]);
    EXPECT_EQ(&caller_handler, fpe_handlers[i]);
    EXPECT_EQ(&caller_handler, xfsz_handlers[i]);
    EXPECT_FALSE(fpe_blocked[i]);
  }
}

}  // namespace
}  // namespace brevon
