#include "fit/case_data.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "textio/os_write.h"
#include "textio/traps.h"

namespace brevon {
namespace {

CaseData g_case;
int g_case_number = 0;
int g_case_order = 0;

void write_standard_error(const std::string& text) { (void)write_all(STDERR_FILENO, text.data(), text.size()); }

}  // namespace

CaseData& case_data() { return g_case; }

void set_case_number(int number) { g_case_number = number; }

int case_number() { return g_case_number; }

void set_case_order(int norder) { g_case_order = norder; }

int case_order() { return g_case_order; }

InputError input_error(const std::string& sentence) {
  return InputError{"case " + std::to_string(g_case_number) + ": " + sentence};
}

void warn(const std::string& sentence) {
  write_standard_error("\r\nwarning: case " + std::to_string(g_case_number) + ": " + sentence + "\r\n");
}

void note(const std::string& sentence) {
  write_standard_error("note: case " + std::to_string(g_case_number) + ": " + sentence + "\r\n");
}

std::string bohr_text(double bohr) {
  // The C library's conversion may raise flags of its own.
  const TrapsMasked masked;
  char text[400];
  std::snprintf(text, sizeof text, std::fabs(bohr) < 1e7 ? "%.6f" : "%.6e", bohr);
  return text;
}

}  // namespace brevon
