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
