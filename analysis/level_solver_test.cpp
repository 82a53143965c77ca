#include "analysis/level_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace brevon::analysis {
namespace {

// 1 cm-1 in hartree (hc / E_h), for tolerances only.
constexpr double kWavenumber = 1.0 / 219474.63;

struct Morse {
  const char* name;
  double depth_hartree, range_per_bohr, re_bohr, mass_me;
  double operator()(double r) const {
    const double e = std::exp(-range_per_bohr * (r - re_bohr));
    return depth_hartree * (1.0 - e) * (1.0 - e);
  }
  // E(v) = we (v + 1/2) - wexe (v + 1/2)^2 above the minimum, with
  // we = a sqrt(2 De / m) and wexe = a^2 / (2 m) in atomic units.
  double level(int v) const {
    const double we = range_per_bohr * std::sqrt(2.0 * depth_hartree / mass_me);
    const double wexe = range_per_bohr * range_per_bohr / (2.0 * mass_me);
    const double x = v + 0.5;
    return we * x - wexe * x * x;
  }
};

// The potential on the grid [from, to] with the step for kinetic energies
// up to top_hartree above the bottom, divided by refinement.
RadialProblem sampled(const std::function<double(double)>& potential, double from, double to,
                      double mass_me, double top_hartree, double refinement = 1.0) {
  RadialProblem problem;
  problem.mass_me = mass_me;
  const double step = numerov_step(mass_me, top_hartree) / refinement;
  const auto intervals = static_cast<std::size_t>(std::ceil((to - from) / step));
  problem.first_bohr = from;
  problem.step_bohr = (to - from) / static_cast<double>(intervals);
  for (std::size_t i = 0; i <= intervals; ++i) {
    problem.potential_hartree.push_back(potential(from + static_cast<double>(i) * problem.step_bohr));
  }
  return problem;
}

// From where the inner wall stands at 10 De to where the curve is flat, with
// the step for levels up to 0.8 De.
RadialProblem wide_morse_problem(const Morse& morse, double refinement = 1.0) {
  const double inner = morse.re_bohr - std::log(1.0 + std::sqrt(10.0)) / morse.range_per_bohr;
  const double outer = morse.re_bohr + 8.0 / morse.range_per_bohr;
  return sampled(morse, inner, outer, morse.mass_me, 0.8 * morse.depth_hartree, refinement);
}

// A light H2-like curve (1H1H, reduced mass 0.50391 u) and a CO-like one
// (12C16O, 6.8562 u): 10 and 45 levels below 0.8 De.
const Morse kMorseCurves[] = {
    {"H2-like", 0.1745, 1.03, 1.40, 918.5818},
    {"CO-like", 0.4036, 1.2302, 2.132, 12498.0},
};

TEST(LevelSolver, MorseLevelsBelowFourFifthsOfTheDepthMatchTheClosedForm) {
  for (const Morse& morse : kMorseCurves) {
    const double top = 0.8 * morse.depth_hartree;
    const RadialProblem problem = wide_morse_problem(morse);
    int checked = 0;
    double below = 0.0;
    for (int v = 0; morse.level(v) < top; ++v, ++checked) {
      const auto energy = level_energy(problem, v, below, top);
      ASSERT_TRUE(energy.has_value()) << morse.name << " v = " << v;
      EXPECT_NEAR(*energy, morse.level(v), 1e-4 * kWavenumber) << morse.name << " v = " << v;
      below = *energy;
    }
    EXPECT_GE(checked, 10) << morse.name;
    EXPECT_EQ(levels_below(problem, top), checked) << morse.name;
  }
}

TEST(LevelSolver, HarmonicLevelsAreHalfIntegersOfTheQuantum) {
  const double mass = 918.5818, omega = 4400.0 * kWavenumber, re = 1.4;
  const double k = mass * omega * omega;
  const auto harmonic = [&](double r) { return 0.5 * k * (r - re) * (r - re); };
  const double top = 12.0 * omega, length = std::sqrt(1.0 / (mass * omega));
  const RadialProblem problem = sampled(harmonic, re - 9.0 * length, re + 9.0 * length, mass, top);
  for (int v = 0; v < 10; ++v) {
    const auto energy = level_energy(problem, v, 0.0, top);
    ASSERT_TRUE(energy.has_value());
    EXPECT_NEAR(*energy, (v + 0.5) * omega, 1e-4 * kWavenumber) << "v = " << v;
  }
}

TEST(LevelSolver, HalvingTheStepMovesNoLevelByMoreThanATenThousandthOfAWavenumber) {
  for (const Morse& morse : kMorseCurves) {
    const double top = 0.8 * morse.depth_hartree;
    const RadialProblem coarse = wide_morse_problem(morse);
    const RadialProblem fine = wide_morse_problem(morse, 2.0);
    double below = 0.0;
    for (int v = 0; morse.level(v) < top; ++v) {
      const double coarse_energy = *level_energy(coarse, v, below, top);
      EXPECT_NEAR(coarse_energy, *level_energy(fine, v, below, top), 1e-4 * kWavenumber)
          << morse.name << " v = " << v;
      below = coarse_energy - 1e-6;
    }
  }
}

// Hutson's constants against the rotating levels themselves: E(lambda) of
// V + lambda / (2 m r^2) on the same grid is Ev + E_1 lambda + E_2 lambda^2
// + ..., so the series of eight orders must meet levels solved directly at
// lambda well inside its convergence to the solver's rounding (plus the
// size of the last term), and Dv lie near Kratzer's 4 Be^3 / we^2.
TEST(LevelSolver, HutsonsSeriesIsTheTaylorSeriesOfTheRotatingLevels) {
  for (const Morse& morse : kMorseCurves) {
    const double top = 0.8 * morse.depth_hartree;
    const RadialProblem problem = wide_morse_problem(morse);
    const double be = 1.0 / (2.0 * morse.mass_me * morse.re_bohr * morse.re_bohr);
    const double we = morse.range_per_bohr * std::sqrt(2.0 * morse.depth_hartree / morse.mass_me);
    const auto rotating = [&](double l) {
      RadialProblem turned = problem;
      for (std::size_t i = 0; i < turned.potential_hartree.size(); ++i) {
        const double r = turned.first_bohr + static_cast<double>(i) * turned.step_bohr;
        turned.potential_hartree[i] += l / (2.0 * morse.mass_me * r * r);
      }
      return turned;
    };
    for (int v : {0, 3, 7}) {
      const double energy = *level_energy(problem, v, 0.0, top);
      const CentrifugalConstants hutson = centrifugal_constants(problem, energy, level_wavefunction(problem, energy), 8);
      ASSERT_EQ(hutson.hartree.size(), 8u);
      for (double fraction : {0.002, 0.02, 0.1}) {
        const double lambda = fraction * we / be;
        const double direct = *level_energy(rotating(lambda), v, 0.0, 1.5 * top, energy + be * lambda);
        double series = energy, last = 0.0, power = 1.0;
        for (double coefficient : hutson.hartree) {
          power *= lambda;
          last = coefficient * power;
          series += last;
        }
        EXPECT_NEAR(series, direct, 2e-12 + 2.0 * std::abs(last)) << morse.name << " v = " << v << " lambda " << lambda;
        EXPECT_LT(std::abs(last), 1e-9 * be * lambda) << morse.name << " v = " << v;
      }
      const double dv = -hutson.hartree[1];
      EXPECT_NEAR(dv / (4.0 * be * be * be / (we * we)), 1.0, 0.2) << morse.name << " v = " << v;
      // Bv's move with the curve: a constant shift moves it by nothing; a
      // bump on the outer side by what the level solved on it gives.
      double shift = 0.0, predicted = 0.0;
      RadialProblem bumped = problem;
      for (std::size_t i = 0; i < problem.potential_hartree.size(); ++i) {
        const double r = problem.first_bohr + static_cast<double>(i) * problem.step_bohr;
        const double x = (r - morse.re_bohr - 0.5 / morse.range_per_bohr) * morse.range_per_bohr * 4.0;
        const double bump = 1e-6 * morse.depth_hartree * std::exp(-x * x);
        bumped.potential_hartree[i] += bump;
        shift += hutson.bv_sensitivity[i];
        predicted += hutson.bv_sensitivity[i] * bump;
      }
      EXPECT_LT(std::abs(shift), 1e-9 * hutson.hartree[0]) << morse.name << " v = " << v;
      const double moved = *level_energy(bumped, v, 0.0, top, energy);
      const double bv_moved = mean_centrifugal(bumped, moved, level_wavefunction(bumped, moved));
      EXPECT_NEAR(bv_moved - hutson.hartree[0], predicted, 1e-3 * std::abs(predicted)) << morse.name << " v = " << v;
    }
  }
}

// Hutson's chain written plainly, one point and one order at a time with
// every product formed where it is used: the solver's chain, which forms
// what the orders share once and unrolls its sums, must give the same bits.
CentrifugalConstants plain_centrifugal_chain(const RadialProblem& p, double energy, const std::vector<double>& psi,
                                             std::size_t orders) {
  const std::size_t n = psi.size();
  const double h = p.step_bohr, m = p.mass_me, h2 = h * h;
  std::vector<double> b(n), w(n), a(n);
  double bv = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double r = p.first_bohr + static_cast<double>(i) * h;
    b[i] = 1.0 / (2.0 * m * r * r);
    bv += psi[i] * psi[i] * b[i] * h;
    const double g = 2.0 * m * (p.potential_hartree[i] - energy);
    w[i] = 1.0 / (1.0 - h2 * g / 12.0);
    a[i] = 2.0 + h2 * g * w[i];
  }
  CentrifugalConstants out;
  out.hartree.assign(orders, 0.0);
  out.hartree[0] = bv;
  if (orders == 1) return out;
  const std::size_t lo = 1, hi = n - 2;
  std::size_t pin = lo;
  for (std::size_t i = lo; i <= hi; ++i) {
    if (std::abs(psi[i]) > std::abs(psi[pin])) pin = i;
  }
  const double q = m * h * h / 6.0;
  std::vector<std::vector<double>> s(orders + 1, std::vector<double>(n, 0.0)), z = s;
  double denominator = 0.0;
  for (std::size_t i = lo; i <= hi; ++i) {
    z[0][i] = psi[i] / w[i];
    s[0][i] = 1.0;
    denominator += psi[i] * psi[i];
  }
  denominator *= 12.0 * q;
  std::vector<double> inverse(n, 0.0), coupling(n, 0.0), rhs(n, 0.0);
  for (std::size_t i = lo; i <= hi; ++i) {
    if (i == pin) continue;
    const double pivot = a[i] - (i == lo || i == pin + 1 ? 0.0 : inverse[i - 1]);
    inverse[i] = 1.0 / (pivot == 0.0 ? 1e-300 : pivot);
  }
  std::vector<double>& e = out.hartree;
  for (std::size_t k = 1; k <= orders; ++k) {
    double numerator = 0.0;
    for (std::size_t i = lo; i <= hi; ++i) {
      double known = k == 1 ? q * b[i] : q * (b[i] - e[0]) * s[k - 1][i];
      for (std::size_t j = 2; j < k; ++j) known -= q * e[j - 1] * s[k - j][i];
      known *= w[i];
      s[k][i] = known;
      double sum = known * z[0][i];
      for (std::size_t j = 1; j < k; ++j) sum += s[j][i] * z[k - j][i];
      coupling[i] = sum;
      numerator += 12.0 * w[i] * z[0][i] * sum;
    }
    e[k - 1] = k == 1 ? bv : numerator / denominator;
    for (std::size_t i = lo; i <= hi; ++i) s[k][i] -= q * e[k - 1] * w[i];
    if (k == orders) break;
    for (std::size_t i = lo; i <= hi; ++i) {
      if (i == pin) continue;
      const double sum = coupling[i] - q * e[k - 1] * w[i] * z[0][i];
      const double before = i == lo || i == pin + 1 ? 0.0 : rhs[i - 1];
      rhs[i] = (before - 12.0 * w[i] * sum) * inverse[i];
    }
    for (std::size_t i = hi + 1; i-- > lo;) {
      if (i == pin) continue;
      const double after = i == hi || i + 1 == pin ? 0.0 : z[k][i + 1];
      z[k][i] = rhs[i] + after * inverse[i];
    }
    z[k][pin] = 0.0;
  }
  std::vector<double> psi1(n, 0.0);
  double overlap = 0.0;
  for (std::size_t i = lo; i <= hi; ++i) {
    psi1[i] = w[i] * (z[1][i] + s[1][i] * z[0][i]);
    overlap += psi[i] * psi1[i] * h;
  }
  out.bv_sensitivity.assign(n, 0.0);
  for (std::size_t i = lo; i <= hi; ++i) out.bv_sensitivity[i] = 2.0 * h * psi[i] * (psi1[i] - overlap * psi[i]);
  return out;
}

