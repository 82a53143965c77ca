// Powers as the fit forms them: by repeated multiplication, afresh each time.
// The order of the roundings is part of every printed result, so no power
// routine, table of powers or nested (Horner) evaluation stands in for it.
#pragma once

namespace brevon {

// start * x * x * ... * x with `power` factors x, each product rounded in
// turn; `start` itself when power <= 0.
inline double times_power(double start, double x, int power) {
  double t = start;
  for (int m = 0; m < power; ++m) t = t * x;
  return t;
}

}  // namespace brevon
