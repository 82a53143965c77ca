/*
 * Decides whether a fit's residuals change smoothly with distance or scatter from point to point.
 * It drops exact zeros, sorts the rest by distance, gathers sign runs and squared steps in one
 * pass, and derives two statistics from them. Either one can signal a wave, but only if the
 * residuals are large and numerous enough.
 */
#include "analysis/residual_waves.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "analysis/perturbation.h"

namespace brevon::analysis {

std::optional<ResidualWaves> residual_waves(std::span<const double> distance_bohr,
                                            std::span<const double> residual_hartree, int coefficients) {
  std::vector<std::pair<double, double>> points;  // (r, residual in cm-1)
  const std::size_t n = std::min(distance_bohr.size(), residual_hartree.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(distance_bohr[i]) || !std::isfinite(residual_hartree[i])) return std::nullopt;
    // A point the fit passes through exactly has no sign to count.
    if (residual_hartree[i] != 0.0)
      points.emplace_back(distance_bohr[i], residual_hartree[i] * physical::kReportCmPerHartree);
  }
  if (points.size() < std::size_t(kWaveFewestPoints)) return std::nullopt;
  std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  ResidualWaves waves;
  waves.points = int(points.size());
  double positive = 0.0, squares = 0.0, steps = 0.0;
  waves.runs = 1;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double e = points[i].second;
    if (e > 0.0) positive += 1.0;
    squares += e * e;
    waves.largest_cm = std::max(waves.largest_cm, std::fabs(e));
    if (i == 0) continue;
    const double previous = points[i - 1].second;
    // With zeros dropped, not positive means negative, here and in the count of negatives below.
    if ((e > 0.0) != (previous > 0.0)) ++waves.runs;
    steps += (e - previous) * (e - previous);
  }
  const double count = double(points.size()), negative = count - positive;
  const double product = 2.0 * positive * negative;
  const double variance = product * (product - count) / (count * count * (count - 1.0));
  // With one sign only, the product and so the variance are 0 and z would have no meaning.
  if (!(variance > 0.0)) return std::nullopt;
  waves.expected_runs = 1.0 + product / count;
  // Ten residuals of each sign give a mean of 11 and a variance of 4.74, so 4 runs make z = -3.2,
  // past the limit of -3.
  waves.runs_z = (double(waves.runs) - waves.expected_runs) / std::sqrt(variance);
  waves.durbin_watson = steps / squares;
  // A step between two independent residuals has twice the variance of one, hence the 2.
  waves.point_to_point_noise_cm = std::sqrt(steps / (2.0 * (count - 1.0)));
  if (!std::isfinite(waves.runs_z) || !std::isfinite(waves.durbin_watson)) return std::nullopt;
  // Counts the points fitted exactly too, since they also constrain the coefficients.
  const bool free = double(n) - double(coefficients) >= kWaveFewestFreeResiduals;
  waves.waves = (waves.runs_z <= kWaveRunsZ || waves.durbin_watson < kWaveDurbinWatson) &&
                waves.largest_cm >= kWaveSmallestCm && free;
  return waves;
}

}  // namespace brevon::analysis