// The chain's shortcuts against the plain chain, bit for bit, for every
// number of orders the unrolled sums cover and beyond; and a level's
// wavefunction and constants solved together (level_series) against the
// two solved apart, on the whole grid and on the part a level lives on.
TEST(LevelSolver, HutsonsChainAndTheLevelSeriesGiveTheBitsOfThePlainChain) {
  for (const Morse& morse : kMorseCurves) {
    const double top = 0.8 * morse.depth_hartree;
    RadialProblem problem = wide_morse_problem(morse);
    for (int v : {0, 4}) {
      const double energy = *level_energy(problem, v, 0.0, top);
      const std::vector<double> psi = level_wavefunction(problem, energy);
      for (std::size_t orders : {1u, 2u, 3u, 5u, 8u, 10u}) {
        const CentrifugalConstants chain = centrifugal_constants(problem, energy, psi, int(orders));
        const CentrifugalConstants plain = plain_centrifugal_chain(problem, energy, psi, orders);
        EXPECT_EQ(chain.hartree, plain.hartree) << morse.name << " v = " << v << ", " << orders << " orders";
        EXPECT_EQ(chain.bv_sensitivity, plain.bv_sensitivity) << morse.name << " v = " << v << ", " << orders;
      }
    }
    // One workspace from level to level and between the whole grid and its
    // parts, as a curve's levels use it: nothing left from one solve may
    // reach the next.
    SolverWorkspace work;
    for (bool trim : {true, false, true}) {
      problem.trim_to_level = trim;
      for (int v : {5, 0, 2}) {
        const double energy = *level_energy(problem, v, 0.0, top, morse.level(v), work);
        EXPECT_EQ(energy, *level_energy(problem, v, 0.0, top, morse.level(v))) << morse.name << " v = " << v;
        if (trim) {
          EXPECT_TRUE(trimmed_to(problem, energy).has_value()) << morse.name << " v = " << v;
        }
        for (int orders : {1, 8}) {
          std::vector<double> psi;
          const CentrifugalConstants together = level_series(problem, energy, orders, work, psi);
          const std::vector<double> apart_psi = level_wavefunction(problem, energy);
          const CentrifugalConstants apart = centrifugal_constants(problem, energy, apart_psi, orders);
          EXPECT_EQ(psi, apart_psi) << morse.name << " v = " << v << (trim ? " trimmed" : "");
          EXPECT_EQ(together.hartree, apart.hartree) << morse.name << " v = " << v << (trim ? " trimmed" : "");
          EXPECT_EQ(together.bv_sensitivity, apart.bv_sensitivity) << morse.name << " v = " << v;
          for (std::size_t i = 0; i < together.bv_sensitivity.size(); ++i) {
            if (i < together.sensitive_from || i >= together.sensitive_to) {
              EXPECT_EQ(together.bv_sensitivity[i], 0.0) << morse.name << " v = " << v << " at " << i;
            }
          }
          if (orders > 1 && trim) {
            EXPECT_GT(together.sensitive_from, 0u) << morse.name << " v = " << v;
          }
        }
      }
    }
  }
}

