// The warnings for a case whose deck most likely gives wrong answers without
// any error: too few points for the degree, two points at one distance, a
// point record that goes on with digits (a decimal comma), and an expansion
// point outside the points' range. Each is given at most once per case, on
// standard error as "warning: case K: ...", in the order its condition is
// met, and kept on the case record; the run goes on. A deck with none of
// these conditions gets none.
#pragma once

#include "textio/reader.h"

namespace brevon {

inline constexpr int kMaxPoints = 200;

struct CaseState;

// What the checks remember of the case's points so far.
struct CaseChecks {
  double distances[kMaxPoints];  // of points 1 to points_read, as read
  int points_read = 0;
  double shortest = 0.0;
  double longest = 0.0;
  bool same_distance_warned = false;
  bool decimal_comma_warned = false;
};

// Once the control values are accepted: Npts against the N = Norder + 1
// coefficients; also starts the point checks of the case.
void check_point_count(CaseState& state, int npts, int n);

// After point k (from 1) of npts is read, with its distance as read and the
// reader that read it (for what its record left over).
void check_point(CaseState& state, int k, int npts, double distance, const Reader& deck);

// Once the expansion point is final: `moved` tells whether the search moved
// it to a stationary point of the fitted curve.
void check_expansion_point(CaseState& state, double shift, bool moved);

}  // namespace brevon
