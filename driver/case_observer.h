// The one narrow door between the legacy run and whatever watches it (the
// analysis layer behind --json and --html, a host program). The driver hands
// each finished case record, and once the end of the run, to the observer
// the run was given; with none given nothing of this runs.
//
// The driver calls the observer with the floating-point traps masked and
// swallows anything it throws: an observer can neither end nor change the
// legacy run. The record is the run's own, valid only during the call: an
// observer that keeps it copies it.
#pragma once

#include <string_view>

#include "spectro/case_record.h"

namespace brevon {

// How the run ended, once its legacy outputs are complete.
struct RunOutcome {
  enum class Kind { normal, error };
  Kind kind = Kind::normal;
  int exit_status = 0;
  int cases_completed = 0;        // cases handed to case_finished
  int case_in_progress = 0;       // the case that ended the run; 0 after a normal end
  // The report that ended the run: "F6501" and its message; an empty number
  // for an input error (the sentence as text) or the singular stop
  // ("Singular matrix in POLYFIT").
  std::string_view error_number;
  std::string_view error_text;
};

class CaseObserver {
 public:
  virtual ~CaseObserver() = default;
  // A case whose report is complete (the fit, numerov.inp and, with Npert 0,
  // the constants all written).
  virtual void case_finished(const CaseRecord& record) = 0;
  // Called once, after standard output, standard error and numerov.inp are
  // complete. Returns false when an output the observer owns was lost; it
  // has then written its one line on standard error, and the exit status
  // becomes 1 where it would have been 0.
  virtual bool run_ended(const RunOutcome& outcome) = 0;
};

}  // namespace brevon
