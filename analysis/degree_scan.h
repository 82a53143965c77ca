// The constants against the degree of the fit: for each degree the stable fit
// of the case's points, moved to its minimum, and its constants.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "analysis/analysis_records.h"
#include "analysis/stable_fit.h"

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

// min(Npts - 2, 13): the highest degree the scan fits for Npts points.
int highest_scanned_degree(std::size_t points);

// The fits of degrees 0 .. highest_scanned_degree (index = degree), empty
// below 2 points of freedom: the scan's rows and the verdicts that compare
// degrees share them.
std::vector<std::optional<DegreeFit>> fit_scanned_degrees(std::span<const double> x, std::span<const double> energy);

// The scan's rows from those fits; points is Npts.
std::vector<DegreeScanRow> scan_degrees(std::span<const std::optional<DegreeFit>> fits, std::size_t points,
                                        double expansion_point_bohr, std::optional<double> reduced_mass_u);

}  // namespace brevon::analysis
