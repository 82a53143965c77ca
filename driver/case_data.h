// The one record of the current case and the run's case counter.
#pragma once

#include <cstdint>
#include <string>

#include "driver/run_error.h"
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

// An input error of the current case: "case K: <sentence>".
InputError input_error(const std::string& sentence);

// "warning: case K: <sentence>" on standard error; the run goes on.
void warn(const std::string& sentence);

}  // namespace brevon
