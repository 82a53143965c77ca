// The one record of the current case, the number and the degree of the case,
// and the three ways a case speaks for itself: the input error that refuses
// it, the warning that lets it go on and the note that says why it ended
// the run.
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

// The degree of the current case's fit (Norder), set by the driver once the
// control values are read.
void set_case_order(int norder);
int case_order();

// A deck that asks for more than the program's storage holds: "input error:
// case K: <sentence>" on standard error, exit status 1.
struct InputError {
  std::string sentence;  // "case K: <sentence>"
};

// An input error of the current case: "case K: <sentence>".
InputError input_error(const std::string& sentence);

// "warning: case K: <sentence>" on standard error; the run goes on.
void warn(const std::string& sentence);

// "note: case K: <sentence>" on standard error: one more line after the
// report or the stop that ended the run, saying why it ended.
void note(const std::string& sentence);

// A distance or a position in bohr for a sentence: six decimals ("1.401083"),
// in exponent form from 1e7 on ("1.000000e+300").
std::string bohr_text(double bohr);

}  // namespace brevon
