/*
 * Turns polynomial fits of one set of points, one fit per degree, into rows that show how the
 * constants move with the degree. The fits are an input of their own, so a caller can make them
 * once and use them elsewhere too; the overload that takes points makes them itself. A row is
 * filled in a fixed order: sigma, r_e from the fit's minimum, the mass-dependent constants, and
 * last the errors, which are copied only beside values already set. A step that cannot be done
 * ends the row early with the rest left empty.
 */
#include "analysis/degree_scan.h"

#include <algorithm>
#include <cmath>

#include "analysis/error_propagation.h"
#include "analysis/finite.h"
#include "analysis/perturbation.h"
#include "analysis/polynomial.h"
#include "analysis/stable_fit.h"

namespace brevon::analysis {
namespace {

// The standard errors of the row's values, by the propagation that gives the
// case's constants theirs. Without a reduced mass only r_e has one; the
// formulas want a mass, and r_e, the fit's minimum, does not depend on it.
OptionalConstants scan_errors(const DegreeFit& fit, const DegreeScanRow& row, double expansion_point_bohr,
                              std::optional<double> reduced_mass_u) {
  OptionalConstants errors;
  if (!fit.covariance) return errors;
  const Eigen::Map<const Eigen::VectorXd> c(fit.coefficients.data(), Eigen::Index(fit.coefficients.size()));
  const auto propagated = propagate_constants(c, fit.covariance, expansion_point_bohr, true, reduced_mass_u.value_or(1.0));
  if (!propagated) return errors;
  for_each_constant(
      [&](const ConstantInfo& info, std::optional<double>& error, const std::optional<double>& value,
          const std::optional<double>& propagated_error) {
        // A value that is empty in the row, through a low degree or a non-finite result, gets no
        // error either, so row.values must be complete before this runs.
        if (value && (reduced_mass_u || info.id == Constant::re)) error = propagated_error;
      },
      errors, row.values, propagated->standard_error);
  return errors;
}

DegreeScanRow scan_row(const std::optional<DegreeFit>& fit, std::size_t points, double expansion_point_bohr,
                       std::optional<double> reduced_mass_u, int degree) {
  DegreeScanRow row;
  row.norder = degree;
  if (!fit) return row;
  // The divisor is the number of points, not the degrees of freedom: a sum of squares of 4e-12
  // over 4 points gives 1e-6 hartree.
  row.sigma_hartree = finite(std::sqrt(fit->sum_of_squares / double(points)));
  const std::vector<double>& c = fit->coefficients;
  const auto minimum = find_minimum(c);
  if (!minimum) return row;
  const double re_bohr = expansion_point_bohr + *minimum;
  row.values.re_angstrom = finite(re_bohr * physical::kBohrAngstromPrinted);
  if (reduced_mass_u) {
    // The formulas read c2, c3 and c4 only (0 above the fitted degree).
    std::vector<double> at_minimum = shifted(c, *minimum, 5);
    // Guarantees that indices 2 to 4 can be read, whatever length shifted returns for a low
    // degree.
    at_minimum.resize(5, 0.0);
    const auto constants =
        perturbation_constants(at_minimum[2], at_minimum[3], at_minimum[4], re_bohr, *reduced_mass_u);
    for_each_constant(
        [degree](const ConstantInfo& info, std::optional<double>& value, double computed) {
          // The formulas give a number even from a padded 0, so the degree decides whether it is
          // kept. r_e is already set above, where it needs no mass.
          if (info.id != Constant::re && degree >= info.lowest_degree) value = finite(computed);
        },
        row.values, constants);
  }
  row.standard_error = scan_errors(*fit, row, expansion_point_bohr, reduced_mass_u);
  return row;
}

}  // namespace

// The cast comes before the subtraction, so 1 point gives -1 instead of wrapping around; 10 points
// give 8 and 40 give 13.
int highest_scanned_degree(std::size_t points) { return std::min(int(points) - 2, kHighestScannedDegree); }

std::vector<std::optional<DegreeFit>> fit_scanned_degrees(std::span<const double> x, std::span<const double> energy) {
  const int highest = highest_scanned_degree(x.size());
  // Fewer than 4 points end here, and the empty list then yields no rows.
  if (highest < 2) return {};
  return fit_every_degree(x, energy, highest);
}

std::vector<DegreeScanRow> scan_degrees(std::span<const std::optional<DegreeFit>> fits, std::size_t points,
                                        double expansion_point_bohr, std::optional<double> reduced_mass_u) {
  std::vector<DegreeScanRow> rows;
  // The index is the degree, starting at the first that can have a minimum. A missing fit still
  // gets its row, so row i is always degree i + 2.
  for (int degree = 2; degree < int(fits.size()); ++degree) {
    rows.push_back(scan_row(fits[std::size_t(degree)], points, expansion_point_bohr, reduced_mass_u, degree));
  }
  return rows;
}

std::vector<DegreeScanRow> scan_degrees(std::span<const double> x, std::span<const double> energy,
                                        double expansion_point_bohr, std::optional<double> reduced_mass_u) {
  return scan_degrees(fit_scanned_degrees(x, energy), x.size(), expansion_point_bohr, reduced_mass_u);
}

}  // namespace brevon::analysis
