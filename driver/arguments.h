// The command line: "--help" and "--version", the options of a run
// ("--json FILE", "--html FILE", "--jobs N"), and the refusal of anything else. With no argument the
// program reads its deck as always.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevon {

// The exit status of a refused command line.
inline constexpr int kRefusedArgumentStatus = 2;

// The atomic masses (u) of the two atoms of a molecule.
struct AtomMasses {
  double first_u = 0.0;
  double second_u = 0.0;
};

// --masses: the masses the analysis gives the cases whose deck names no
// isotopes (Npert not 0).
struct GivenMasses {
  std::optional<AtomMasses> every_case;                  // --masses A,B
  std::vector<std::pair<int, AtomMasses>> single_cases;  // --masses K:A,B, by case number

  // Case K's masses: its own, else those of every case.
  std::optional<AtomMasses> for_case(int case_number) const {
    for (const auto& [number, masses] : single_cases) {
      if (number == case_number) return masses;
    }
    return every_case;
  }
};

// What a run was asked for besides its legacy outputs.
struct RunOptions {
  std::optional<std::string> json_path;  // --json FILE: JSON Lines of the analysed cases
  std::optional<std::string> html_path;  // --html FILE: the page of the analysed cases
  GivenMasses masses;                    // --masses
  std::optional<int> jobs;               // --jobs N: threads analysing the cases (default: the processors)
  std::optional<int> jmax;               // --jmax N: the highest J of the levels' rotational terms (empty: auto)
  std::optional<double> temperature_k;   // --temperature K: of the band's strengths and --jmax auto
  std::optional<double> asymptote_hartree;  // --asymptote E: the dissociation limit of every case's curve
};

// The largest --jobs and --jmax accepted.
inline constexpr int kMaxJobs = 1024;
inline constexpr int kMaxJmax = 200;
inline constexpr double kHighestTemperature = 100000.0;  // kelvin

// Either a run with its options, or the exit status of a command line
// handled here.
struct CommandLine {
  std::optional<int> exit_status;
  RunOptions options;
};

// Looks at the arguments after the program name. "--help" (the usage on
// `out_fd`) and "--version" ("brevon 1.0" on `out_fd`) stand alone and give
// status 0, or 1 when `out_fd` cannot be written. "--json FILE" or
// "--json=FILE" sets the option, at most once, and likewise "--html"; FILE
// must not be empty or begin with "-", and the two options must not name the
// same FILE. "--masses A,B" (two atomic masses in u, positive) once, and
// "--masses K:A,B" once per case K (from 1), each also after "=". "--jobs N"
// or "--jobs=N", at most once, takes a whole number from 1 to kMaxJobs;
// "--jmax N" or "--jmax=N", at most once, one from 0 to kMaxJmax or "auto"
// (the default); "--temperature K" once, above 0 and at most
// kHighestTemperature kelvin; "--asymptote E" or "--asymptote=E", at most
// once, a finite energy in hartree.
// Anything else is refused with status 2 and a one-line
// message on `err_fd`; a word that is no option, most likely the deck's file
// name, with "brevon reads the deck from standard input: brevon < NAME".
// Lines end in "\n". Plain write(2): no stream library
// is loaded for three lines.
CommandLine parse_arguments(int argc, const char* const* argv, int out_fd, int err_fd);

// The same on standard output and standard error.
CommandLine parse_arguments(int argc, const char* const* argv);

// "brevon: <message>; see brevon --help" on `err_fd`; returns status 2.
int refuse_command_line(int err_fd, std::string_view message);

}  // namespace brevon
