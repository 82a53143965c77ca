#include "driver/driver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "driver/case_observer.h"
#include "spectro/constants.h"
#include "spectro/isotab.h"
#include "textio/test_support.h"

namespace brevon {
namespace {

using test_support::bits;

// E = (x - 2)^2 at distances exact in binary, about 2 bohr, the expansion
// point kept: the constants 0, 0 and 1, every residual 0.
constexpr std::string_view kExactParabola =
    "Exact parabola\r\n5 2 1 1\r\n2.0\r\n1.5 0.25\r\n1.75 0.0625\r\n2.0 0.0\r\n2.25 0.0625\r\n2.5 0.25\r\n";
// A parabola about 1.5 bohr moved to its minimum, with the constants of the
// isotopes that follow it.
constexpr std::string_view kParabolaForConstants =
    "Test parabola\r\n5 2 0 0\r\n1.5\r\n1.3 0.04\r\n1.4 0.01\r\n1.5 0.0\r\n1.6 0.01\r\n1.7 0.04\r\n";
const std::string kHydrogenParabola = std::string(kParabolaForConstants) + "1 1\r\n";
const std::string kEmptyIsotopeSlot = std::string(kParabolaForConstants) + "1 5\r\n";

// What the observer of the child run saw, in memory the parent reads after
// the child ended (however it ended).
struct RecordedCase {
  FinishedCase view;  // its spans and pointers are the child's: not read here
  char title[81];
  double distance[8], energy[8], fitted[8], residual[8];
  std::size_t points;
  double coefficients[16];
  std::size_t coefficient_count;
  bool has_constants;
  ObservedConstants constants;
  char label_a[7], label_b[7];
};

struct Recording {
  int cases;
  RecordedCase recorded[4];
  int run_ended_calls;
  RunOutcome outcome;  // its texts are the child's: copied below
  char error_number[8];
  char error_text[128];
};

template <std::size_t N>
void copy_text(std::string_view text, char (&to)[N]) {
  const std::size_t length = std::min(text.size(), N - 1);
  std::memcpy(to, text.data(), length);
  to[length] = '\0';
}

template <std::size_t N>
std::size_t copy_values(std::span<const double> values, double (&to)[N]) {
  const std::size_t count = std::min(values.size(), N);
  std::copy_n(values.begin(), count, to);
  return count;
}

enum class Behaviour { kRecords, kThrows, kLosesItsOutput };

class RecordingObserver final : public CaseObserver {
 public:
  RecordingObserver(Recording& recording, Behaviour behaviour) : recording_(recording), behaviour_(behaviour) {}

  void case_finished(const FinishedCase& finished) override {
    if (recording_.cases < 4) {
      RecordedCase& to = recording_.recorded[recording_.cases];
      to.view = finished;
      copy_text(finished.title, to.title);
      to.points = copy_values(finished.distance_bohr, to.distance);
      copy_values(finished.energy_hartree, to.energy);
      copy_values(finished.fitted_hartree, to.fitted);
      copy_values(finished.residual_hartree, to.residual);
      to.coefficient_count = copy_values(finished.coefficients, to.coefficients);
      to.has_constants = finished.constants != nullptr;
      if (to.has_constants) {
        to.constants = *finished.constants;
        copy_text(finished.constants->isotope_a.label, to.label_a);
        copy_text(finished.constants->isotope_b.label, to.label_b);
      }
    }
    ++recording_.cases;
    misbehave();
  }

  bool run_ended(const RunOutcome& outcome) override {
    ++recording_.run_ended_calls;
    recording_.outcome = outcome;
    copy_text(outcome.error_number, recording_.error_number);
    copy_text(outcome.error_text, recording_.error_text);
    misbehave();
    return behaviour_ != Behaviour::kLosesItsOutput;
  }

 private:
  // Arithmetic that would trap under the run's traps, then an exception.
  void misbehave() const {
    if (behaviour_ != Behaviour::kThrows) return;
    volatile double zero = 0.0;
    volatile double quotient = 1.0 / zero;
    (void)quotient;
    throw std::runtime_error("observer failure");
  }

