/*
 * Lets the arguments settle the exit status, or else runs the program.
 */
#include "driver/arguments.h"
#include "driver/driver.h"

int main(int argc, char** argv) {
  if (auto status = brevon::handle_arguments(argc, argv)) return *status;
  return brevon::run_program();
}
