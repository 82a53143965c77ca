// The constants against the degree of the fit: for each degree the stable fit
// of the case's points, moved to its minimum, and its constants.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "analysis/case_analysis.h"

namespace brevon::analysis {

// Degrees 2 .. min(Npts - 2, 13), where Npts is the number of points. x is the
// displacement of each point from the expansion point. Without a reduced mass
// (no isotopes) a row holds the standard deviation and r_e only. A degree
// whose fit or minimum does not exist leaves its row's values empty; alpha_e
// is empty below degree 3 and omega_e x_e below degree 4, whose fits lack
// the coefficients their formulas read. Each value has the standard error
// propagated from its degree's covariance, where Npts > N.
std::vector<DegreeScanRow> scan_degrees(std::span<const double> x, std::span<const double> energy,
                                        double expansion_point_bohr, std::optional<double> reduced_mass_u);

inline constexpr int kHighestScannedDegree = 13;

}  // namespace brevon::analysis
