// Do the residuals of a fit scatter like noise, or run in waves? Residuals
// that keep one sign over long stretches of distance are the polynomial
// missing the curve's shape, which no error bar of the fit shows.
//
// Two statistics of the residuals taken in order of distance:
// - the Durbin-Watson statistic d = sum (e_i - e_(i-1))^2 / sum e_i^2, near 2
//   for noise and near 0 for a smooth wave: d below 1 says the wave's
//   variance exceeds that of the point-to-point noise;
// - the Wald-Wolfowitz runs test: with n+ positive and n- negative residuals
//   in random order, the number of runs of one sign has mean
//   1 + 2 n+ n- / n and variance 2 n+ n- (2 n+ n- - n) / (n^2 (n - 1)); z is
//   the standardised count, well below 0 for a wave.
// The residuals run in waves when d < 1 or z <= -3 (chance gives so few runs
// once in about 700 fits), the largest residual reaches 0.01 cm-1 (smaller
// waves, as an exact curve leaves to a good fit, move nothing a user reads),
// and at least 10 residuals are left beyond the fit's coefficients (the
// residuals of a fit through nearly every point are smooth whatever the
// points). The runs test alone catches a wave that a few large residuals
// (a steep wall) hide from d; d alone a wave of a high degree, whose
// residuals change sign as often as the degree allows.
#pragma once

#include <optional>
#include <span>

namespace brevon::analysis {

inline constexpr double kWaveRunsZ = -3.0;
inline constexpr double kWaveDurbinWatson = 1.0;
inline constexpr double kWaveSmallestCm = 0.01;
// Fewer residuals leave the statistics no power.
inline constexpr int kWaveFewestPoints = 10;
inline constexpr int kWaveFewestFreeResiduals = 10;
// The case analysis also says the residuals of the deck's degree run in
// waves when their scatter sqrt(SS / (n - p)) is more than this many times
// the highest scanned degree's (with 10 residuals free there) and the
// largest reaches 0.01 cm-1: noise the higher degrees cannot remove, so
// what they remove is the curve's shape. This catches what the statistics
// cannot on points spaced unevenly, where a wave is sampled too sparsely to
// keep its sign from point to point.
inline constexpr double kWaveShapeOverScatter = 3.0;

struct ResidualWaves {
  int points = 0;       // residuals that are not 0
  int runs = 0;         // runs of one sign, in order of distance
  double expected_runs = 0.0;  // their mean for residuals in random order
  double runs_z = 0.0;  // (runs - mean) / standard deviation
  double durbin_watson = 0.0;
  double largest_cm = 0.0;  // the largest |residual|
  // sqrt(sum (e_i - e_(i-1))^2 / (2 (n - 1))): the residuals' scatter from
  // point to point, which a smooth wave barely enters.
  double point_to_point_noise_cm = 0.0;
  bool waves = false;
};

// distance_bohr and residual_hartree of the same points, in any order, of a
// fit with `coefficients` coefficients. Empty with fewer than
// kWaveFewestPoints residuals that are not 0, with only one sign among
// them, or with values that are not finite.
std::optional<ResidualWaves> residual_waves(std::span<const double> distance_bohr,
                                            std::span<const double> residual_hartree, int coefficients);

}  // namespace brevon::analysis
