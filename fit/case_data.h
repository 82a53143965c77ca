// The state of the case being run, as the fit works on it (the run's units,
// the case's number, the points' storage and the case checks), and the ways
// a case speaks for itself: the input error that
// refuses it, the warning that lets it go on and the note that says why it
// ended the run.
#pragma once

#include <string>
#include <vector>

#include "fit/case_checks.h"
#include "textio/run_error.h"
#include "textio/units.h"

namespace brevon {

struct CaseState {
  // `case_warnings`: where the case's warnings are kept as sentences (the
  // case record's).
  CaseState(Units& run_units, std::vector<std::string>& case_warnings)
      : units(run_units), warnings(case_warnings) {}
  CaseState(const CaseState&) = delete;
  CaseState& operator=(const CaseState&) = delete;

  Units& units;
  std::vector<std::string>& warnings;
  int case_number = 0;  // from 1; 0 before the first case
  // The points as the fit works on them: R, each distance's displacement
  // from the expansion point (bohr), and E, each energy (hartree). Never
  // cleared either: a null value keeps what an earlier case left there.
  double R[kMaxPoints] = {};
  double E[kMaxPoints] = {};
  CaseChecks checks;
};

// An input error of the current case: "case K: <sentence>".
InputError input_error(const CaseState& state, const std::string& sentence);

// "warning: case K: <sentence>" on standard error; the run goes on. The
// sentence is also kept with the case's warnings.
void warn(CaseState& state, const std::string& sentence);

// "note: case K: <sentence>" on standard error: one more line after the
// report or the stop that ended the run, saying why it ended.
void note(CaseState& state, const std::string& sentence);

}  // namespace brevon
