// The state of one run: its units, the case record, the fit's state and work
// area, what the constants are computed from, the observer and the run's
// progress. The driver makes one per run; nothing of a run outlives it.
#pragma once

#include "driver/case_observer.h"
#include "fit/case_data.h"
#include "spectro/case_record.h"
#include "spectro/specpt.h"
#include "textio/traps.h"
#include "textio/units.h"

namespace brevon {

// The fit's work area: A (N x N), C, B (N each), P and D (Npts each) must
// fit in it, as the deck's limits check.
inline constexpr int kWorkAreaSize = 923;

struct RunState {
  RunState(const UnitConnections& connections, CaseObserver* run_observer)
      : units(connections), fit(units, record.warnings), observer(run_observer) {}
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  Units units;
  CaseRecord record;  // the case being run; never cleared (null values keep the previous case's)
  CaseState fit;
  ConstantsWatch constants;
  double work_area[kWorkAreaSize] = {};
  CaseObserver* observer;
  int cases_completed = 0;
  int case_in_progress = 0;
};

}  // namespace brevon
