#include "analysis/points_curve.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "analysis/small_qr.h"

namespace brevon::analysis {
namespace {

// A molecule's curve changes on tenths of a bohr: points closer than this
// add nothing to a polynomial through 7 of them but their rounding (on
// exact Morse curves 0.005 angstrom apart with 6 significant digits, the
// worst level moves 0.9 cm-1 with every neighbour taken and 0.13 with
// these, and not at all when the energies are exact).
constexpr double kStencilSpacingBohr = 0.03;

struct KnotDerivatives {
  double slope = 0.0, curvature = 0.0;
};

// u' and u'' at point i from the polynomial through the `stencil` points
// nearest it by index (centred, shifted at the ends), solved in the
// coordinate t = (r - r_i) / H, H the stencil's reach, so that the
// Vandermonde matrix has entries of order 1. ColPivHouseholderQR: the
// matrix is square and regular for distinct points; pivoting keeps it
// accurate when the stencil's points are unevenly spread.
// The `stencil` points for the derivatives at point i: i itself, then in
// turn one to the left and one to the right, each the nearest that lies at
// least `spacing` beyond the last one taken on its side (all of them where
// the points are farther apart), from the other side when one runs out.
// Where the points are closer than `spacing` their rounding, not the
// curve, decides a polynomial through neighbours; spread out, the same
// number of points gives the same accuracy with far less of that rounding
// in the slopes and curvatures.
std::vector<std::size_t> stencil_points(const std::vector<double>& r, std::size_t i, std::size_t stencil,
                                        double spacing) {
  const std::size_t n = r.size();
  std::vector<std::size_t> chosen{i};
  std::size_t left = i, right = i;
  const auto next_left = [&]() -> std::optional<std::size_t> {
    for (std::size_t j = left; j-- > 0;) {
      if (r[left] - r[j] >= spacing || j == 0) return j;
    }
    return std::nullopt;
  };
  const auto next_right = [&]() -> std::optional<std::size_t> {
    for (std::size_t j = right + 1; j < n; ++j) {
      if (r[j] - r[right] >= spacing || j + 1 == n) return j;
    }
    return std::nullopt;
  };
  for (bool take_left = true; chosen.size() < stencil; take_left = !take_left) {
    const std::optional<std::size_t> l = next_left(), rr = next_right();
    if (!l && !rr) break;
    if ((take_left && l) || !rr) {
      left = *l;
      chosen.push_back(left);
    } else {
      right = *rr;
      chosen.push_back(right);
    }
  }
  // A short scan: the unused points nearest i.
  for (std::size_t step = 1; chosen.size() < stencil && step < n; ++step) {
    for (const std::size_t j : {i >= step ? i - step : n, i + step}) {
      if (j < n && chosen.size() < stencil && std::find(chosen.begin(), chosen.end(), j) == chosen.end()) {
        chosen.push_back(j);
      }
    }
  }
  return chosen;
}

// The derivatives at every knot, each from its stencil's Vandermonde
// system solved by column-pivoting QR (small_qr_solve: Eigen's arithmetic
// on fixed storage).
class KnotSolver {
 public:
  explicit KnotSolver(std::size_t stencil) : k_(stencil) {}

  KnotDerivatives at(const std::vector<double>& r, const std::vector<double>& u, std::size_t i) const {
    const std::vector<std::size_t> points = stencil_points(r, i, k_, kStencilSpacingBohr);
    double reach = 0.0;
    for (std::size_t j : points) reach = std::max(reach, std::abs(r[j] - r[i]));
    double vandermonde[kSmallQrMost * kSmallQrMost], values[kSmallQrMost], c[kSmallQrMost];
    for (std::size_t row = 0; row < k_; ++row) {
      const std::size_t j = points[row];
      const double t = (r[j] - r[i]) / reach;
      double power = 1.0;
      for (std::size_t column = 0; column < k_; ++column, power *= t) vandermonde[row + k_ * column] = power;
      values[row] = u[j];
    }
    small_qr_solve(vandermonde, values, k_, c);
    return {c[1] / reach, 2.0 * c[2] / (reach * reach)};
  }

 private:
  std::size_t k_;
};

}  // namespace

PointsCurve::Made PointsCurve::through(std::span<const double> distance_bohr, std::span<const double> energy_hartree,
                                       int stencil) {
  Made made;
  const std::size_t n = std::min(distance_bohr.size(), energy_hartree.size());
  if (stencil < 4 || stencil > 12) {
    made.problem = "its stencil of " + std::to_string(stencil) + " points is outside 4 to 12";
    return made;
  }
  if (n < static_cast<std::size_t>(stencil)) {
    made.problem = "it needs at least " + std::to_string(stencil) + " points, and the case has " + std::to_string(n);
    return made;
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (!std::isfinite(distance_bohr[k]) || !std::isfinite(energy_hartree[k])) {
      made.problem = "a distance or an energy is not a finite number";
      return made;
    }
    if (!(distance_bohr[k] > 0.0)) {
      made.problem = "a distance is not positive";
      return made;
    }
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return distance_bohr[a] < distance_bohr[b]; });
  for (std::size_t k = 1; k < n; ++k) {
    if (distance_bohr[order[k]] == distance_bohr[order[k - 1]]) {
      made.problem = "two points lie at one distance";
      return made;
    }
  }
  PointsCurve curve;
  curve.reference_ = *std::min_element(energy_hartree.begin(), energy_hartree.begin() + std::ptrdiff_t(n));
  for (std::size_t k : order) {
    curve.r_.push_back(distance_bohr[k]);
    curve.energies_.push_back(energy_hartree[k]);
    curve.heights_.push_back(energy_hartree[k] - curve.reference_);
    curve.u_.push_back(curve.r_.back() * curve.heights_.back());
  }
  KnotSolver knots(static_cast<std::size_t>(stencil));
  for (std::size_t i = 0; i < n; ++i) {
    const KnotDerivatives d = knots.at(curve.r_, curve.u_, i);
    curve.du_.push_back(d.slope);
    curve.d2u_.push_back(d.curvature);
  }
  made.curve = std::move(curve);
  return made;
}

