/*
 * Runs small decks in memory and checks what a CaseObserver is told against the deck, against the
 * run's own outputs and against the constants computed afresh. Most tests run a deck with a
 * RecordingObserver, which copies each record and the run's outcome during the callbacks, so the
 * assertions can read them once the run has returned. Where listening must change nothing, the
 * same deck also runs without an observer and the report, standard error and numerov bytes are
 * compared. Values that must be reproduced exactly are compared by their bits, fitted ones with a
 * tolerance.
 */
#include "driver/driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/case_observer.h"
#include "driver/run_in_memory.h"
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
// The parabola texts carry no case count: a test puts it in front and can so chain several cases
// in one deck. In "5 2 0 0" the third number 0 has the expansion point moved to the minimum, and
// the fourth 0 asks for the constants, which is why an isotope line must follow.
const std::string kHydrogenParabola = std::string(kParabolaForConstants) + "1 1\r\n";
// Isotope number 5 names an empty slot of the table, so the constants divide by zero and the case
// ends in a trap after its fit.
const std::string kEmptyIsotopeSlot = std::string(kParabolaForConstants) + "1 5\r\n";

// kThrows raises an exception from both callbacks; kLosesItsOutput differs from kRecords only in
// the false that run_ended returns.
enum class Behaviour { kRecords, kThrows, kLosesItsOutput };

// Keeps a copy of every case record and of the run's end.
class RecordingObserver final : public CaseObserver {
 public:
  explicit RecordingObserver(Behaviour behaviour = Behaviour::kRecords) : behaviour_(behaviour) {}

  void case_finished(const CaseRecord& record) override {
    // Stored before misbehave(), so that a throwing observer still keeps the record.
    cases.push_back(record);
    misbehave();
  }

  bool run_ended(const RunOutcome& outcome) override {
    // Counted first, so that a call that ends in a throw is counted too.
    ++run_ended_calls;
    ending = outcome;
    error_number = outcome.error_number;
    error_text = outcome.error_text;
    // The texts are now in strings the observer owns; blanking them in the stored outcome leaves
    // the tests one place to read them from.
    ending.error_number = {};
    ending.error_text = {};
    misbehave();
    return behaviour_ != Behaviour::kLosesItsOutput;
  }

  std::vector<CaseRecord> cases;
  int run_ended_calls = 0;
  RunOutcome ending;  // its texts are in error_number and error_text
  std::string error_number, error_text;

 private:
  // Arithmetic that would trap under the run's traps, then an exception.
  void misbehave() const {
    if (behaviour_ != Behaviour::kThrows) return;
    // Volatile keeps the compiler from folding the division away, so 1/0 is really computed while
    // the callback runs.
    volatile double zero = 0.0;
    volatile double quotient = 1.0 / zero;
    (void)quotient;
    throw std::runtime_error("observer failure");
  }

  Behaviour behaviour_;
};

// Overloads the driver's run_deck for these tests. The numerov path stays unset, so numerov.inp is
// kept in memory and no file is written.
InMemoryRun run_deck(std::string_view deck, CaseObserver* observer = nullptr) {
  InMemoryRunOptions options;
  options.observer = observer;
  return run_in_memory(deck, options);
}

// The legacy outputs of a run with the observer are those of a run without.
void expect_same_outputs(const InMemoryRun& plain, const InMemoryRun& observed) {
  // The exit status is left to the callers, as an observer that loses its output may change it.
  EXPECT_EQ(plain.report, observed.report);
  EXPECT_EQ(plain.standard_error, observed.standard_error);
  EXPECT_EQ(plain.numerov, observed.numerov);
}

// Recomputes the residuals (fitted minus read energy), their sum of squares and sigma from the
// record alone. Sigma divides by the number of points, not by the degrees of freedom: five points
// give sqrt(sum / 5). A failed ASSERT here leaves only this helper, and the calling test goes on.
void expect_consistent_statistics(const CaseRecord& c) {
  ASSERT_EQ(c.fitted_hartree.size(), c.energy_hartree.size());
  ASSERT_EQ(c.residual_hartree.size(), c.energy_hartree.size());
  double sum = 0.0;
  for (std::size_t k = 0; k < c.energy_hartree.size(); ++k) {
    EXPECT_EQ(bits(c.fitted_hartree[k] - c.energy_hartree[k]), bits(c.residual_hartree[k])) << "point " << k + 1;
    // Added in the order of the points, since another order could change the last bits that are
    // compared below.
    sum = c.residual_hartree[k] * c.residual_hartree[k] + sum;
  }
  EXPECT_EQ(bits(sum), bits(c.sum_of_squares));
  EXPECT_EQ(bits(std::sqrt(sum / static_cast<double>(c.energy_hartree.size()))), bits(c.sigma_hartree));
}

