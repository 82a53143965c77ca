/*
 * Turns the program's arguments into a CommandLine, or into a message on the error descriptor and
 * a refusal status. parse_arguments walks the arguments once and tries each option in turn; small
 * helpers read the values and return nullopt for text they do not accept, which the loop turns
 * into a message. The first refusal ends the parse and drops the options read so far. --help and
 * --version are only noted during the walk and answered after it, when it is known whether
 * anything else was given.
 */
#include "driver/arguments.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "textio/os_write.h"

namespace brevon {
namespace {

constexpr std::string_view kVersion = "brevon 1.0\n";

// The limits and defaults quoted here are plain text, apart from the constants the parser checks
// against, so a changed limit has to be changed in both places.
constexpr std::string_view kUsage =
    "usage: brevon [--json FILE] [--html FILE] [--masses [K:]A,B]... [--jobs N] [--jmax N|auto]\n"
    "              [--temperature K] [--asymptote E] < DECK\n"
    "       brevon --help | --version\n"
    "\n"
    "Reads a deck of cases from standard input: for each case a title, the\n"
    "control values Npts Norder Nexpnd Npert, an initial expansion point and\n"
    "Npts points of a diatomic potential energy curve (distance in bohr,\n"
    "energy in hartree), then, when Npert is 0, two isotope numbers.\n"
    "For Nexpnd and Npert, 0 means yes: Nexpnd 0 moves the expansion point\n"
    "to the minimum of the fitted curve, Npert 0 computes the spectroscopic\n"
    "constants; any other value means no.\n"
    "Fits a polynomial to the points by least squares and writes the report\n"
    "(potential constants, residuals and spectroscopic constants) to\n"
    "standard output, with CR LF line ends. Writes the fitted potential to\n"
    "the file numerov.inp in the working directory. Errors go to standard\n"
    "error.\n"
    "\n"
    "  --json FILE  also write FILE: JSON Lines, one object per finished case\n"
    "               (the fit, a refit by a stable factorisation with standard\n"
    "               errors and condition number, the constants with error bars,\n"
    "               the constants against the degree, Dunham's constants and\n"
    "               warnings), each line written when its case ends, then a run\n"
    "               line. Every key, its unit and meaning: brevon(1), JSON OUTPUT.\n"
    "               The report, numerov.inp and standard error are unchanged;\n"
    "               a FILE lost during the run (a full disk) is named on\n"
    "               standard error at the end and the exit status is 1.\n"
    "  --html FILE  also write FILE: one self-contained HTML page (inline SVG\n"
    "               and style, no script, nothing fetched) with a section per\n"
    "               finished case: the control values, the warnings, the points\n"
    "               and the fitted curve, the residuals with their sigma band,\n"
    "               the constants against the degree, and the constants with\n"
    "               their standard errors. Each section is written when its case\n"
    "               ends; the last one says how the run ended. The same rules as\n"
    "               --json for the legacy outputs and for a lost FILE; both\n"
    "               options may be given, each with its own FILE.\n"
    "  --masses A,B the atomic masses (u) of the two atoms for the analysis of\n"
    "               every case whose deck names no isotopes (Npert not 0): its\n"
    "               constants, Dunham's constants and levels in FILE, as the\n"
    "               report would give them; --masses K:A,B for case K alone\n"
    "               (once per case, before A,B). The report is unchanged.\n"
    "  --jobs N     analyse the cases of --json and --html on N threads while\n"
    "               the run goes on (default: every processor the program may\n"
    "               use); the outputs are the same bytes for every N\n"
    "  --jmax N     the highest J of the rotational terms of the levels of the\n"
    "               curve through the points in FILE, 0 to 200, or auto (the\n"
    "               default): up to where the population of v = 0 at the\n"
    "               temperature falls below 1e-3 of J = 0's\n"
    "  --temperature K  the temperature of the band's strengths and of\n"
    "               --jmax auto, in kelvin (default 296)\n"
    "  --asymptote E  the energy (hartree) the curve dissociates to, for the\n"
    "               tail of the curve through the points in FILE: its De, D0\n"
    "               and the levels beyond the last point (default: fitted)\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "The manual page is brevon(1): man brevon, or man -l brevon.1 in the\n"
    "source tree.\n";

// Exit status 0 when the text reached `out_fd`, 1 otherwise.
int print(int out_fd, std::string_view text) {
  return write_all(out_fd, text.data(), text.size()) == 0 ? 0 : 1;
}

// The options that take a file name.
struct FileOption {
  std::string_view name;
  // A pointer to member, so that one loop in parse_arguments can fill either path without naming
  // the field.
  std::optional<std::string> RunOptions::*path;
};
constexpr FileOption kFileOptions[] = {
    {"--json", &RunOptions::json_path},
    {"--html", &RunOptions::html_path},
};

// A positive finite number, all of `text`.
std::optional<double> mass_value(std::string_view text) {
  // strtod needs a terminating NUL, which a string_view does not promise, hence the copy.
  const std::string digits(text);
  // strtod alone would also take leading blanks, "inf", "nan" and hexadecimal such as "0x10"; this
  // set of characters keeps them out.
  if (digits.empty() || digits.find_first_not_of("0123456789.eE+-") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(digits.c_str(), &end);
  // The end check refuses text that is a number only in part: "1.5-2" stops at the '-'. The upper
  // bound also catches overflow, where strtod returns infinity.
  if (end != digits.c_str() + digits.size() || !(value > 0.0) || !(value < 1e6)) return std::nullopt;
  return value;
}

// "A,B" or "K:A,B" into `masses`; the message of a refusal, or nullopt.
std::optional<std::string> take_masses(std::string_view value, GivenMasses& masses) {
  // Built before any check because every malformed value, whatever is wrong with it, gets this
  // same message.
  const std::string form = "'--masses' takes two atomic masses in u, A,B (or K:A,B for case K), not '" +
                           std::string(value) + "'";
  std::optional<int> case_number;
  // "2:1.008,34.97" gives case 2 and leaves "1.008,34.97" for the split below. Without a colon the
  // pair is meant for every case.
  if (const std::size_t colon = value.find(':'); colon != std::string_view::npos) {
    const std::string digits(value.substr(0, colon));
    // The order matters: std::stoi throws on empty text and on numbers too large for an int, so
    // the length and digit checks must come before it. Case numbers start at 1.
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(digits) < 1) {
      return form;
    }
    case_number = std::stoi(digits);
    value.remove_prefix(colon + 1);
  }
  // The split is at the first comma. In "1,2,3" the rest, "2,3", goes to mass_value, which refuses
  // it for its comma.
  const std::size_t comma = value.find(',');
  if (comma == std::string_view::npos) return form;
  const std::optional<double> first = mass_value(value.substr(0, comma));
  const std::optional<double> second = mass_value(value.substr(comma + 1));
  if (!first || !second) return form;
  const AtomMasses pair{*first, *second};
  // A pair for every case and pairs for single cases are stored apart, so both kinds may be given;
  // only a repeat of the same kind or case is refused.
  if (!case_number) {
    if (masses.every_case) return std::string("'--masses A,B' is given twice");
    masses.every_case = pair;
    return std::nullopt;
  }
  // Numbers are compared, not their spelling, so "1:" and "01:" name the same case.
  for (const auto& [number, given] : masses.single_cases) {
    if (number == *case_number) return "'--masses " + std::to_string(number) + ":' is given twice";
  }
  masses.single_cases.emplace_back(*case_number, pair);
  return std::nullopt;
}

// Reports the message and returns the refusal status with empty options, so a caller never
// receives a half-filled set.
CommandLine refused(int err_fd, std::string_view message) {
  return {refuse_command_line(err_fd, message), {}};
}

// Whether argv[i] is "NAME N" or "NAME=N" (in `is_it`), and its value
// (i moved past N); empty when the value is missing.
std::optional<std::string_view> number_value(int argc, const char* const* argv, int& i, std::string_view argument,
                                             std::string_view name, bool& is_it) {
  // The '=' is required right after the name, so "--jobsX" does not match "--jobs". The size test
  // comes first to keep the index within the text.
  is_it = argument == name || (argument.starts_with(name) && argument.size() > name.size() &&
                               argument[name.size()] == '=');
  if (!is_it) return std::nullopt;
  // "--jobs=" yields an empty value, not a missing one, so the caller's message quotes it as ''.
  if (argument.size() > name.size()) return argument.substr(name.size() + 1);
  // The next argument is taken even when it starts with '-', which "--asymptote -1.1" relies on.
  // Moving i keeps the main loop from reading the value as an argument of its own.
  if (i + 1 < argc && argv[i + 1] != nullptr) return std::string_view(argv[++i]);
  return std::nullopt;
}

// A finite number, all of `text`, in plain or exponent notation.
std::optional<double> energy_value(std::string_view text) {
  const std::string digits(text);
  // The same filter as in mass_value, with a length limit added; here zero and negative numbers
  // are accepted.
  if (digits.empty() || digits.size() > 40 || digits.find_first_not_of("0123456789.eE+-") != std::string::npos) {
    return std::nullopt;
  }
  char* end = nullptr;
  const double value = std::strtod(digits.c_str(), &end);
  // The bounds are exclusive, and an overflow to infinity in either direction falls outside them.
  if (end != digits.c_str() + digits.size() || !(value > -1e6 && value < 1e6)) return std::nullopt;
  return value;
}

// A whole number from `low` to `high`, digits only.
// A temperature in kelvin: a plain decimal number above 0 and at most
// kHighestTemperature ("296", "1e3", "77.5").
std::optional<double> temperature_value(std::string_view text) {
  if (text.empty() || text.size() > 24 || text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // Zero is refused, while kHighestTemperature itself is accepted.
  if (end != copy.c_str() + copy.size() || !(value > 0.0) || !(value <= kHighestTemperature)) return std::nullopt;
  return value;
}

std::optional<int> whole_number(std::string_view text, int low, int high) {
  // Four digits at most keep the sum below at 9999 or less, so it cannot overflow an int. Leading
  // zeros count towards the four: "0008" is 8, "00008" is refused.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  int count = 0;
  // Builds the number from the left: "200" goes through 2 and 20 to 200.
  for (const char digit : text) count = count * 10 + (digit - '0');
  if (count < low || count > high) return std::nullopt;
  return count;
}

// A word that is no option is most likely the deck's file name.
bool looks_like_file_name(std::string_view argument) { return !argument.empty() && argument.front() != '-'; }

// The name as a shell takes it after "<": as it is when it holds only
// characters no shell treats specially, else between apostrophes.
std::string shell_word(std::string_view name) {
  constexpr std::string_view kPlain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._/+-:@%,=";
  if (name.find_first_not_of(kPlain) == std::string_view::npos) return std::string(name);
  std::string word = "'";
  // An apostrophe cannot stand inside an apostrophe-quoted word, so it closes the quotes, adds an
  // escaped one and reopens them: it's becomes 'it'\''s'.
  for (const char c : name) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// Shows the command to type in place of the usual refusal, so it does not go through refused() and
// has no pointer to --help; the status is the same.
CommandLine refused_file_name(int err_fd, std::string_view name) {
  std::string line = "brevon reads the deck from standard input: brevon < " + shell_word(name) + "\n";
  (void)write_all(err_fd, line.data(), line.size());
  return {kRefusedArgumentStatus, {}};
}

}  // namespace

// The status does not depend on whether the message could be written, since there is nowhere left
// to report that failure.
int refuse_command_line(int err_fd, std::string_view message) {
  std::string line = "brevon: " + std::string(message) + "; see brevon --help\n";
  (void)write_all(err_fd, line.data(), line.size());
  return kRefusedArgumentStatus;
}

// Writes go to the descriptors passed in. exit_status is set here only when --help or --version
// was answered; after a normal parse it keeps its default.
CommandLine parse_arguments(int argc, const char* const* argv, int out_fd, int err_fd) {
  CommandLine command;
  std::optional<std::string_view> alone;  // --help or --version
  // A flag of its own is needed because "auto" leaves options.jmax empty, so the field cannot tell
  // whether the option was already given.
  bool jmax_seen = false;
  int count = 0;
  // i also moves past option values inside the loop while count does not, so count is the number
  // of options: "--jobs 4 --help" ends with 2.
  for (int i = 1; i < argc; ++i, ++count) {
    // A null entry becomes an empty argument, which no option matches, and ends as an unknown
    // argument.
    const std::string_view argument = argv[i] != nullptr ? argv[i] : "";
    if (argument == "--help" || argument == "--version") {
      // The walk goes on, so a malformed option after --help is still refused with its own
      // message.
      if (!alone) alone = argument;
      continue;
    }
    // Values given as separate words were already consumed with their option, so a bare word
    // arriving here belongs to none: in "--json out" the word "out" never gets this far.
    if (looks_like_file_name(argument)) return refused_file_name(err_fd, argument);
    if (argument == "--masses" || argument.starts_with("--masses=")) {
      std::optional<std::string_view> value;
      // "--masses" has 8 characters, so a longer argument that got here has '=' at index 8 and its
      // value from index 9.
      if (argument.size() > 8) {
        value = argument.substr(9);
      } else if (i + 1 < argc && argv[i + 1] != nullptr) {
        value = argv[++i];
      }
      if (!value) return refused(err_fd, "option '--masses' needs A,B");
      // This option may be repeated, so the check for duplicates lies in take_masses, which knows
      // which case each pair is for.
      if (auto refusal = take_masses(*value, command.options.masses)) return refused(err_fd, *refusal);
      continue;
    }
    bool is_jobs = false;
    // A nullopt result means either another option or a missing value; is_jobs tells the two
    // apart. The same pattern serves the three options that follow.
    const std::optional<std::string_view> jobs = number_value(argc, argv, i, argument, "--jobs", is_jobs);
    if (is_jobs) {
      if (command.options.jobs) return refused(err_fd, "option '--jobs' is given twice");
      // A missing value and an unacceptable one both leave the field empty, so one test refuses
      // both, and the message quotes the value only if there was one.
      command.options.jobs = jobs ? whole_number(*jobs, 1, kMaxJobs) : std::nullopt;
      if (!command.options.jobs) {
        return refused(err_fd, "option '--jobs' needs a number of threads from 1 to " + std::to_string(kMaxJobs) +
                                   (jobs ? ", not '" + std::string(*jobs) + "'" : std::string()));
      }
      continue;
    }
    bool is_jmax = false;
    const std::optional<std::string_view> jmax = number_value(argc, argv, i, argument, "--jmax", is_jmax);
    if (is_jmax) {
      if (jmax_seen) return refused(err_fd, "option '--jmax' is given twice");
      jmax_seen = true;
      // A missing value does not compare equal to "auto", so it goes on to the refusal below.
      if (jmax == "auto") continue;
      command.options.jmax = jmax ? whole_number(*jmax, 0, kMaxJmax) : std::nullopt;
      if (!command.options.jmax) {
        return refused(err_fd, "option '--jmax' needs a highest J from 0 to " + std::to_string(kMaxJmax) +
                                   " or auto" + (jmax ? ", not '" + std::string(*jmax) + "'" : std::string()));
      }
      continue;
    }
    bool is_temperature = false;
    const std::optional<std::string_view> temperature =
        number_value(argc, argv, i, argument, "--temperature", is_temperature);
    if (is_temperature) {
      // The field doubles as the record that the option was seen, which works because each
      // accepted value leaves it filled.
      if (command.options.temperature_k) return refused(err_fd, "option '--temperature' is given twice");
      command.options.temperature_k = temperature ? temperature_value(*temperature) : std::nullopt;
      if (!command.options.temperature_k) {
        return refused(err_fd, "option '--temperature' needs a temperature in kelvin above 0 and at most 100000" +
                                   (temperature ? ", not '" + std::string(*temperature) + "'" : std::string()));
      }
      continue;
    }
    bool is_asymptote = false;
    const std::optional<std::string_view> asymptote =
        number_value(argc, argv, i, argument, "--asymptote", is_asymptote);
    if (is_asymptote) {
      if (command.options.asymptote_hartree) return refused(err_fd, "option '--asymptote' is given twice");
      // An asymptote of 0 is a valid value and stays distinct from none given, because the field
      // is an optional.
      command.options.asymptote_hartree = asymptote ? energy_value(*asymptote) : std::nullopt;
      if (!command.options.asymptote_hartree) {
        return refused(err_fd, "option '--asymptote' needs an energy in hartree" +
                                   (asymptote ? ", not '" + std::string(*asymptote) + "'" : std::string()));
      }
      continue;
    }
    const FileOption* option = nullptr;
    std::optional<std::string_view> value;
    for (const FileOption& candidate : kFileOptions) {
      if (argument == candidate.name) {
        option = &candidate;
        // When there is no next argument, value stays empty and the check after the loop refuses
        // the option by name.
        if (i + 1 < argc && argv[i + 1] != nullptr) value = argv[++i];
      } else if (argument.size() > candidate.name.size() && argument.starts_with(candidate.name) &&
                 argument[candidate.name.size()] == '=') {
        option = &candidate;
        value = argument.substr(candidate.name.size() + 1);
      }
    }
    if (option == nullptr) return refused(err_fd, "unknown argument '" + std::string(argument) + "'");
    const std::string name(option->name);
    // Covers a missing value as well as an empty one, as in "--json=".
    if (!value || value->empty()) return refused(err_fd, "option '" + name + "' needs a FILE");
    // A leading '-' is taken as a forgotten file name: "--json --html x" is refused with '--html'
    // quoted, instead of writing to a file of that name.
    if (value->front() == '-') {
      return refused(err_fd, "option '" + name + "' needs a FILE, not '" + std::string(*value) + "'");
    }
    // A reference into command.options, so the test for a repeat and the assignment both act on
    // the field that the table row names.
    auto& path = command.options.*(option->path);
    if (path) return refused(err_fd, "option '" + name + "' is given twice");
    path = std::string(*value);
  }
  // The first test is needed because two absent paths also compare equal. Names are compared as
  // the text given.
  if (command.options.json_path && command.options.json_path == command.options.html_path) {
    return refused(err_fd, "--json and --html name the same FILE '" + *command.options.json_path + "'");
  }
  if (alone) {
    // count includes --help or --version itself, so anything above 1 means company, even the same
    // word twice.
    if (count > 1) return refused(err_fd, std::string(*alone) + " takes no other argument");
    command.exit_status = print(out_fd, *alone == "--help" ? kUsage : kVersion);
  }
  return command;
}

CommandLine parse_arguments(int argc, const char* const* argv) {
  return parse_arguments(argc, argv, STDOUT_FILENO, STDERR_FILENO);
}

}  // namespace brevon
