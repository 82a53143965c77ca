#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/run_in_memory.h"
#include "textio/digits.h"

namespace brevon {
namespace {

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every real of the example decks' reports and numerov.inp (constants,
// residuals down to 1e-18, sums of squares near 1e-33) is printed by the
// one exact product: not one goes through the big-number expansion.
TEST(DigitPath, TheExampleRunsPrintEveryRealByTheOneProduct) {
  for (const char* deck : {"h2.deck", "co.deck", "hf.deck"}) {
    const std::string input = file_text(std::filesystem::path(BREVON_SOURCE_DIR) / "examples" / deck);
    ASSERT_FALSE(input.empty()) << deck;
    const std::uint64_t before = digits_by_expansion_count();
    const InMemoryRun run = run_in_memory(input);
    EXPECT_EQ(run.exit_status, 0) << deck;
    EXPECT_GT(run.report.size(), 1000u) << deck;
    EXPECT_EQ(digits_by_expansion_count(), before) << deck << ": a printed real went through the expansion";
  }
}

}  // namespace
}  // namespace brevon