TEST(CaseObserver, HearsEveryFinishedCaseAndTheNormalEndOnce) {
  const std::string deck = "2\r\n" + std::string(kExactParabola) + kHydrogenParabola;
  const InMemoryRun plain = run_deck(deck);
  RecordingObserver r;
  const InMemoryRun observed = run_deck(deck, &r);
  ASSERT_EQ(0, plain.exit_status);
  EXPECT_EQ(0, observed.exit_status);
  expect_same_outputs(plain, observed);
  ASSERT_EQ(2u, r.cases.size());

  const CaseRecord& first = r.cases[0];
  EXPECT_EQ(1, first.case_number);
  // The title comes padded with blanks to 80 characters: 14 of text and 66 blanks.
  EXPECT_EQ("Exact parabola" + std::string(66, ' '), first.title);
  EXPECT_EQ(5, first.npts);
  EXPECT_EQ(2, first.norder);
  EXPECT_EQ(1, first.nexpnd);
  EXPECT_EQ(1, first.npert);
  EXPECT_EQ(2.0, first.initial_shift_bohr);
  EXPECT_EQ(2.0, first.expansion_point_bohr);
  EXPECT_EQ((std::vector<double>{1.5, 1.75, 2.0, 2.25, 2.5}), first.distance_bohr)
      << "distances as read, not displacements";
  EXPECT_EQ((std::vector<double>{0.25, 0.0625, 0.0, 0.0625, 0.25}), first.energy_hartree);
  ASSERT_EQ(3u, first.coefficients.size());
  EXPECT_NEAR(0.0, first.coefficients[0], 1e-15);
  EXPECT_NEAR(0.0, first.coefficients[1], 1e-15);
  EXPECT_NEAR(1.0, first.coefficients[2], 1e-15);
  expect_consistent_statistics(first);
  EXPECT_FALSE(first.stationary_point_not_found);
  EXPECT_FALSE(first.constants.has_value());
  EXPECT_TRUE(first.warnings.empty());

  const CaseRecord& second = r.cases[1];
  EXPECT_EQ(2, second.case_number);
  EXPECT_EQ(0, second.nexpnd);
  EXPECT_EQ(0, second.npert);
  EXPECT_EQ(1.5, second.initial_shift_bohr);
  // The search starts at the minimum already, but 1.3 or 1.4 are not exact in binary, so the point
  // found may differ from 1.5 by rounding.
  EXPECT_NEAR(1.5, second.expansion_point_bohr, 1e-12);
  ASSERT_EQ(5u, second.distance_bohr.size());
  EXPECT_EQ(1.3, second.distance_bohr[0]);
  EXPECT_EQ(1.7, second.distance_bohr[4]);
  expect_consistent_statistics(second);
  ASSERT_TRUE(second.constants.has_value());
  const SpectroscopicConstants& k = *second.constants;
  EXPECT_EQ(1, k.isotope_a.number);
  EXPECT_EQ(1, k.isotope_b.number);
  EXPECT_EQ(bits(1.007825035), bits(k.isotope_a.mass_u));
  EXPECT_EQ(" ^1H  ", k.isotope_a.label);
  EXPECT_EQ(" ^1H  ", k.isotope_b.label);
  // The constants of the handed-over fit, computed again from it.
  const PotentialAtMinimum potential{second.coefficients[0], second.coefficients[2], 0.0, 0.0,
                                     second.expansion_point_bohr, second.energy_hartree[0],
                                     second.energy_hartree[4]};
  // The isotope line "1 1" names slot 1 for both atoms, hence the same mass twice. The same inputs
  // must give the same bits, so no tolerance is allowed.
  const SpectroscopicConstants again = spectroscopic_constants(potential, ISOTAB(1).mass, ISOTAB(1).mass);
  EXPECT_EQ(bits(again.reduced_mass_u), bits(k.reduced_mass_u));
  EXPECT_EQ(bits(again.energy_first_in_omega), bits(k.energy_first_in_omega));
  EXPECT_EQ(bits(again.energy_last_in_omega), bits(k.energy_last_in_omega));
  EXPECT_EQ(bits(again.values.re_angstrom), bits(k.values.re_angstrom));
  EXPECT_EQ(bits(again.values.be_mhz), bits(k.values.be_mhz));
  EXPECT_EQ(bits(again.values.alpha_e_cm), bits(k.values.alpha_e_cm));
  EXPECT_EQ(bits(again.values.de_khz), bits(k.values.de_khz));
  EXPECT_EQ(bits(again.values.omega_e_cm), bits(k.values.omega_e_cm));
  EXPECT_EQ(bits(again.values.omega_e_x_e_cm), bits(k.values.omega_e_x_e_cm));

  EXPECT_EQ(1, r.run_ended_calls);
  EXPECT_EQ(RunOutcome::Kind::normal, r.ending.kind);
  EXPECT_EQ(0, r.ending.exit_status);
  EXPECT_EQ(2, r.ending.cases_completed);
  EXPECT_EQ(0, r.ending.case_in_progress);
  EXPECT_EQ("", r.error_number);
  EXPECT_EQ("", r.error_text);
}

