/*
 * Passes the command line, without the program's name, and the standard streams to
 * run_brevon_deck.
 */
#include <cstdio>
#include <string_view>
#include <vector>

#include "deckmaker/brevon_deck.h"

int main(int argc, char** argv) {
  // With argc 0 there is no name to skip.
  std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return brevon::deck::run_brevon_deck(arguments, stdin, stdout, stderr);
}
