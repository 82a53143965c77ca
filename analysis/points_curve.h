// The curve through every point of a deck: a piecewise quintic Hermite
// interpolant of u(r) = r (E(r) - E_ref), E_ref the lowest energy of the
// points, whose value, slope and curvature at each point come from the
// polynomial through `stencil` points near it: the nearest at least 0.03
// bohr apart, so that on a very fine grid the rounding of the energies does
// not pass into the slopes and curvatures.
//
// Why this curve:
// - r E(r) instead of E(r). A molecule's energy has the nuclear repulsion
//   Za Zb / r in it, which dominates the inner wall and whose derivatives
//   grow as r^-(k+1); r E(r) tends to Za Zb and is as smooth there as the
//   electrons' energy. Any constant E_ref becomes a straight line E_ref r,
//   which the interpolant holds exactly, so the curve does not depend on the
//   energies' zero. A wall 1 / r + (a smooth curve) sampled 0.1 bohr apart, as
//   the exact H2 curve's inner wall is, is then held to 1e-12 hartree; on
//   exact Morse curves sampled as quantum chemists do the levels come out
//   two to seven times closer to the closed form than from E itself.
// - Local. Each piece depends only on the points near it, so a coarse region
//   (1 bohr apart in the tail) cannot ring into a fine one (0.01 bohr near
//   the minimum): splines couple every piece to every point.
// - Smooth. Values, slopes and curvatures agree at the points (C2), which is
//   what Numerov's method and the turning points' Newton steps assume.
// - Accurate. With the derivatives from a polynomial of degree stencil - 1,
//   the error between two points h apart is of order h^6 (stencil 7 or more),
//   against h^4 for a cubic spline.
//
// Preconditions checked by `through`: at least `stencil` points (stencil
// 4 to 12), distances positive and finite and all different, energies
// finite. The points may come in any order.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/potential_curve.h"

namespace brevon::analysis {

class PointsCurve final : public PotentialCurve {
 public:
  // The curve through the points, or the sentence saying why there is none.
  struct Made;
  static Made through(std::span<const double> distance_bohr, std::span<const double> energy_hartree, int stencil);

  double holds_from_bohr() const override { return r_.front(); }
  double holds_to_bohr() const override { return r_.back(); }
  double reference_hartree() const override { return reference_; }
  double height(double r) const override;
  double slope(double r) const override;
  double curvature(double r) const override;
  // height(r) for distances that rise from call to call (a grid, walked
  // from its first point): the interval holding r is walked on from
  // `interval` (0 before the first call) instead of searched, with the same
  // result; a distance that falls back is searched.
  double height_walking(double r, std::size_t& interval) const;
  void grid_heights(double first_bohr, double step_bohr, std::span<double> out) const override;

  // The points, sorted by distance, their energies as given and less the reference.
  const std::vector<double>& distances_bohr() const { return r_; }
  const std::vector<double>& energies_hartree() const { return energies_; }
  const std::vector<double>& heights_hartree() const { return heights_; }

 private:
  struct Derivatives {
    double u = 0.0, du = 0.0, d2u = 0.0;  // h(r) r, and its slope and curvature
  };
  Derivatives at(double r) const;
  std::size_t interval_of(double r) const;
  // The piece of interval i at r: u alone, or with its derivatives.
  template <bool kWithDerivatives>
  Derivatives piece(std::size_t i, double r) const;

  std::vector<double> r_, energies_, heights_;
  std::vector<double> u_, du_, d2u_;  // u, u' and u'' at each point
  double reference_ = 0.0;
};

struct PointsCurve::Made {
  std::optional<PointsCurve> curve;
  std::string problem;  // a clause for "The curve through the points was not made: ...", when no curve
};

}  // namespace brevon::analysis
