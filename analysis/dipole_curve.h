// A dipole moment curve mu(r) through its points, interpolated as the energy
// is (points_curve.h: the quintic Hermite interpolant of r (mu - mu_min),
// its slopes and curvatures from the 7 nearest points), with a second curve
// from 9 points whose difference from the first is the curve's interpolation
// error. Beyond its points the curve is held at its end values.
//
// Units: bohr and atomic units of dipole (e a0) inside; 1 e a0 is
// kDebyePerAtomicUnit debye.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "analysis/points_curve.h"
#include "spectro/physical_constants.h"

namespace brevon::analysis {

inline constexpr double kDebyePerAtomicUnit = physical::kCodataDebyePerAtomicUnit;

class DipoleCurve {
 public:
  struct Made;
  // At least 7 points at positive, distinct distances with finite values
  // (atomic units); any order.
  static Made through(std::span<const double> distance_bohr, std::span<const double> dipole_au);

  double from_bohr() const { return first_.holds_from_bohr(); }
  double to_bohr() const { return first_.holds_to_bohr(); }
  // mu(r) in e a0, and the same from the 9-point curve (the first where
  // there are fewer than 9 points).
  double at(double r) const { return value(first_, r); }
  double second_at(double r) const { return second_ ? value(*second_, r) : at(r); }
  bool has_second() const { return second_.has_value(); }

 private:
  DipoleCurve(PointsCurve first, std::optional<PointsCurve> second)
      : first_(std::move(first)), second_(std::move(second)) {}
  static double value(const PointsCurve& curve, double r);

  PointsCurve first_;
  std::optional<PointsCurve> second_;
};

struct DipoleCurve::Made {
  std::optional<DipoleCurve> curve;
  std::string problem;  // a clause for "The dipole moment curve was not made: ...", when no curve
};

}  // namespace brevon::analysis
