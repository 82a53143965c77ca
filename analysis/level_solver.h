// Bound levels of the radial Schroedinger equation
//
//   -psi''(r) / (2 m) + V(r) psi(r) = E psi(r)      (atomic units: hartree, bohr, electron masses)
//
// on a uniform grid, by Numerov's method with Cooley's energy correction
// (J. W. Cooley, Math. Comp. 15, 363 (1961)).
//
// Grid: points r_i = first + i h, i = 0 .. n-1, with V given at each point.
// Written for z_i = (1 - h^2 g_i / 12) psi_i, g_i = 2 m (V_i - E), Numerov's
// three-term recurrence is the symmetric tridiagonal system
//
//   -z_(i-1) + a_i(E) z_i - z_(i+1) = 0,   a_i = 2 + h^2 g_i / (1 - h^2 g_i / 12),
//
// whose diagonal falls as E rises. So the number of negative pivots of its
// LDL^T factorisation at E counts the levels below E (a Sturm count): level v
// is bracketed by bisection on that count, which can neither skip nor repeat a
// level, and then refined by Cooley's correction (Newton's method on the
// mismatch of the outward and inward solutions at the outer turning point),
// kept inside the bracket. Its error is O(h^4); numerov_step picks h.
//
// Each end of the grid is a hard wall (psi = 0 at the end point) or a level
// continuation (the potential keeps its end value out to infinity, which
// Numerov's recurrence solves exactly: psi_(i+1) = lambda psi_i past the end).
// For a curve known only between the ends, the true curve lies between the
// two (a repulsive wall rises inward, a bound curve rises outward), and a
// level rises with the potential, so the two models bracket the true level.
//
// Precondition of every function: h^2 m (V_i - E) / 6 < 1 at every point for
// the energies searched (checked by numerov_step_is_valid).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace brevon::analysis {

enum class GridEnd {
  hard_wall,           // psi vanishes at the end point
  level_continuation,  // V stays at its end value beyond the end point
};

struct RadialProblem {
  double first_bohr = 0.0;                // r_0
  double step_bohr = 0.0;                 // h > 0
  std::vector<double> potential_hartree;  // V(r_i), at least 4 points
  double mass_me = 0.0;                   // reduced mass in electron masses, > 0
  GridEnd inner = GridEnd::hard_wall;
  GridEnd outer = GridEnd::hard_wall;
  // When true, a search with a guess first solves on the part of the grid
  // where a level up to one spacing above the guess has not decayed below
  // e^-25 of its size at its turning points (WKB): the levels there agree
  // with the whole grid's to far below 1e-12 hartree, for a fraction of the
  // work when the grid is much wider than the level (a whole scan's low
  // levels). Ends cut that way are hard walls; the others keep their kind.
  bool trim_to_level = false;
};

// The Numerov step that resolves the wavefunctions of kinetic energies up to
// T = kinetic_hartree in the well: h k_max = 0.035 with k_max = sqrt(2 m T),
// times (0.1 hartree / T)^(1/4) when T is larger. The levels' error, about
// E (h k)^4 / 30, then stays below about 3e-5 cm-1, and halving the step
// moves them by less than 1e-4 cm-1.
double numerov_step(double mass_me, double kinetic_hartree);

// True when the recurrence is defined down to energy_low at every point.
bool numerov_step_is_valid(const RadialProblem& problem, double energy_low);

// The number of levels of the discrete problem below energy.
int levels_below(const RadialProblem& problem, double energy);

// Level v (0 = the ground level) when it lies between energy_low and
// energy_high (hartree), else empty. Converged until Cooley's correction is
// below 1e-12 hartree relative to the larger of 1 hartree and |E| (the error
// left is then about its square over the level spacing), or to the
// bracket's rounding. A guess
// near the level (the same level of a neighbouring model, or one
// extrapolated from the levels below) is tried first: Cooley's corrections
// from it, confirmed by the count, take a few passes over the grid where
// bisecting the bracket takes many; when they fail, the bracket is searched.
std::optional<double> level_energy(const RadialProblem& problem, int v, double energy_low, double energy_high,
                                   std::optional<double> guess = std::nullopt);

// The part of the grid where levels up to energy have not decayed below
// e^-decay of their size at the turning points, with the offset of its
// first point in the whole grid; empty where nothing is cut.
struct TrimmedProblem {
  RadialProblem problem;
  std::size_t offset = 0;
};
std::optional<TrimmedProblem> trimmed_to(const RadialProblem& problem, double energy, double decay = 25.0);

