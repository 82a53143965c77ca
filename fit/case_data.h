// The one record of the current case, the number of the case, and the two
// ways a case speaks for itself: the input error that refuses it and the
// warning that lets it go on.
#pragma once

#include <cstdint>
#include <string>

#include "textio/reader.h"

namespace brevon {

inline constexpr int kMaxPoints = 200;

struct CaseData {
  std::int32_t Npts = 0;
  double R[kMaxPoints] = {};  // displacement of each point from the expansion point (bohr)
  double E[kMaxPoints] = {};  // energy of each point (hartree)
  double Shift = 0.0;         // the expansion point (bohr)
  std::int32_t Nexpnd = 0;    // 0: move the expansion point to the minimum
  Title title{};
};

// The single instance, overwritten case by case and never cleared.
CaseData& case_data();

// The number of the case being run, from 1; set by the driver as each case
// begins (0 before the first).
void set_case_number(int number);
int case_number();

// A deck that asks for more than the program's storage holds: "input error:
// case K: <sentence>" on standard error, exit status 1.
struct InputError {
  std::string sentence;  // "case K: <sentence>"
};

// An input error of the current case: "case K: <sentence>".
InputError input_error(const std::string& sentence);

// "warning: case K: <sentence>" on standard error; the run goes on.
void warn(const std::string& sentence);

}  // namespace brevon
