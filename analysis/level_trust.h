// Does the fitted polynomial follow the points where a level lives? A level
// of the polynomial is the level of the points' curve only where the
// polynomial is that curve: the window holding the wavefunction (the edge
// error of levels.h) is not enough when the fit misses the points there.
//
// The error budget of level v adds three parts:
// - edge_error_cm, the bound on the move with the curve beyond the window;
// - fit_miss_cm, how far the fit misses the points where the level lives:
//   the largest |E_i - P(r_i)| w_i, with w_i = 1 between the turning points
//   and beyond them the WKB fall-off of the level's density from the turning
//   point, exp(-2 integral of sqrt(2 mu (V - E)) dr), down to 1e-6 (a change
//   dV of the curve moves a level by <v|dV|v>: a miss counts as far as the
//   wavefunction reaches, in proportion to how much of it is there);
// - degree_move_cm, the largest |E_k(v) - E_N(v)| over the higher degrees k
//   of the scan (N < k <= min(Npts - 2, 13)), each the least-squares fit of
//   the same points with its levels on the same window; not counted when the
//   scan has no higher degree, and not computed (empty, the budget then the
//   other two parts) when no level's edge error and miss leave room for it.
// Bv's error (bv_error_cm) from the same three: the two models' difference
// of Bv, the miss times sum |dBv/dV_i| (the most a move of the curve by the
// miss where the level lives can move Bv), and Bv's largest move over the
// higher degrees; empty where the budget is.
// The level is trusted when Bv's error is at most 1e-5 of Bv, the window
// holds it (edge error below 0.01 cm-1,
// as levels.h has it) and the budget is below 0.01 cm-1 or 1e-5 of the
// level's energy above the minimum, whichever is larger: published curves
// give their energies to about six significant digits, whose rounding alone
// leaves misses of a few 1e-6 of the energy, and no fit can follow the
// points closer than they are given. It has no budget, and is not trusted,
// when no point lies where it lives or a higher degree has no level v. The
// zero-point energy and B0 follow v = 0, the fundamental v = 0 and 1.
#pragma once

#include <optional>
#include <span>

#include "analysis/levels.h"
#include "analysis/stable_fit.h"

namespace brevon::analysis {

inline constexpr double kTrustedErrorBudgetCm = kTrustedEdgeErrorCm;
inline constexpr double kTrustedErrorBudgetOfEnergy = 1e-5;

// The largest error budget a level of that energy (cm-1 above the minimum)
// may have and be trusted.
double trusted_error_budget_cm(double energy_cm);
// Where the density has fallen below this, a miss no longer counts.
inline constexpr double kNegligibleDensity = 1e-6;

struct LevelTrustInput {
  std::span<const double> distance_bohr;
  std::span<const double> energy_hartree;
  const LevelsInput& levels;  // as the levels were computed: the deck's degree
  int norder = 0;
  std::span<const std::optional<DegreeFit>> fits;  // the scan's fits, index = degree
};

// The levels with their budgets, trust, zero-point energy, fundamental and
// B0 decided again, and a sentence for each trust the fit took away.
VibrationalLevels judge_level_trust(VibrationalLevels levels, const LevelTrustInput& input);

}  // namespace brevon::analysis