// Bv of a level straight from its energy against Bv of its whole-grid
// wavefunction, bit for bit, with either model at either end and with the
// grid trimmed to the level or not.
TEST(LevelSolver, ALevelsMeanCentrifugalTermIsThatOfItsWholeWavefunction) {
  for (const Morse& morse : kMorseCurves) {
    const double top = 0.8 * morse.depth_hartree;
    SolverWorkspace work;
    for (GridEnd end : {GridEnd::hard_wall, GridEnd::level_continuation}) {
      for (bool trim : {false, true}) {
        RadialProblem problem = wide_morse_problem(morse);
        problem.inner = problem.outer = end;
        problem.trim_to_level = trim;
        for (int v : {0, 3, 9}) {
          const double energy = *level_energy(problem, v, 0.0, top, morse.level(v), work);
          const double whole = mean_centrifugal(problem, energy, level_wavefunction(problem, energy));
          EXPECT_EQ(level_mean_centrifugal(problem, energy, work), whole)
              << morse.name << " v = " << v << (trim ? " trimmed" : "");
        }
      }
    }
  }
}

// A returned level is the discrete problem's root to the stated 1e-12 hartree
// (relative to max(1, |E|)): the Sturm count, exact for the discrete problem,
// must change within that distance of it, on either side. Checked from no
// guess, from the closed form (a few 1e-11 hartree off the discrete root) and
// from guesses up to half a spacing off, whose corrections stop at the
// tolerance at different points of their quadratic descent, with either
// model of the outer end.
TEST(LevelSolver, EveryReturnedLevelIsARootToTheStatedTolerance) {
  for (const Morse& morse : kMorseCurves) {
    const double top = 0.8 * morse.depth_hartree;
    for (GridEnd outer : {GridEnd::hard_wall, GridEnd::level_continuation}) {
      RadialProblem problem = wide_morse_problem(morse);
      problem.outer = outer;
      for (int v = 0; v < 10 && morse.level(v + 1) < top; ++v) {
        const double spacing = morse.level(v + 1) - morse.level(v);
        std::vector<std::optional<double>> guesses = {std::nullopt};
        for (double off : {0.0, -0.45, -0.3, -0.1, -1e-3, 1e-3, 1.0 / 3.0}) guesses.push_back(morse.level(v) + off * spacing);
        for (const auto& guess : guesses) {
          const auto energy = level_energy(problem, v, 0.0, top, guess);
          ASSERT_TRUE(energy.has_value()) << morse.name << " v = " << v;
          const double tolerance = 1e-12 * std::max(1.0, std::abs(*energy));
          EXPECT_EQ(levels_below(problem, *energy - tolerance), v)
              << morse.name << " v = " << v << (guess ? " from a guess" : "") << ": above its root by more";
          EXPECT_EQ(levels_below(problem, *energy + tolerance), v + 1)
              << morse.name << " v = " << v << (guess ? " from a guess" : "") << ": below its root by more";
        }
      }
    }
  }
}

}  // namespace
}  // namespace brevon::analysis
