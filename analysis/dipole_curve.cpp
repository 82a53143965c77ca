/*
 * Builds the 7-point curve, without which there is no result, and the 9-point curve, which may be
 * absent, and reads either one with r clamped to that curve's own range.
 */
#include "analysis/dipole_curve.h"

#include <algorithm>

namespace brevon::analysis {

DipoleCurve::Made DipoleCurve::through(std::span<const double> distance_bohr, std::span<const double> dipole_au) {
  Made made;
  PointsCurve::Made first = PointsCurve::through(distance_bohr, dipole_au, 7);
  if (!first.curve) {
    made.problem = first.problem;
    return made;
  }
  std::optional<PointsCurve> second = PointsCurve::through(distance_bohr, dipole_au, 9).curve;
  made.curve = DipoleCurve(std::move(*first.curve), std::move(second));
  return made;
}

double DipoleCurve::value(const PointsCurve& curve, double r) {
  const double held = std::clamp(r, curve.holds_from_bohr(), curve.holds_to_bohr());
  // height counts from the curve's reference, so the reference is added back.
  return curve.reference_hartree() + curve.height(held);
}

}  // namespace brevon::analysis
