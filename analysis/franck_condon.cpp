/*
 * Computes the overlaps between the vibrational levels of two potential curves, and from them the
 * Franck-Condon factors, r-centroids, band origins and, given a transition dipole, the Einstein A
 * rates. Each curve is first solved alone; its levels are then solved again on a lattice shared by
 * both, because wavefunctions can be multiplied point by point only at the same distances. A curve
 * without a level ends the work with a warning, while a failed dipole curve costs only the rates.
 */
#include "analysis/franck_condon.h"

#include <algorithm>
#include <cmath>

#include "analysis/dipole_curve.h"
#include "analysis/level_solver.h"
#include "analysis/levels.h"
#include "analysis/line_intensities.h"
#include "analysis/points_curve.h"

namespace brevon::analysis {
namespace {

constexpr double kToCm = physical::kReportConstantsCmPerHartree;
// An overlap below this leaves the r-centroid undefined.
constexpr double kSmallestOverlap = 1e-8;

// A curve's levels and wavefunctions on the points k0 .. k0 + n - 1 of the
// lattice r_k = origin + k h.
struct OnLattice {
  // The two curves may start at different lattice points: psi[v][i] belongs to point k0 + i, so k0
  // must be subtracted from a lattice index first.
  std::size_t k0 = 0;
  // Hartree above this curve's own minimum; energies, turning_points and psi grow together, one
  // entry per level v.
  std::vector<double> energies;
  std::vector<std::pair<double, double>> turning_points;
  std::vector<BandCurvePoint> samples;  // energies above this curve's minimum
  std::vector<std::vector<double>> psi;
};

// Where the grid's curve crosses energy on each side of its lowest point.
std::pair<double, double> turning_points(const RadialProblem& grid, double energy) {
  const auto& v = grid.potential_hartree;
  const auto r = [&](double i) { return grid.first_bohr + i * grid.step_bohr; };
  const auto crossing = [&](std::size_t a, std::size_t b) {
    // Linear interpolation between neighbouring points: with 0.1 inside, 0.3 outside and an energy
    // of 0.2, t is 0.5. The equality test avoids a division by zero on a flat segment.
    const double t = v[a] == v[b] ? 0.0 : (energy - v[a]) / (v[b] - v[a]);
    return r(static_cast<double>(a) + t * (static_cast<double>(b) - static_cast<double>(a)));
  };
  // Both walks start at the lowest point and stop at the first point not below the energy, so a
  // second well beyond a barrier is not entered.
  const auto bottom = static_cast<std::size_t>(std::min_element(v.begin(), v.end()) - v.begin());
  std::size_t i = bottom, j = bottom;
  while (i > 0 && v[i] < energy) --i;
  while (j + 1 < v.size() && v[j] < energy) ++j;
  return {i < bottom ? crossing(i + 1, i) : r(0.0), j > bottom ? crossing(j - 1, j) : r(double(v.size() - 1))};
}

// Finds the levels of an already solved well again on the lattice origin + k h. The points must be
// those the well was solved from, since the curve is used without a check.
OnLattice solve_on_lattice(const std::vector<double>& r, const std::vector<double>& e, const SolvedWell& well,
                           double origin, double h, double mass_u) {
  const PointsCurve curve = *PointsCurve::through(r, e, 7).curve;
  const double inner = well.wall.first_bohr;
  const double outer = inner + static_cast<double>(well.wall.potential_hartree.size() - 1) * well.wall.step_bohr;
  OnLattice out;
  // ceil here and floor below keep the lattice inside the well's range. The 1e-9 absorbs rounding:
  // (2.0 - 1.9) / 0.1 comes out just above 1, and a bare ceil would skip to 2.
  out.k0 = static_cast<std::size_t>(std::ceil((inner - origin) / h - 1e-9));
  const auto k1 = static_cast<std::size_t>(std::floor((outer - origin) / h + 1e-9));
  RadialProblem grid;
  grid.first_bohr = origin + static_cast<double>(out.k0) * h;
  grid.step_bohr = h;
  grid.mass_me = mass_u * physical::kReportConstantsElectronMassesPerU;
  // Moves the zero of height from the curve's reference to the well's minimum, which the bounds
  // and energies below count from.
  const double minimum_height = well.minimum_hartree - curve.reference_hartree();
  for (std::size_t k = out.k0; k <= k1; ++k) {
    grid.potential_hartree.push_back(curve.height(origin + static_cast<double>(k) * h) - minimum_height);
  }
  const std::vector<double>& known = well.j0;
  for (std::size_t v = 0; v < known.size(); ++v) {
    // The midpoints between known levels bracket each one: for levels 1, 3 and 5 the second is
    // sought between 2 and 4. The first starts from 0 and the last may reach the well's top.
    const double lo = v == 0 ? 0.0 : 0.5 * (known[v - 1] + known[v]);
    const double hi = v + 1 < known.size() ? 0.5 * (known[v] + known[v + 1]) : well.top;
    const auto energy = level_energy(grid, static_cast<int>(v), std::max(lo, out.energies.empty() ? 0.0 : out.energies.back()),
                                     hi, known[v]);
    // Stopping, rather than skipping a level, keeps each index equal to its v.
    if (!energy) break;
    out.energies.push_back(*energy);
    out.psi.push_back(level_wavefunction(grid, *energy));
    out.turning_points.push_back(turning_points(grid, *energy));
  }
  constexpr int kSamples = 200;
  // The drawn curve spans all of its points, not just the solved range, in 201 samples with both
  // ends included.
  const double first = curve.holds_from_bohr(), last = curve.holds_to_bohr();
  for (int i = 0; i <= kSamples; ++i) {
    const double x = first + (last - first) * i / kSamples;
    out.samples.push_back({x, (curve.height(x) - minimum_height) * kToCm});
  }
  return out;
}

// sum over the common points of a f b h, f at lattice point k.
template <class Weight>
double overlap(const OnLattice& a, std::size_t va, const OnLattice& b, std::size_t vb, double h, const Weight& f) {
  const auto& pa = a.psi[va];
  const auto& pb = b.psi[vb];
  // Outside the common range one of the functions has no samples and the product counts as zero.
  // Points 0 to 99 and 10 to 129 give the sum over 10 to 99; ranges that do not meet give 0.
  const std::size_t from = std::max(a.k0, b.k0), to = std::min(a.k0 + pa.size(), b.k0 + pb.size());
  double sum = 0.0;
  for (std::size_t k = from; k < to; ++k) sum += pa[k - a.k0] * f(k) * pb[k - b.k0];
  return sum * h;
}

}  // namespace

FranckCondon franck_condon(const FranckCondonInput& input) {
  FranckCondon out;
  const auto lower = solve_well(input.lower_distance_bohr, input.lower_energy_hartree, input.reduced_mass_u,
                                "lower curve", out.warnings);
  const auto upper = solve_well(input.upper_distance_bohr, input.upper_energy_hartree, input.reduced_mass_u,
                                "upper curve", out.warnings);
  if (!lower || !upper) {
    out.warnings.push_back("The Franck-Condon factors were not computed: " + std::string(!lower ? "the lower" : "the upper") +
                           " curve has no level.");
    return out;
  }
  // The finer step serves both curves, and the smaller starting distance keeps every lattice index
  // from going negative.
  const double h = std::min(lower->wall.step_bohr, upper->wall.step_bohr);
  const double origin = std::min(lower->wall.first_bohr, upper->wall.first_bohr);
  const OnLattice lo = solve_on_lattice(input.lower_distance_bohr, input.lower_energy_hartree, *lower, origin, h,
                                        input.reduced_mass_u);
  const OnLattice up = solve_on_lattice(input.upper_distance_bohr, input.upper_energy_hartree, *upper, origin, h,
                                        input.reduced_mass_u);
  // A given te_cm takes precedence over the difference of the two minima.
  out.te_cm = input.te_cm.value_or((upper->minimum_hartree - lower->minimum_hartree) * kToCm);
  for (std::size_t v = 0; v < up.energies.size(); ++v) {
    out.upper_levels.push_back({int(v), up.energies[v] * kToCm, up.turning_points[v].first, up.turning_points[v].second});
  }
  for (std::size_t v = 0; v < lo.energies.size(); ++v) {
    out.lower_levels.push_back({int(v), lo.energies[v] * kToCm, lo.turning_points[v].first, lo.turning_points[v].second});
  }
  out.lower_curve = lo.samples;
  // The drawn upper curve is raised by te_cm to share the lower curve's zero, while upper_levels
  // stay relative to the upper minimum.
  for (BandCurvePoint p : up.samples) out.upper_curve.push_back({p.r_bohr, p.energy_cm + out.te_cm});
  std::optional<DipoleCurve> dipole;
  if (!input.dipole_au.empty()) {
    DipoleCurve::Made made = DipoleCurve::through(input.dipole_distance_bohr, input.dipole_au);
    if (made.curve) {
      dipole = std::move(made.curve);
    } else {
      out.warnings.push_back("The transition dipole curve was not made: " + made.problem + ", so no band A is given.");
    }
  }
  const auto r_at = [&](std::size_t k) { return origin + static_cast<double>(k) * h; };
  const auto one = [](std::size_t) { return 1.0; };
  std::vector<double> me;
  if (dipole) {
    // me starts at lattice point 0, not at a k0, so overlap can index it directly by k; last
    // covers whichever curve reaches further.
    const std::size_t last = std::max(lo.k0 + (lo.psi.empty() ? 0 : lo.psi[0].size()),
                                      up.k0 + (up.psi.empty() ? 0 : up.psi[0].size()));
    for (std::size_t k = 0; k < last; ++k) me.push_back(dipole->at(r_at(k)));
    // An engaged but empty table tells a caller that a dipole curve exists; without one the
    // optional stays empty.
    out.einstein_a_s.emplace();
  }
  // Rows are upper levels and columns lower levels in all the tables.
  for (std::size_t a = 0; a < up.energies.size(); ++a) {
    std::vector<double> factors, origins;
    std::vector<std::optional<double>> centroids, rates;
    for (std::size_t b = 0; b < lo.energies.size(); ++b) {
      const double s = overlap(up, a, lo, b, h, one);
      // Squaring removes the arbitrary sign of the wavefunctions: overlaps of 0.6 and -0.6 both
      // give 0.36. In the centroid below the sign cancels in the ratio.
      factors.push_back(s * s);
      const double r = overlap(up, a, lo, b, h, r_at);
      centroids.push_back(std::abs(s) > kSmallestOverlap ? std::optional<double>(r / s) : std::nullopt);
      // With te_cm 20000, an upper level at 500 and a lower one at 1500, the origin is 19000 cm-1.
      const double nu = out.te_cm + (up.energies[a] - lo.energies[b]) * kToCm;
      origins.push_back(nu);
      if (dipole) {
        const double m = overlap(up, a, lo, b, h, [&](std::size_t k) { return me[k]; }) * kDebyePerAtomicUnit;
        // The dipole is averaged inside the integral, so m is not the overlap times one dipole
        // value. Doubling nu multiplies the rate by 8 and doubling m by 4; an upper level not
        // above the lower one has no emission rate.
        rates.push_back(nu > 0.0 ? std::optional<double>(kEinsteinACoefficient * nu * nu * nu * m * m) : std::nullopt);
      }
    }
    out.factors.push_back(std::move(factors));
    out.r_centroids_bohr.push_back(std::move(centroids));
    out.band_origins_cm.push_back(std::move(origins));
    if (dipole) out.einstein_a_s->push_back(std::move(rates));
  }
  return out;
}

}  // namespace brevon::analysis