  Recording& recording_;
  Behaviour behaviour_;
};

struct ChildRun {
  int status = -1;
  std::string out, err, numerov;
  Recording* recording = nullptr;  // null for a run without an observer
};

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program's entry on `deck` in a child process, in a scratch
// directory, with standard input, output and error on files there.
ChildRun run_deck(std::string_view deck, bool observed, Behaviour behaviour = Behaviour::kRecords) {
  char pattern[] = "/tmp/brevon-driver-XXXXXX";
  const std::string dir = ::mkdtemp(pattern);
  std::ofstream(dir + "/deck", std::ios::binary) << deck;
  void* shared = ::mmap(nullptr, sizeof(Recording), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  auto* recording = new (shared) Recording{};
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) std::_Exit(90);
    const int in = ::open("deck", O_RDONLY);
    const int out = ::open("out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open("err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) std::_Exit(91);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    RecordingObserver observer(*recording, behaviour);
    if (observed) set_case_observer(&observer);
    std::_Exit(run_program());
  }
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  ChildRun run;
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  run.out = file_text(dir + "/out");
  run.err = file_text(dir + "/err");
  run.numerov = file_text(dir + "/numerov.inp");
  run.recording = observed ? recording : nullptr;
  std::system(("rm -rf " + dir).c_str());
  return run;
}

// The legacy outputs of a run with the observer are those of a run without.
void expect_same_outputs(const ChildRun& plain, const ChildRun& observed) {
  EXPECT_EQ(plain.out, observed.out);
  EXPECT_EQ(plain.err, observed.err);
  EXPECT_EQ(plain.numerov, observed.numerov);
}

void expect_consistent_statistics(const RecordedCase& c) {
  double sum = 0.0;
  for (std::size_t k = 0; k < c.points; ++k) {
    EXPECT_EQ(bits(c.fitted[k] - c.energy[k]), bits(c.residual[k])) << "point " << k + 1;
    sum = c.residual[k] * c.residual[k] + sum;
  }
  EXPECT_EQ(bits(sum), bits(c.view.sum_of_squares));
  EXPECT_EQ(bits(std::sqrt(sum / static_cast<double>(c.points))), bits(c.view.sigma_hartree));
}

TEST(CaseObserver, HearsEveryFinishedCaseAndTheNormalEndOnce) {
  const std::string deck = "2\r\n" + std::string(kExactParabola) + kHydrogenParabola;
  const ChildRun plain = run_deck(deck, false);
  const ChildRun observed = run_deck(deck, true);
  ASSERT_EQ(0, plain.status);
  EXPECT_EQ(0, observed.status);
  expect_same_outputs(plain, observed);
  const Recording& r = *observed.recording;
  ASSERT_EQ(2, r.cases);

  const RecordedCase& first = r.recorded[0];
  EXPECT_EQ(1, first.view.case_number);
  EXPECT_EQ("Exact parabola" + std::string(66, ' '), first.title);
  EXPECT_EQ(5, first.view.npts);
  EXPECT_EQ(2, first.view.norder);
  EXPECT_EQ(1, first.view.nexpnd);
  EXPECT_EQ(1, first.view.npert);
  EXPECT_EQ(2.0, first.view.initial_shift_bohr);
  EXPECT_EQ(2.0, first.view.expansion_point_bohr);
  ASSERT_EQ(5u, first.points);
  const double distances[] = {1.5, 1.75, 2.0, 2.25, 2.5};
  const double energies[] = {0.25, 0.0625, 0.0, 0.0625, 0.25};
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(distances[k], first.distance[k]) << "distances as read, not displacements";
    EXPECT_EQ(energies[k], first.energy[k]);
  }
  ASSERT_EQ(3u, first.coefficient_count);
  EXPECT_NEAR(0.0, first.coefficients[0], 1e-15);
  EXPECT_NEAR(0.0, first.coefficients[1], 1e-15);
  EXPECT_NEAR(1.0, first.coefficients[2], 1e-15);
  expect_consistent_statistics(first);
  EXPECT_FALSE(first.view.stationary_point_not_found);
  EXPECT_FALSE(first.has_constants);

  const RecordedCase& second = r.recorded[1];
  EXPECT_EQ(2, second.view.case_number);
  EXPECT_EQ(0, second.view.nexpnd);
  EXPECT_EQ(0, second.view.npert);
  EXPECT_EQ(1.5, second.view.initial_shift_bohr);
  EXPECT_NEAR(1.5, second.view.expansion_point_bohr, 1e-12);
  EXPECT_EQ(1.3, second.distance[0]);
  EXPECT_EQ(1.7, second.distance[4]);
  expect_consistent_statistics(second);
  ASSERT_TRUE(second.has_constants);
  const ObservedConstants& k = second.constants;
  EXPECT_EQ(1, k.isotope_a.number);
  EXPECT_EQ(1, k.isotope_b.number);
  EXPECT_EQ(bits(1.007825035), bits(k.isotope_a.mass_u));
  EXPECT_EQ(std::string(" ^1H  "), second.label_a);
  EXPECT_EQ(std::string(" ^1H  "), second.label_b);
  // The constants of the handed-over fit, computed again from it.
  const PotentialAtMinimum potential{second.coefficients[0], second.coefficients[2], 0.0, 0.0,
                                     second.view.expansion_point_bohr, second.energy[0], second.energy[4]};
  const SpectroscopicConstants again = spectroscopic_constants(potential, ISOTAB(1).mass, ISOTAB(1).mass);
  EXPECT_EQ(bits(again.reduced_mass), bits(k.reduced_mass_u));
  EXPECT_EQ(bits(again.energy_first_in_omega), bits(k.energy_first_in_omega));
  EXPECT_EQ(bits(again.energy_last_in_omega), bits(k.energy_last_in_omega));
  EXPECT_EQ(bits(again.bond_length_angstrom), bits(k.bond_length_angstrom));
  EXPECT_EQ(bits(again.rotational_constant_mhz), bits(k.rotational_constant_mhz));
  EXPECT_EQ(bits(again.vibration_rotation_cm), bits(k.vibration_rotation_cm));
  EXPECT_EQ(bits(again.centrifugal_distortion_khz), bits(k.centrifugal_distortion_khz));
  EXPECT_EQ(bits(again.harmonic_frequency_cm), bits(k.harmonic_frequency_cm));
  EXPECT_EQ(bits(again.anharmonicity_cm), bits(k.anharmonicity_cm));

