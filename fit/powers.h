// Powers as the fit forms them: by repeated multiplication. The order of the
// roundings is part of every printed result, so no power routine, product of
// smaller powers or nested (Horner) evaluation stands in for it.
#pragma once

namespace brevon {

// start * x * x * ... * x with `power` factors x, each product rounded in
// turn; `start` itself when power <= 0.
inline double times_power(double start, double x, int power) {
  double t = start;
  for (int m = 0; m < power; ++m) t = t * x;
  return t;
}

// powers[t] = times_power(start, x, t) for t = 0 .. count - 1, each formed
// from the one before by one more multiplication: the same doubles, bit for
// bit, as forming each afresh, at one multiplication apiece. No product past
// the last is formed: it could overflow, and the traps are armed.
inline void repeated_powers(double start, double x, int count, double* powers) {
  if (count <= 0) return;
  powers[0] = start;
  for (int m = 1; m < count; ++m) powers[m] = powers[m - 1] * x;
}

}  // namespace brevon
