// Dunham's constants Y(l,j) from the potential about its minimum
// (J. L. Dunham, Phys. Rev. 41, 721 (1932)):
// V = a0 xi^2 (1 + a1 xi + a2 xi^2 + ...), xi = (r - re) / re, a0 = we^2 / (4 Be),
// a_n = re^n c(n+2) / c(2) for V = sum c(k) (r - re)^k.
// Every Y is in the units of Be and we (cm-1). A term whose formula needs an
// a_n beyond the fitted degree is empty, never computed with a_n = 0:
// Y11 needs degree 3; Y00, Y20 and Y12 degree 4; Y01 and Y21 degree 5; Y30
// and the correction term of Y10 degree 6; Y02 needs none.
#pragma once

#include <optional>
#include <vector>

namespace brevon::analysis {

struct DunhamSeries {
  std::optional<double> y00, y10, y20, y30, y01, y11, y21, y02, y12;
};

// a[n] for n = 1.. (a[0] unused): the empty optional where the degree lacks it.
DunhamSeries dunham_series(double be_cm, double omega_e_cm, const std::vector<std::optional<double>>& a);

// a_1 .. a_max from the coefficients about the minimum (index 0 unused);
// a_n is empty when the coefficient vector has no c(n+2).
std::vector<std::optional<double>> dunham_a(const std::vector<double>& c, double re_bohr, int max_n);

}  // namespace brevon::analysis
