#include "fit/case_data.h"

#include <unistd.h>

#include "textio/os_write.h"

namespace brevon {
namespace {

CaseData g_case;
int g_case_number = 0;

}  // namespace

CaseData& case_data() { return g_case; }

void set_case_number(int number) { g_case_number = number; }

int case_number() { return g_case_number; }

InputError input_error(const std::string& sentence) {
  return InputError{"case " + std::to_string(g_case_number) + ": " + sentence};
}

void warn(const std::string& sentence) {
  std::string text = "\r\nwarning: case " + std::to_string(g_case_number) + ": " + sentence + "\r\n";
  (void)write_all(STDERR_FILENO, text.data(), text.size());
}

}  // namespace brevon