  EXPECT_EQ(1, r.run_ended_calls);
  EXPECT_EQ(RunOutcome::Kind::normal, r.outcome.kind);
  EXPECT_EQ(0, r.outcome.exit_status);
  EXPECT_EQ(2, r.outcome.cases_completed);
  EXPECT_EQ(0, r.outcome.case_in_progress);
  EXPECT_EQ(std::string(""), r.error_number);
  EXPECT_EQ(std::string(""), r.error_text);
}

TEST(CaseObserver, HearsTheEquilibriumSearchGiveUp) {
  const ChildRun observed = run_deck("1\nNo stationary point\n4 3 0 1\n0.5\n-1 -2\n-0.5 -0.625\n0.5 0.625\n1 2\n", true);
  EXPECT_EQ(0, observed.status);
  ASSERT_EQ(1, observed.recording->cases);
  EXPECT_TRUE(observed.recording->recorded[0].view.stationary_point_not_found);
  EXPECT_EQ(0.5, observed.recording->recorded[0].view.expansion_point_bohr);
}

// Every way a run ends reaches the observer once, after the legacy outputs.
TEST(CaseObserver, HearsEveryEndOnceWithItsReport) {
  struct End {
    const char* what;
    std::string deck;
    int cases_completed, case_in_progress;
    const char* number;
    const char* text;
  };
  const std::string cut_second_case =
      "2\r\n" + std::string(kExactParabola) + "Cut short\r\n5 2 1 1\r\n2.0\r\n1.5 0.25\r\n";
  const End ends[] = {
      {"end of the deck", cut_second_case, 1, 2, "F6501",
       "end of file at deck line 14, reading case 2's point 2 of 5 (is Npts right?)"},
      {"trap in the arithmetic", "1\r\n" + kEmptyIsotopeSlot, 0, 1, "M6103", "floating-point error: divide by zero"},
      {"singular fit", "1\nNo points\n0 2 1 1\n1.5\n", 0, 1, "", "Singular matrix in POLYFIT"},
      {"input error", "1\nToo many points\n201 2 1 1\n", 0, 1, "",
       "case 1: Npts is 201; at most 200 points are allowed."},
      {"no case count", "", 0, 0, "F6501", "end of file at deck line 1, reading the case count"},
  };
  for (const End& end : ends) {
    SCOPED_TRACE(end.what);
    const ChildRun plain = run_deck(end.deck, false);
    const ChildRun observed = run_deck(end.deck, true);
    ASSERT_EQ(1, plain.status);
    EXPECT_EQ(1, observed.status);
    expect_same_outputs(plain, observed);
    const Recording& r = *observed.recording;
    EXPECT_EQ(end.cases_completed, r.cases);
    EXPECT_EQ(1, r.run_ended_calls);
    EXPECT_EQ(RunOutcome::Kind::error, r.outcome.kind);
    EXPECT_EQ(1, r.outcome.exit_status);
    EXPECT_EQ(end.cases_completed, r.outcome.cases_completed);
    EXPECT_EQ(end.case_in_progress, r.outcome.case_in_progress);
    EXPECT_EQ(std::string(end.number), r.error_number);
    EXPECT_EQ(std::string(end.text), r.error_text);
  }
}

TEST(CaseObserver, AThrowingObserverChangesNothing) {
  const std::string decks[] = {
      "2\r\n" + std::string(kExactParabola) + kHydrogenParabola,
      "1\r\n" + kEmptyIsotopeSlot,  // ends in a trap
  };
  for (const std::string& deck : decks) {
    const ChildRun plain = run_deck(deck, false);
    const ChildRun observed = run_deck(deck, true, Behaviour::kThrows);
    EXPECT_EQ(plain.status, observed.status);
    expect_same_outputs(plain, observed);
    EXPECT_EQ(1, observed.recording->run_ended_calls);
  }
}

TEST(CaseObserver, ALostObserverOutputTurnsStatusZeroIntoOne) {
  const ChildRun normal = run_deck("1\r\n" + std::string(kExactParabola), true, Behaviour::kLosesItsOutput);
  EXPECT_EQ(1, normal.status);
  EXPECT_EQ(0, normal.recording->outcome.exit_status);
  const ChildRun failed = run_deck("1\nNo points\n0 2 1 1\n1.5\n", true, Behaviour::kLosesItsOutput);
  EXPECT_EQ(1, failed.status);
}

}  // namespace
}  // namespace brevon
