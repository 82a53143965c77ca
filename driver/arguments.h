// The command line: "--help" and "--version", and the refusal of anything
// else. With no argument the program reads its deck as always.
#pragma once

#include <optional>
#include <ostream>

namespace brevon {

// The exit status of a refused command line.
inline constexpr int kRefusedArgumentStatus = 2;

// Looks at the arguments after the program name. Returns nullopt when there
// are none (run the deck); otherwise handles them and returns the exit
// status: 0 after "--help" (the usage on `out`) or "--version" ("brevon 1.0"
// on `out`), 2 for any other argument or for more than one (a one-line
// message on `err`), 1 when `out` cannot be written. Lines end in "\n".
std::optional<int> handle_arguments(int argc, const char* const* argv, std::ostream& out,
                                    std::ostream& err);

// The same on standard output and standard error.
std::optional<int> handle_arguments(int argc, const char* const* argv);

}  // namespace brevon
