// Recommended values of the constants: a value with an uncertainty that
// covers both its standard error and the share of the model, the choice of
// degree, which no error bar of a single fit shows.
//
// The rule, for each constant:
// 1. Candidates: the scan's degrees where the constant and its standard error
//    exist and whose fit misses no point by more than 1 % of its omega_e (a
//    curve missed by that much says nothing of its curvature at the minimum).
// 2. The small-sample Akaike criterion of each candidate,
//    AICc = n ln(SS / n) + 2 p + 2 p (p + 1) / (n - p - 1), p = degree + 1,
//    weighs the fit (SS, the sum of squared residuals of n points) against
//    its coefficients. The value is the one of the degree with the lowest
//    AICc; the degrees that fit as well as the data allow are those within 2
//    of it (Burnham and Anderson's "substantial support").
// 3. When the residuals of that degree run in waves (residual_waves.h), no
//    degree reaches the noise of the points and the choice among them is
//    part of the uncertainty: the degrees also take every candidate between
//    the deck's degree and the chosen one. When the chosen degree is the
//    highest candidate, the scan cannot show how far the next degree would
//    move the value: the candidate below it is taken in, its last step
//    standing for the next.
// 4. uncertainty = sqrt(se^2 + spread^2), se the chosen degree's standard
//    error and spread the largest distance from its value to the value of
//    any of the degrees. On a converged deck the degrees agree within their
//    errors and the uncertainty stays near the standard error.
// 5. When the degree convergence check (degree_convergence.h) finds omega_e
//    or omega_e x_e unconverged, its uncertainty grows to cover the distance
//    from its value to the value of every degree the warning names (the
//    deck's and all higher ones) that is a candidate at or above the chosen
//    degree, and those degrees are among its degrees.
// Values are the scan's: the stable fit of each degree at its minimum.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/analysis_records.h"
#include "analysis/stable_fit.h"

namespace brevon::analysis {

inline constexpr double kAkaikeSupport = 2.0;
inline constexpr double kLargestMissOfOmegaE = 0.01;

struct RecommendedInput {
  std::span<const double> distance_bohr;
  std::span<const double> x;  // distance - expansion point, as the fits were made
  std::span<const double> energy_hartree;
  std::span<const std::optional<DegreeFit>> fits;  // index = degree
  const std::vector<DegreeScanRow>& rows;          // the scan of those fits
  int norder = 0;                                  // the deck's degree
};

// The recommended constants and the sentences they need (none when the
// chosen degree fits to the points' noise).
struct Recommendation {
  RecommendedConstants constants;
  std::vector<std::string> warnings;
};

Recommendation recommended_values(const RecommendedInput& input);

}  // namespace brevon::analysis
