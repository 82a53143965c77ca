// The rovibrational line list of one electronic state (1Sigma): every pair
// of bound levels v'J' -> v''J'' with Delta J = +-1 up to vmax and jmax
// (pure rotation, fundamental, overtones and hot bands alike), each with its
// wavenumber, transition dipole, Einstein A and line intensity at a
// temperature; the partition function; the radiative lifetime of each level.
//
// line_list is a pure function: points in, lines out. It keeps no state,
// reads and writes nothing and never throws; what it cannot give is empty,
// with a warning sentence.
//
// Levels. The curve through the energy points (points_curve.h) and its well
// as the levels of the curve through the points have them (levels.h), solved
// for each J on the well's hard-wall grid with the centrifugal term
// J(J+1) / (2 mu r^2) by Numerov's method (level_solver.h); a level is bound
// below the top of the well. The lines' levels share one grid (the part of
// the well where levels up to the highest one asked for live), so that
// <v'J'| mu |v''J''> = sum_i psi'_i mu(r_i) psi''_i h of the two rotating
// wavefunctions carries the Herman-Wallis effects. Wavefunctions are positive
// near their outer turning points, which fixes the transition dipole's sign.
//
// Conventions (CGS, wavenumbers in cm-1, dipoles in debye):
//   A = (64 pi^4 / (3 h)) nu^3 |M|^2 S_J / (2J' + 1), with the Hoenl-London
//   factor S_J = J' for an R line (J' = J'' + 1) and J' + 1 for a P line
//   (J' = J'' - 1), so that the two A of an upper level sum to the
//   rotationless band's (64 pi^4 / (3 h)) nu^3 |M|^2;
//   S(T) = I_a g' A exp(-c2 E'' / T) (1 - exp(-c2 nu / T)) / (8 pi c nu^2 Q(T))
//   in cm/molecule, g = g_ns (2J + 1) with the nuclear-spin weight g_ns
//   (ExoMol's convention: in g and in Q alike), energies E from v = 0, J = 0;
//   Q(T) = sum g exp(-c2 E / T) over every bound level and J, up to where
//   the Boltzmann factor at the highest temperature asked for falls below
//   e^-40 (what is left adds less than 1e-10 of Q);
//   lifetime = 1 / sum of A over every lower level of the list and of
//   J = jmax + 1 and v = vmax + 1 (pure rotational decays included).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/level_solver.h"
#include "spectro/physical_constants.h"

namespace brevon::analysis {

// 64 pi^4 / (3 h) with h in erg s and 1 debye = 1e-18 esu cm: A [s-1] =
// this (3.1361887e-7) x nu^3 [cm-1] x |M [debye]|^2 x S_J / (2J' + 1).
inline constexpr double kEinsteinACoefficient = 64.0 * physical::kPi * physical::kPi * physical::kPi * physical::kPi /
                                                (3.0 * physical::kCodataPlanckErgSecond) * 1e-36;
inline constexpr int kDefaultVmax = 10;
inline constexpr double kDefaultTemperatureKelvin = 296.0;

// The nuclear-spin weight of a state of even and of odd J.
struct SpinWeights {
  int even_j = 1, odd_j = 1;
  int of(int j) const { return j % 2 == 0 ? even_j : odd_j; }
};

// Twice the ground-state spin of a nuclide: 0 for even-even nuclei, a table
// of the others common in diatomics; empty when not known.
std::optional<int> twice_nuclear_spin(int atomic_number, int mass_number);

// Heteronuclear: (2 I1 + 1)(2 I2 + 1) for every J. The same nuclide twice
// (a homonuclear 1Sigma_g+ molecule): bosons (integer I) weigh even J
// (I + 1)(2I + 1) and odd J I (2I + 1); fermions the other way round
// (H2: even J 1, odd J 3).
SpinWeights spin_weights(int twice_spin_a, int twice_spin_b, bool same_nuclide);

struct LineListInput {
  std::vector<double> distance_bohr, energy_hartree;   // the energy points
  std::vector<double> dipole_distance_bohr, dipole_au; // the dipole's points; empty: no lines
  double reduced_mass_u = 0.0;
  int vmax = kDefaultVmax;   // the levels of the lines: v <= vmax
  int jmax = 30;             // and J <= jmax
  double temperature_k = kDefaultTemperatureKelvin;
  double abundance = 1.0;    // the isotopologue's, I_a
  SpinWeights spins;
  bool dipole_allowed = true;  // false for a homonuclear molecule: no dipole spectrum
  // Q(T) is summed far enough for every temperature up to this (and the
  // temperature above); a partition function table needs its highest.
  double partition_temperature_max_k = 0.0;
};

struct LineState {
  int v = 0, j = 0;
  double energy_cm = 0.0;  // above v = 0, J = 0
  int degeneracy = 1;      // g_ns (2J + 1)
};

struct SpectralLine {
  int upper = 0, lower = 0;  // indices into states
  int v_upper = 0, j_upper = 0, v_lower = 0, j_lower = 0;
  double wavenumber_cm = 0.0;
  double transition_dipole_debye = 0.0;  // <upper| mu |lower>, signed
  double einstein_a_s = 0.0;
  double intensity_cm_per_molecule = 0.0;
  double lower_energy_cm = 0.0;
};

struct LevelLifetime {
  int v = 0, j = 0;
  std::optional<double> lifetime_s;  // empty where no level lies below (v = 0, J = 0)
};

struct LineList {
  double temperature_k = 0.0, abundance = 1.0;
  std::optional<double> partition_function;  // Q(temperature_k)
  std::vector<LineState> states;             // v <= vmax, J <= jmax, by J then v
  std::vector<SpectralLine> lines;           // by wavenumber
  std::vector<LevelLifetime> lifetimes;      // as states
  // Every bound level Q sums over (energy above v = 0, J = 0; g).
  std::vector<std::pair<double, int>> partition_levels;
  std::optional<double> dipole_interpolation_error_debye;  // largest |mu_9 - mu_7| where the levels live
  std::vector<std::string> warnings;
};

LineList line_list(const LineListInput& input);

// Q(T) over the partition levels.
double partition_function(const std::vector<std::pair<double, int>>& levels, double temperature_k);

// The rotating levels of a well: for J = 0 .. jmax the levels v = 0 ..
// vmax of V(r) + J(J+1) / (2 m r^2) on the grid below top (hartree above
// the minimum), a J's ladder ending at the first level not bound and the J's
// at the first J with none. j0 and bv: the J = 0 levels and rotational
// constants (hartree) that start each ladder's guesses.
struct RotatingState {
  int v = 0, j = 0;
  double energy_hartree = 0.0;
  std::vector<double> psi;  // on the grid, when asked for
};
std::vector<RotatingState> rotating_states(const RadialProblem& grid, const std::vector<double>& j0,
                                           const std::vector<double>& bv, double top, int vmax, int jmax,
                                           bool wavefunctions);

// A curve's well solved at J = 0 from its points: the curve through them
// (stencil 7), its hard-wall grid, levels and rotational constants, all in
// hartree above the minimum; the top is the lower end-point energy. Empty,
// with the sentences saying why, when the curve has no level.
struct SolvedWell {
  RadialProblem wall;
  std::vector<double> j0, bv;
  double top = 0.0;
  double minimum_hartree = 0.0;  // the curve's minimum, absolute
  double minimum_bohr = 0.0;
};
std::optional<SolvedWell> solve_well(const std::vector<double>& distance_bohr, const std::vector<double>& energy_hartree,
                                     double reduced_mass_u, const char* name, std::vector<std::string>& warnings);

}  // namespace brevon::analysis
