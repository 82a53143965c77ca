// Quasibound levels: for J = 1 .. jmax, the levels of the effective curve
// V(r) + J(J + 1) / (2 mu r^2) above the asymptote and below the top of its
// centrifugal barrier, which tunnel out through it.
//
// The method. At a real energy E the solution regular at the inner wall is
// integrated outward by Numerov's method (its step doubled past the well
// wherever the phase or growth a step stays below the well's deepest
// point's) past the barrier to r_m, where the
// kinetic energy is at least half of E above the asymptote; there its
// asymptotic amplitude follows from the WKB invariant
// W = k psi^2 + psi'^2 / k (k the local wavenumber; W = k A^2 for
// psi = A sin(k r + delta) far out), averaged over a wavelength. With
// N = integral of psi^2 inside the barrier's top, an isolated (Breit-Wigner)
// resonance gives, for the solution of unit amplitude far out,
// N = (k Gamma / (4 mu)) / ((E - E_r)^2 + Gamma^2 / 4) (its probability
// inside is the Lorentzian of the resonance; equivalently d delta / dE,
// Wigner's time delay), so q(E) = W / N = (4 mu / Gamma)((E - E_r)^2 +
// Gamma^2 / 4) is a parabola in E: three values about a guess (the level of
// the grid held level at the barrier's top beyond it, by Cooley's
// corrections on the same steps from the level of the J before carried by
// its <1 / (2 mu r^2)>) give E_r and Gamma, refined twice about E_r. The
// walks of one J share the well: the solution's phase and norms at a point
// past it, walked at a few energies across the J's, give them at the others
// by interpolation in E. No cancellation limits the width: the values are taken a
// thousandth of a level spacing from E_r, so widths down to 1e-12 cm-1 and
// below come out as well as wide ones. A level is a resonance, and listed,
// while E_r lies between the asymptote and the barrier's top, Gamma is below
// half its distance to the level below, and the parabola's least value
// agrees with mu Gamma to 30 % (checked for Gamma above 1e-8 of the
// spacing): past that the background of the barrier's top bends q and the
// level is no longer a resonance.
//
// Atomic units (hartree, bohr, electron masses). Pure: a curve in, levels out.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "analysis/potential_curve.h"

namespace brevon::analysis {

struct QuasiboundSearch {
  double minimum_height = 0.0;    // the curve's height at its minimum
  double asymptote_height = 0.0;  // its height far out
  double mass_me = 0.0;
  int jmax = 0;
  double from_bohr = 0.0;         // where the levels have died out on the inner wall
  double step_bohr = 0.0;         // Numerov's step, fine enough for energies up to the barriers' tops
  // When not empty, the (v, J) pairs whose resonances are wanted, all others
  // skipped (the levels of a J walked still seed the next J walked, and a J
  // with none wanted is passed over); J stops at the last wanted one.
  std::set<std::pair<int, int>> only;
};

struct Quasibound {
  int v = 0, j = 0;
  double energy_hartree = 0.0;   // above the minimum
  double width_hartree = 0.0;    // Gamma
  double barrier_hartree = 0.0;  // the barrier's top above the minimum
};

// The quasibound levels of the curve, by J then v. The curve must hold from
// from_bohr out to well past the barriers (its holds_to_bohr bounds r_m).
std::vector<Quasibound> quasibound_levels(const PotentialCurve& curve, const QuasiboundSearch& search);

}  // namespace brevon::analysis