// The interval holding r: the last point at or below it, at most the last
// but one (the end pieces carried on beyond the points).
std::size_t PointsCurve::interval_of(double r) const {
  const auto above = std::upper_bound(r_.begin(), r_.end(), r);
  return std::min<std::size_t>(above == r_.begin() ? 0 : std::size_t(above - r_.begin()) - 1, r_.size() - 2);
}

// The quintic Hermite piece of interval i: u and its derivatives from the
// values, slopes and curvatures at the interval's ends, in s = (r - r0) / h.
template <bool kWithDerivatives>
PointsCurve::Derivatives PointsCurve::piece(std::size_t i, double r) const {
  const double h = r_[i + 1] - r_[i], s = (r - r_[i]) / h;
  const double s2 = s * s, s3 = s2 * s, s4 = s3 * s, s5 = s4 * s;
  // The six basis functions (and their first and second derivatives in s).
  const double h0 = 1.0 - 10.0 * s3 + 15.0 * s4 - 6.0 * s5;
  const double g0 = s - 6.0 * s3 + 8.0 * s4 - 3.0 * s5;
  const double g1 = -4.0 * s3 + 7.0 * s4 - 3.0 * s5;
  const double k0 = 0.5 * (s2 - 3.0 * s3 + 3.0 * s4 - s5);
  const double k1 = 0.5 * (s3 - 2.0 * s4 + s5);
  const double rise = u_[i + 1] - u_[i];
  const double p0 = h * du_[i], p1 = h * du_[i + 1];
  const double q0 = h * h * d2u_[i], q1 = h * h * d2u_[i + 1];
  Derivatives d;
  d.u = u_[i] + rise * (1.0 - h0) + p0 * g0 + p1 * g1 + q0 * k0 + q1 * k1;
  if constexpr (kWithDerivatives) {
    const double h0s = -30.0 * s2 + 60.0 * s3 - 30.0 * s4;
    const double h0ss = -60.0 * s + 180.0 * s2 - 120.0 * s3;
    const double g0s = 1.0 - 18.0 * s2 + 32.0 * s3 - 15.0 * s4;
    const double g0ss = -36.0 * s + 96.0 * s2 - 60.0 * s3;
    const double g1s = -12.0 * s2 + 28.0 * s3 - 15.0 * s4;
    const double g1ss = -24.0 * s + 84.0 * s2 - 60.0 * s3;
    const double k0s = 0.5 * (2.0 * s - 9.0 * s2 + 12.0 * s3 - 5.0 * s4);
    const double k0ss = 0.5 * (2.0 - 18.0 * s + 36.0 * s2 - 20.0 * s3);
    const double k1s = 0.5 * (3.0 * s2 - 8.0 * s3 + 5.0 * s4);
    const double k1ss = 0.5 * (6.0 * s - 24.0 * s2 + 20.0 * s3);
    d.du = (-rise * h0s + p0 * g0s + p1 * g1s + q0 * k0s + q1 * k1s) / h;
    d.d2u = (-rise * h0ss + p0 * g0ss + p1 * g1ss + q0 * k0ss + q1 * k1ss) / (h * h);
  }
  return d;
}

PointsCurve::Derivatives PointsCurve::at(double r) const { return piece<true>(interval_of(r), r); }

// E - E_ref = u / r, and its derivatives: h' = (u' - h) / r, h'' = (u'' - 2 h') / r.
double PointsCurve::height(double r) const { return piece<false>(interval_of(r), r).u / r; }

double PointsCurve::height_walking(double r, std::size_t& interval) const {
  if (!(interval + 1 < r_.size() && r >= r_[interval])) {
    interval = interval_of(r);  // a distance that falls back, before the first point, or not a number
  } else {
    while (interval + 2 < r_.size() && r_[interval + 1] <= r) ++interval;
  }
  return piece<false>(interval, r).u / r;
}

void PointsCurve::grid_heights(double first_bohr, double step_bohr, std::span<double> out) const {
  std::size_t interval = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = height_walking(first_bohr + static_cast<double>(i) * step_bohr, interval);
  }
}

double PointsCurve::slope(double r) const {
  const Derivatives d = at(r);
  return (d.du - d.u / r) / r;
}

double PointsCurve::curvature(double r) const {
  const Derivatives d = at(r);
  const double slope = (d.du - d.u / r) / r;
  return (d.d2u - 2.0 * slope) / r;
}

}  // namespace brevon::analysis
