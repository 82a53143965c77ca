// The vibronic bands between two electronic states, each a curve through its
// own points with the molecule's reduced mass: the J = 0 levels of both, the
// Franck-Condon factors q(v', v'') = |<v'|v''>|^2 of every bound pair, the
// r-centroids <v'| r |v''> / <v'|v''>, the band origins and, with an
// electronic transition dipole curve Me(r), the bands' Einstein A
// (Sigma-Sigma: A = (64 pi^4 / (3 h)) nu^3 |<v'| Me |v''>|^2).
//
// Every matrix is indexed [v'][v''], upper state first. Both curves' levels
// are solved on one lattice of points (the finer of their two Numerov steps),
// each on the part of it inside its own well, so that the overlaps are sums
// over common points.
//
// franck_condon is a pure function; it keeps no state and never throws.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brevon::analysis {

struct FranckCondonInput {
  std::vector<double> lower_distance_bohr, lower_energy_hartree;
  std::vector<double> upper_distance_bohr, upper_energy_hartree;
  double reduced_mass_u = 0.0;
  // The electronic term difference (cm-1); empty: the difference of the
  // two curves' minima.
  std::optional<double> te_cm;
  std::vector<double> dipole_distance_bohr, dipole_au;  // Me(r); empty: no band A
};

struct BandLevel {
  int v = 0;
  double energy_cm = 0.0;  // above its curve's minimum
  double inner_bohr = 0.0, outer_bohr = 0.0;  // its turning points
};

// A point of a curve, for drawing.
struct BandCurvePoint {
  double r_bohr = 0.0;
  double energy_cm = 0.0;  // above the lower curve's minimum
};

struct FranckCondon {
  std::vector<BandLevel> upper_levels, lower_levels;
  double te_cm = 0.0;
  std::vector<BandCurvePoint> upper_curve, lower_curve;  // from each curve's first point to its last
  std::vector<std::vector<double>> factors;                              // q(v', v'')
  std::vector<std::vector<std::optional<double>>> r_centroids_bohr;      // empty where <v'|v''> vanishes
  std::vector<std::vector<double>> band_origins_cm;                      // Te + E'(v') - E''(v'')
  std::optional<std::vector<std::vector<std::optional<double>>>> einstein_a_s;  // with Me(r); empty below 0 cm-1
  std::vector<std::string> warnings;
};

FranckCondon franck_condon(const FranckCondonInput& input);

}  // namespace brevon::analysis
