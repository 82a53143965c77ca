/*
 * Puts the case number in front of each sentence; warnings and notes go to standard error at once,
 * while an input error is only built and returned.
 */
#include "fit/case_data.h"

namespace brevon {

InputError input_error(const CaseState& state, const std::string& sentence) {
  return InputError{"case " + std::to_string(state.case_number) + ": " + sentence};
}

void warn(CaseState& state, const std::string& sentence) {
  state.units.write_standard_error("\r\nwarning: case " + std::to_string(state.case_number) + ": " + sentence +
                                   "\r\n");
  // Kept bare, without the case prefix or line ends.
  state.warnings.push_back(sentence);
}

void note(CaseState& state, const std::string& sentence) {
  state.units.write_standard_error("note: case " + std::to_string(state.case_number) + ": " + sentence +
                                   "\r\n");
}

}  // namespace brevon
