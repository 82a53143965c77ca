/*
 * Carries a command line through to a deck and an exit status: the options are parsed first, then
 * each file is read and made into cases, and the collected cases are written in one piece at the
 * end. A refused file does not end the loop, so a single run reports the trouble in several files,
 * yet it keeps the deck from being written. The mass notes come before the first file is read. The
 * whole-scan note waits until the files are accepted, because it quotes final case numbers.
 */
#include "deckmaker/brevon_deck.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "deckmaker/deck_case.h"
#include "deckmaker/deck_text.h"
#include "deckmaker/input_error.h"
#include "deckmaker/input_file.h"
#include "deckmaker/options.h"

#ifndef BREVON_VERSION
#define BREVON_VERSION "1.0"
#endif

namespace brevon::deck {
namespace {

constexpr int kRefusedInput = 1;
constexpr int kRefusedCommandLine = 2;

void say(std::FILE* err, const std::string& line) { std::fprintf(err, "brevon-deck: %s\n", line.c_str()); }

std::string where(std::string_view file, int line) {
  return std::string(file) + (line > 0 ? ":" + std::to_string(line) : "") + ": ";
}

std::optional<std::string> read_input(const std::string& path, std::FILE* in, std::string_view name,
                                      std::FILE* err) {
  std::string failure;
  std::optional<std::string> text = read_input_file(path, in, failure);
  if (!text) say(err, where(name, 0) + failure);
  return text;
}

int write_deck(const std::string& text, std::FILE* out, std::FILE* err) {
  // Cleared so that a failure without an errno of its own is not reported with a stale one.
  errno = 0;
  bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // The deck may still sit in the stream's buffer, so a full disk can show only at the flush; it
  // stands first in the condition to run after a short fwrite too.
  if (std::fflush(out) != 0 || !written || std::ferror(out)) {
    say(err, std::string("cannot write the deck: ") + (errno != 0 ? std::strerror(errno) : "write error"));
    return kRefusedInput;
  }
  return 0;
}

// The masses the constants will take, where they are not what the deck's
// isotope numbers give brevon's report.
void say_what_the_masses_are(const Molecule& molecule, std::FILE* err) {
  for (const std::string& note : mass_notes(molecule)) say(err, "note: " + note);
}

// The whole-scan cases ask the report for no constants: the masses for
// their levels, where --masses A,B of every case does not give them already.
void say_how_to_get_the_levels(const Molecule& molecule, const std::vector<DeckCase>& cases, std::FILE* err) {
  if (!molecule.in_isotope_table()) return;
  std::string numbers, options;
  // Counts on two cases per file, the window case and then its whole scan, so the whole scans have
  // even numbers: two files give "2, 4" and one --masses option for each.
  for (std::size_t k = 1; k < cases.size(); k += 2) {
    const std::string number = std::to_string(k + 1);
    numbers += (numbers.empty() ? "" : ", ") + number;
    options += " --masses " + number + ":" + molecule.masses_text();
  }
  say(err, "note: the whole scan (case " + numbers + ") asks the report for no constants; for its levels in the " +
               "analysis (--json, --html) run brevon" + options);
}

}  // namespace

int run_brevon_deck(std::span<const std::string_view> arguments, std::FILE* in, std::FILE* out, std::FILE* err) {
  Options options;
  try {
    options = parse_options(arguments);
  } catch (const UsageError& error) {
    say(err, std::string(error.what()) + "; see brevon-deck --help");
    return kRefusedCommandLine;
  }
  if (options.help) return write_deck(std::string(usage_text()), out, err);
  if (options.version) return write_deck("brevon-deck " BREVON_VERSION "\n", out, err);

  if (const std::optional<Molecule>& molecule = options.settings.molecule) say_what_the_masses_are(*molecule, err);

  std::vector<DeckCase> cases;
  bool refused = false;
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    const std::string& path = options.files[i];
    std::string name = path == "-" ? "standard input" : path;
    std::optional<std::string> text = read_input(path, in, name, err);
    if (!text) {
      refused = true;
      continue;
    }
    std::optional<std::string_view> title;
    // A single title serves all the files; otherwise title i goes to file i, which needs as many
    // titles as files.
    if (!options.titles.empty()) title = options.titles[options.titles.size() == 1 ? 0 : i];
    std::vector<Warning> warnings;
    try {
      for (DeckCase& made :
           make_cases_of_text(*text, options.columns, options.settings, name, title, options.whole_scan, warnings)) {
        cases.push_back(std::move(made));
      }
    } catch (const InputError& error) {
      say(err, where(name, error.line()) + error.what());
      refused = true;
    }
    // Outside the try block, so warnings gathered before a refusal are still printed, after the
    // refusal itself.
    for (const Warning& warning : warnings) {
      say(err, where(name, warning.line) + std::string(warning.kind) + ": " + warning.message);
    }
  }
  if (refused) return kRefusedInput;
  if (options.whole_scan && options.settings.molecule) say_how_to_get_the_levels(*options.settings.molecule, cases, err);
  return write_deck(deck_text(cases), out, err);
}

}  // namespace brevon::deck
