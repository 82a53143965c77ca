/*
 * Works in two steps: dunham_a scales the fitted coefficients into the ratios a_n, and
 * dunham_series evaluates the closed formulas from them. An absent a_n travels between the two as
 * an empty optional, and each block of formulas runs only when every a_n it reads is present.
 */
#include "analysis/dunham.h"

#include <cstddef>

namespace brevon::analysis {

std::vector<std::optional<double>> dunham_a(const std::vector<double>& c, double re_bohr, int max_n) {
  std::vector<std::optional<double>> a(std::size_t(max_n) + 1);
  double re_power = 1.0;
  for (int n = 1; n <= max_n; ++n) {
    // Multiplied up before the bounds test, so it holds re^n at every n: re = 2, c2 = 0.5 and c4 =
    // 0.625 give a2 = 4 * 0.625 / 0.5 = 5.
    re_power *= re_bohr;
    const std::size_t index = std::size_t(n) + 2;
    // The index is at least 3, so this test covers the read of c[2] too.
    if (index < c.size()) a[std::size_t(n)] = re_power * c[index] / c[2];
  }
  return a;
}

DunhamSeries dunham_series(double be, double we, const std::vector<std::optional<double>>& a) {
  // An index past the end counts as absent, so a shorter vector is accepted.
  auto get = [&](std::size_t n) { return n < a.size() ? a[n] : std::nullopt; };
  const auto a1 = get(1), a2 = get(2), a3 = get(3), a4 = get(4);
  DunhamSeries y;
  y.y02 = -4.0 * be * be * be / (we * we);
  if (a1) y.y11 = 6.0 * be * be * (1.0 + *a1) / we;
  if (a1 && a2) {
    const double p = *a1, q = *a2;
    y.y00 = (be / 8.0) * (3.0 * q - 7.0 * p * p / 4.0);
    y.y20 = (3.0 * be / 2.0) * (q - 5.0 * p * p / 4.0);
    y.y12 = -(6.0 * be * be * be * be / (we * we * we)) * (19.0 + 18.0 * p + 9.0 * p * p - 8.0 * q);
  }
  if (a1 && a2 && a3) {
    const double p = *a1, q = *a2, s = *a3;
    y.y01 = be * (1.0 + (be * be / (2.0 * we * we)) *
                            (15.0 + 14.0 * p - 9.0 * q + 15.0 * s - 23.0 * p * q + 21.0 * (p * p + p * p * p) / 2.0));
    y.y21 = (6.0 * be * be * be / (we * we)) *
            (5.0 + 10.0 * p - 3.0 * q + 5.0 * s - 13.0 * p * q + 15.0 * (p * p + p * p * p) / 2.0);
  }
  if (a1 && a2 && a3 && a4) {
    const double p = *a1, q = *a2, s = *a3, u = *a4;
    // Without a4 the whole of Y10 stays empty; the bare we is not given in its place.
    y.y10 = we * (1.0 + (be * be / (4.0 * we * we)) *
                            (25.0 * u - 95.0 * p * s / 2.0 - 67.0 * q * q / 4.0 + 459.0 * p * p * q / 8.0 -
                             1155.0 * p * p * p * p / 64.0));
    y.y30 = (be * be / (2.0 * we)) *
            (10.0 * u - 35.0 * p * s - 17.0 * q * q / 2.0 + 225.0 * p * p * q / 4.0 - 705.0 * p * p * p * p / 32.0);
  }
  return y;
}

}  // namespace brevon::analysis
