#include "analysis/degree_scan.h"

#include <algorithm>
#include <cmath>

#include "analysis/perturbation.h"
#include "analysis/polynomial.h"
#include "analysis/stable_fit.h"

namespace brevon::analysis {
namespace {

std::optional<double> finite(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

DegreeScanRow scan_row(const std::optional<DegreeFit>& fit, std::size_t points, double expansion_point_bohr,
                       std::optional<double> reduced_mass_u, int degree) {
  DegreeScanRow row;
  row.norder = degree;
  if (!fit) return row;
  row.sigma_hartree = finite(std::sqrt(fit->sum_of_squares / double(points)));
  const std::vector<double>& c = fit->coefficients;
  const auto minimum = find_minimum(c);
  if (!minimum) return row;
  const double re_bohr = expansion_point_bohr + *minimum;
  row.re_angstrom = finite(re_bohr * kBohrAngstromPrinted);
  if (!reduced_mass_u) return row;
  std::vector<double> at_minimum = shifted(c, *minimum);
  at_minimum.resize(std::max<std::size_t>(at_minimum.size(), 5), 0.0);
  const auto constants = perturbation_constants(at_minimum[2], at_minimum[3], at_minimum[4], re_bohr, *reduced_mass_u);
  row.omega_e_cm = finite(constants.omega_e_cm);
  if (degree >= kOmegaExEDegree) row.omega_e_x_e_cm = finite(constants.omega_e_x_e_cm);
  if (degree >= kAlphaEDegree) row.alpha_e_cm = finite(constants.alpha_e_cm);
  row.be_mhz = finite(constants.be_mhz);
  return row;
}

}  // namespace

std::vector<DegreeScanRow> scan_degrees(std::span<const double> x, std::span<const double> energy,
                                        double expansion_point_bohr, std::optional<double> reduced_mass_u) {
  std::vector<DegreeScanRow> rows;
  const int highest = std::min(int(x.size()) - 2, kHighestScannedDegree);
  if (highest < 2) return rows;
  const auto fits = fit_every_degree(x, energy, highest);
  for (int degree = 2; degree <= highest; ++degree) {
    rows.push_back(scan_row(fits[std::size_t(degree)], x.size(), expansion_point_bohr, reduced_mass_u, degree));
  }
  return rows;
}

}  // namespace brevon::analysis
