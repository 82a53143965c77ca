// The command line: "--help" and "--version", and the refusal of anything
// else. With no argument the program reads its deck as always.
#pragma once

#include <optional>

namespace brevon {

// The exit status of a refused command line.
inline constexpr int kRefusedArgumentStatus = 2;

// Looks at the arguments after the program name. Returns nullopt when there
// are none (run the deck); otherwise handles them and returns the exit
// status: 0 after "--help" (the usage on `out_fd`) or "--version" ("brevon
// 1.0" on `out_fd`), 2 for any other argument or for more than one (a
// one-line message on `err_fd`), 1 when `out_fd` cannot be written. Lines end
// in "\n". Plain write(2): no stream library is loaded for three lines.
std::optional<int> handle_arguments(int argc, const char* const* argv, int out_fd, int err_fd);

// The same on standard output and standard error.
std::optional<int> handle_arguments(int argc, const char* const* argv);

}  // namespace brevon
