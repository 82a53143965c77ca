// brevon-deck: scan files in, a deck out.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

namespace brevon::deck {

// Runs the command line `arguments` (after the program name): reads every
// FILE ("-" is `in`), writes the deck to `out` only when every file gave its
// case, and every refusal and warning to `err`, one line each, as
// "brevon-deck: FILE:LINE: message". Returns the exit status: 0 when the
// deck is written, 1 when an input is refused or the deck cannot be written,
// 2 for a command line that cannot be carried out.
int run_brevon_deck(std::span<const std::string_view> arguments, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace brevon::deck