TEST(CaseObserver, HearsTheEquilibriumSearchGiveUp) {
  RecordingObserver r;
  // The four points lie on E = x^3 + x (0.5 gives 0.125 + 0.5 = 0.625), whose slope 3x^2 + 1 is
  // never zero, so the Newton search cannot succeed. Order 3 has four coefficients for four
  // points, which brings the first warning. The run still ends with status 0.
  const InMemoryRun observed = run_deck("1\nNo stationary point\n4 3 0 1\n0.5\n-1 -2\n-0.5 -0.625\n0.5 0.625\n1 2\n", &r);
  EXPECT_EQ(0, observed.exit_status);
  ASSERT_EQ(1u, r.cases.size());
  EXPECT_TRUE(r.cases[0].stationary_point_not_found);
  EXPECT_EQ(0.5, r.cases[0].expansion_point_bohr);
  // The run's warnings about the case, in the order standard error has them.
  EXPECT_EQ((std::vector<std::string>{"as many points as coefficients (4): no residual degrees of freedom are left, "
                                      "so the standard deviation means nothing",
                                      "no stationary point found in 1500 Newton steps; the expansion point is kept"}),
            r.cases[0].warnings);
}

// A case's own results never carry over into the next case's record: the
// constants, the search's give-up and the warnings are the case's own.
TEST(CaseObserver, EachRecordHoldsOnlyItsOwnCase) {
  // The case with warnings and a failed search stands between one with constants and one with
  // neither, so a leftover from either neighbour would show in the next record.
  const std::string deck = "3\r\n" + kHydrogenParabola +
                           "No stationary point\n4 3 0 1\n0.5\n-1 -2\n-0.5 -0.625\n0.5 0.625\n1 2\n" +
                           std::string(kExactParabola);
  RecordingObserver r;
  ASSERT_EQ(0, run_deck(deck, &r).exit_status);
  ASSERT_EQ(3u, r.cases.size());
  EXPECT_TRUE(r.cases[0].constants.has_value());
  EXPECT_FALSE(r.cases[1].constants.has_value());
  EXPECT_TRUE(r.cases[1].stationary_point_not_found);
  EXPECT_EQ(2u, r.cases[1].warnings.size());
  EXPECT_FALSE(r.cases[2].stationary_point_not_found);
  EXPECT_TRUE(r.cases[2].warnings.empty());
  EXPECT_EQ(5u, r.cases[2].distance_bohr.size());
  EXPECT_EQ(3u, r.cases[2].coefficients.size());
}

// Every way a run ends reaches the observer once, after the legacy outputs.
TEST(CaseObserver, HearsEveryEndOnceWithItsReport) {
  struct End {
    const char* what;
    std::string deck;
    // case_in_progress counts from 1; it is 0 when the run ends before a case has begun, as with
    // the empty deck.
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
    const InMemoryRun plain = run_deck(end.deck);
    RecordingObserver r;
    const InMemoryRun observed = run_deck(end.deck, &r);
    ASSERT_EQ(1, plain.exit_status);
    EXPECT_EQ(1, observed.exit_status);
    expect_same_outputs(plain, observed);
    // A case cut off by the end of the run is never handed over as finished.
    EXPECT_EQ(end.cases_completed, static_cast<int>(r.cases.size()));
    EXPECT_EQ(1, r.run_ended_calls);
    EXPECT_EQ(RunOutcome::Kind::error, r.ending.kind);
    EXPECT_EQ(1, r.ending.exit_status);
    EXPECT_EQ(end.cases_completed, r.ending.cases_completed);
    EXPECT_EQ(end.case_in_progress, r.ending.case_in_progress);
    EXPECT_EQ(end.number, r.error_number);
    EXPECT_EQ(end.text, r.error_text);
  }
}

TEST(CaseObserver, AThrowingObserverChangesNothing) {
  const std::string decks[] = {
      "2\r\n" + std::string(kExactParabola) + kHydrogenParabola,
      "1\r\n" + kEmptyIsotopeSlot,  // ends in a trap
  };
  for (const std::string& deck : decks) {
    const InMemoryRun plain = run_deck(deck);
    // In the first deck case_finished throws twice and run_ended must still be called; in the
    // second no case finishes, so only run_ended throws.
    RecordingObserver r(Behaviour::kThrows);
    const InMemoryRun observed = run_deck(deck, &r);
    EXPECT_EQ(plain.exit_status, observed.exit_status);
    expect_same_outputs(plain, observed);
    EXPECT_EQ(1, r.run_ended_calls);
  }
}

TEST(CaseObserver, ALostObserverOutputTurnsStatusZeroIntoOne) {
  RecordingObserver normal_observer(Behaviour::kLosesItsOutput);
  EXPECT_EQ(1, run_deck("1\r\n" + std::string(kExactParabola), &normal_observer).exit_status);
  // The observer was told status 0, because its own loss is known only from what run_ended
  // returns; the run's status becomes 1 after that.
  EXPECT_EQ(0, normal_observer.ending.exit_status);
  RecordingObserver failed_observer(Behaviour::kLosesItsOutput);
  // A run that has failed already keeps its status 1.
  EXPECT_EQ(1, run_deck("1\nNo points\n0 2 1 1\n1.5\n", &failed_observer).exit_status);
}

}  // namespace
}  // namespace brevon