// The wavefunction of a converged level at the grid points, normalised so
// that sum psi_i^2 h = 1 over the grid and, at a level continuation, its
// exponential tail beyond the end. Its sign makes psi positive near the
// outer turning point.
std::vector<double> level_wavefunction(const RadialProblem& problem, double energy);

// The centrifugal constants of a level, in hartree, by Hutson's method
// (J. M. Hutson, J. Phys. B 14, 851 (1981)): Rayleigh-Schroedinger
// perturbation theory in x = J(J+1) for the centrifugal term x B(r),
// B(r) = 1 / (2 m r^2), from the J = 0 wavefunction alone. Each order solves
// one inhomogeneous radial equation of the grid's own Numerov rows, so that
// the coefficients are the Taylor coefficients of the grid's rotating level:
//
//   E(x) = Ev + E_1 x + E_2 x^2 + ...,  E_1 = Bv = <v| B |v>, E_2 = -Dv,
//   E_3 = Hv, E_4 = Lv, E_5 = Mv.
//
// orders >= 1 coefficients. bv_sensitivity (empty for orders 1) is dBv / dV_i
// at each grid point (Bv's first-order move with the curve, 2 h psi0 psi1, psi1 the
// first-order function orthogonal to psi0): a move dV_i of the curve moves
// Bv by sum dBv/dV_i dV_i. Needs hard walls at both ends and first_bohr > 0.
struct CentrifugalConstants {
  std::vector<double> hartree;         // E_1 .. E_orders
  std::vector<double> bv_sensitivity;  // at the grid points
  std::size_t sensitive_from = 0, sensitive_to = 0;  // bv_sensitivity is 0 outside [from, to)
};
CentrifugalConstants centrifugal_constants(const RadialProblem& problem, double energy,
                                           const std::vector<double>& wavefunction, int orders);
// Doubles that grow as needed and are never cleared: each solve writes
// every value it reads first, so a level's storage costs no zeroing.
class Scratch {
 public:
  double* hold(std::size_t n);  // at least n values, their contents unspecified
  double* data() { return values_.get(); }
  const double* data() const { return values_.get(); }

 private:
  std::unique_ptr<double[]> values_;
  std::size_t size_ = 0;
};

// The same with its storage kept for the next level (a whole scan's many).
struct CentrifugalWorkspace {
  Scratch b, s, z, rhs, coupling, inverse_pivot, twelve_w, twelve_w_z0, q_b_less_bv;
};
CentrifugalConstants centrifugal_constants(const RadialProblem& problem, double energy,
                                           const std::vector<double>& wavefunction, int orders,
                                           CentrifugalWorkspace& work);

// Storage of the solves, kept from one call to the next so that a curve's
// many levels do not allocate and clear it afresh; what it holds between
// calls is of no use to the caller.
struct SolverWorkspace {
  struct Rows {  // the recurrence at one energy
    Scratch diagonal, weight;
    std::size_t n = 0, first = 0, last = 0;
    double inner_ratio = 0.0, outer_ratio = 0.0, inner_diagonal = 0.0, outer_diagonal = 0.0;
  } recurrence;
  Scratch z, psi;
  CentrifugalWorkspace centrifugal;
};
// level_energy with its storage kept in work.
std::optional<double> level_energy(const RadialProblem& problem, int v, double energy_low, double energy_high,
                                   std::optional<double> guess, SolverWorkspace& work);

// A level's wavefunction (level_wavefunction, into wavefunction) and its
// centrifugal constants (centrifugal_constants) from one recurrence at its
// energy: the same values as the two calls, for half the passes.
CentrifugalConstants level_series(const RadialProblem& problem, double energy, int orders, SolverWorkspace& work,
                                  std::vector<double>& wavefunction);

// Bv = <v| 1 / (2 m r^2) |v> of a normalised wavefunction (level_wavefunction),
// with the tail past a level continuation counted at the end point's B.
double mean_centrifugal(const RadialProblem& problem, double energy, const std::vector<double>& wavefunction);

// mean_centrifugal(problem, energy, level_wavefunction(problem, energy)),
// the same value without the whole grid's wavefunction.
double level_mean_centrifugal(const RadialProblem& problem, double energy, SolverWorkspace& work);

}  // namespace brevon::analysis
