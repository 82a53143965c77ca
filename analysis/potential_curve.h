// A potential energy curve as the level solver reads it: its height, slope
// and curvature at a distance, and the range of distances where it holds.
//
// Heights are measured from a reference energy of the curve's own choosing
// (reference_hartree), so that a few cm-1 keep their digits on a curve at
// -100 hartree. Outside [holds_from_bohr, holds_to_bohr] nothing is known of
// the molecule's curve; the level solver never evaluates a curve there.
//
// Implementations are immutable values: every member is const and reads
// nothing but the object, so one curve may be read from many threads.
#pragma once

#include <span>
#include <vector>

namespace brevon::analysis {

class PotentialCurve {
 public:
  virtual ~PotentialCurve() = default;

  virtual double holds_from_bohr() const = 0;
  virtual double holds_to_bohr() const = 0;
  virtual double reference_hartree() const = 0;
  // E(r) - reference_hartree(), dE/dr and d2E/dr2, for r in the range.
  virtual double height(double r) const = 0;
  virtual double slope(double r) const = 0;
  virtual double curvature(double r) const = 0;
  // height(first + i step) for i = 0, 1, ... into each element of `out`
  // (a grid's potentials): the same values point by point, which a curve
  // may find faster in one walk along the grid.
  virtual void grid_heights(double first_bohr, double step_bohr, std::span<double> out) const;
};

// A polynomial c0 + c1 x + c2 x^2 + ... in x = r - centre, over a window.
// Its reference is c0.
class PolynomialCurve final : public PotentialCurve {
 public:
  PolynomialCurve(std::vector<double> coefficients, double centre_bohr, double from_bohr, double to_bohr);

  double holds_from_bohr() const override { return from_; }
  double holds_to_bohr() const override { return to_; }
  double reference_hartree() const override { return c_.empty() ? 0.0 : c_[0]; }
  double height(double r) const override;
  double slope(double r) const override;
  double curvature(double r) const override;

 private:
  std::vector<double> c_;
  double centre_ = 0.0, from_ = 0.0, to_ = 0.0;
};

}  // namespace brevon::analysis
