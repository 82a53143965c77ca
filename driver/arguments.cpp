#include "driver/arguments.h"

#include <unistd.h>

#include <string>
#include <string_view>

#include "textio/os_write.h"

namespace brevon {
namespace {

constexpr std::string_view kVersion = "brevon 1.0\n";

constexpr std::string_view kUsage =
    "usage: brevon [--help | --version] < DECK\n"
    "\n"
    "Reads a deck of cases from standard input: for each case a title, the\n"
    "control values Npts Norder Nexpnd Npert, an initial expansion point and\n"
    "Npts points of a diatomic potential energy curve (distance in bohr,\n"
    "energy in hartree), then, when Npert is 0, two isotope numbers.\n"
    "Fits a polynomial to the points by least squares and writes the report\n"
    "(potential constants, residuals and spectroscopic constants) to\n"
    "standard output, with CR LF line ends. Writes the fitted potential to\n"
    "the file numerov.inp in the working directory. Errors go to standard\n"
    "error.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The manual page is brevon(1): man brevon, or man -l brevon.1 in the\n"
    "source tree.\n";

// Exit status 0 when the text reached `out_fd`, 1 otherwise.
int print(int out_fd, std::string_view text) {
  return write_all(out_fd, text.data(), text.size()) == 0 ? 0 : 1;
}

int refuse(int err_fd, std::string_view message) {
  std::string line = "brevon: " + std::string(message) + "; see brevon --help\n";
  (void)write_all(err_fd, line.data(), line.size());
  return kRefusedArgumentStatus;
}

}  // namespace

std::optional<int> handle_arguments(int argc, const char* const* argv, int out_fd, int err_fd) {
  if (argc <= 1) return std::nullopt;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i] != nullptr ? argv[i] : "";
    if (argument != "--help" && argument != "--version") {
      return refuse(err_fd, "unknown argument '" + std::string(argument) + "'");
    }
  }
  if (argc > 2) return refuse(err_fd, "takes at most one argument");
  std::string_view argument = argv[1];
  return print(out_fd, argument == "--help" ? kUsage : kVersion);
}

std::optional<int> handle_arguments(int argc, const char* const* argv) {
  return handle_arguments(argc, argv, STDOUT_FILENO, STDERR_FILENO);
}

}  // namespace brevon
