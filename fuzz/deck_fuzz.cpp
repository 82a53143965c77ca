// brevon-deck's making of a case over arbitrary scan bytes and options.
//
// Input: the bytes before the first NUL are the options, one per line
// (each line an argument, so "--window\n8000"); the rest is the scan text.
// A command line that is refused (UsageError) or a scan that is refused
// (InputError) is an expected outcome. A case that is made must keep to
// what the program reads: its title at most 80 characters without CR or
// LF; 1 to 200 points at positive, strictly increasing, finite distances
// with finite energies; the degree's work area within 923 values; Norder at
// most 13 and isotope numbers of filled slots when the constants are asked
// for. And its deck, read back by the program's own free-form reader, must
// give every value with the same bits.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "deckmaker/deck_case.h"
#include "deckmaker/deck_reader_for_tests.h"
#include "deckmaker/deck_text.h"
#include "deckmaker/input_error.h"
#include "deckmaker/options.h"
#include "deckmaker/scan_table.h"
#include "spectro/isotab.h"
#include "textio/run_error.h"

namespace {

using namespace brevon::deck;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "deck: %s\n", what.c_str());
  std::abort();
}

bool same(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

void check_case(const DeckCase& c) {
  if (c.title.size() > 80 || c.title.find_first_of("\r\n") != std::string::npos) fail("title");
  const int count = static_cast<int>(c.points.size());
  if (count < 1 || count > kMaxPoints || count < c.norder + 1) fail("point count");
  const long long n = c.norder + 1;
  if (n * n + 2 * n + 2LL * count > kWorkAreaValues) fail("work area");
  for (int i = 0; i < count; ++i) {
    const DeckPoint& p = c.points[i];
    if (!std::isfinite(p.distance) || !std::isfinite(p.energy) || p.distance <= 0.0) fail("point value");
    if (i > 0 && !(c.points[i - 1].distance < p.distance)) fail("distance order");
  }
  if (!std::isfinite(c.shift)) fail("shift");
  if ((c.npert == 0) != (c.molecule && c.molecule->in_isotope_table())) fail("npert");
  if (c.npert == 0) {
    if (c.norder > kMaxOrderForConstants) fail("norder with constants");
    if (brevon::ISOTAB(c.molecule->first.isotope_number).mass == 0.0 ||
        brevon::ISOTAB(c.molecule->second.isotope_number).mass == 0.0) {
      fail("empty isotope slot");
    }
  }
}

void check_read_back(const DeckCase& c) {
  std::vector<DeckCase> cases = {c};
  ReadDeck read;
  try {
    read = read_deck_as_the_program_does(deck_text(cases));
  } catch (const brevon::RunError&) {
    fail("the program's reader refused the deck");
  }
  if (read.cases.size() != 1) fail("case count");
  const ReadDeck::Case& got = read.cases[0];
  std::string title = c.title;
  title.erase(title.find_last_not_of(' ') + 1);
  if (got.title != title) fail("title read back");
  if (got.npts != static_cast<int>(c.points.size()) || got.norder != c.norder || got.nexpnd != c.nexpnd ||
      got.npert != c.npert || !same(got.shift, c.shift)) {
    fail("control values read back");
  }
  for (std::size_t i = 0; i < c.points.size(); ++i) {
    if (!same(got.points[i].first, c.points[i].distance) || !same(got.points[i].second, c.points[i].energy)) {
      fail("point read back");
    }
  }
  if (c.npert == 0 && (got.first_isotope != c.molecule->first.isotope_number ||
                     got.second_isotope != c.molecule->second.isotope_number)) {
    fail("isotopes read back");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t nul = bytes.find('\0');
  std::string_view option_text = nul == std::string_view::npos ? std::string_view{} : bytes.substr(0, nul);
  std::string_view scan = nul == std::string_view::npos ? bytes : bytes.substr(nul + 1);

  std::vector<std::string> arguments;
  while (!option_text.empty() && arguments.size() < 24) {
    std::size_t end = option_text.find('\n');
    arguments.emplace_back(option_text.substr(0, end));
    option_text.remove_prefix(end == std::string_view::npos ? option_text.size() : end + 1);
  }
  arguments.emplace_back("scan.txt");
  std::vector<std::string_view> views(arguments.begin(), arguments.end());

  Options options;
  try {
    options = parse_options(views);
  } catch (const UsageError&) {
    return 0;
  }
  if (options.help || options.version) return 0;
  std::vector<Warning> warnings;
  std::optional<std::string_view> title;
  if (!options.titles.empty()) title = options.titles.front();
  try {
    DeckCase c = make_case(read_scan(scan, options.columns), options.settings, "scan.txt", title, warnings);
    check_case(c);
    check_read_back(c);
  } catch (const InputError&) {
  }
  return 0;
}
