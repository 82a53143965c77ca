/*
 * Passes the program's arguments, without its name, and the standard streams to run_brevon_scan.
 */
#include <cstdio>
#include <string_view>
#include <vector>

#include "scan/brevon_scan.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return brevon::scan::run_brevon_scan(arguments, stdin, stdout, stderr);
}
