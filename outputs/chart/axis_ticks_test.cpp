/*
 * Exercises the tick code through its public functions alone. Most of the weight rests on one
 * property check, which asks for an axis, reads each label back as a number and compares it with
 * its tick, then measures the room between neighbours. It is run over many ranges, lengths and
 * directions, and again on flat and non-finite ranges. The other tests pin exact labels, powers
 * and widened ends for chosen inputs. No state passes between tests.
 */
#include "outputs/chart/axis_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace brevon::outputs {
namespace {

// With rounding on, the answer changes at 1.5, 3 and 7 within a decade: 2.9 gives 2 but 3.0 gives
// 5. With it off, 2.0 stays 2 and 2.1 goes up to 5. The last row pins 1 for an input of zero.
TEST(NiceNumber, HeckbertRoundingAndCeiling) {
  const struct {
    double x;
    bool round;
    double expected;
  } cases[] = {
      {1.4, true, 1.0},   {1.5, true, 2.0},    {2.9, true, 2.0},     {3.0, true, 5.0},   {6.9, true, 5.0},
      {7.0, true, 10.0},  {0.034, true, 0.05}, {420.0, true, 500.0}, {1.0, false, 1.0},  {1.01, false, 2.0},
      {2.0, false, 2.0},  {2.1, false, 5.0},   {5.1, false, 10.0},   {420.0, false, 500.0},
      {3e-9, false, 5e-9}, {0.0, true, 1.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(nice_number(c.x, c.round), c.expected) << c.x << " " << c.round;
}

// A label read back as a number: the true minus sign as '-', times 10^power.
double label_value(std::string label, int power) {
  // The minus sign U+2212 takes three bytes in UTF-8, hence the 3, and std::stod does not accept
  // it. Searching backwards from position 0 makes rfind a test of the prefix.
  if (label.rfind("\u2212", 0) == 0) label.replace(0, 3, "-");
  return std::stod(label) * std::pow(10.0, power);
}

// The step is 1, 2 or 5 times a power of ten.
bool nice_step(double step) {
  // Scales the step into its decade: 0.05 has a log10 of about -1.3, floored to -2, so 0.05 / 0.01
  // gives 5. The 10 in the list below catches a step that rounding left just under a power of ten.
  const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
  for (double nice : {1.0, 2.0, 5.0, 10.0})
    if (std::abs(mantissa - nice) < 1e-9 * nice) return true;
  return false;
}

// An ASSERT here ends only this function, not the calling test. The one on equal sizes has to come
// first, because the loops below index both vectors together.
void check_axis(double low, double high, const TickRequest& request, const std::string& what) {
  const AxisTicks ticks = ticks_within(low, high, request);
  ASSERT_EQ(ticks.values.size(), ticks.labels.size()) << what;
  ASSERT_GE(ticks.values.size(), 1u) << what;
  EXPECT_LT(ticks.low, ticks.high) << what;
  // The set drops repeats, so a smaller size means that two ticks were written with the same text.
  std::set<std::string> distinct(ticks.labels.begin(), ticks.labels.end());
  EXPECT_EQ(distinct.size(), ticks.labels.size()) << what << ": two labels alike";
  for (std::size_t i = 0; i < ticks.values.size(); ++i) {
    const double v = ticks.values[i];
    // The slack grows with the axis, so the same check works for an extent of 1e-300 and of 1e21.
    const double slack = 1e-9 * (ticks.high - ticks.low);
    EXPECT_GE(v, ticks.low - slack) << what;
    EXPECT_LE(v, ticks.high + slack) << what;
    // Measured against the larger of the value and the step, so that a tick at zero still has some
    // tolerance.
    EXPECT_NEAR(label_value(ticks.labels[i], ticks.power), v, 1e-9 * std::max(std::abs(v), ticks.step))
        << what << ": label " << ticks.labels[i] << " for " << v;
  }
  if (ticks.values.size() < 2) return;
  EXPECT_TRUE(nice_step(ticks.values[1] - ticks.values[0])) << what << ": step " << ticks.values[1] - ticks.values[0];
  if (request.whole_numbers) {
    EXPECT_GE(ticks.values[1] - ticks.values[0], 1.0 - 1e-12) << what;
  }
  // No two labels touch: the room between neighbours holds the widest label
  // (or, stacked, a line of text) and a gap.
  double widest = 0.0;
  for (const std::string& label : ticks.labels) widest = std::max(widest, estimated_text_width(label, request.font_size));
  const double extent = request.run == LabelRun::horizontal ? widest : 1.25 * request.font_size;
  for (std::size_t i = 1; i < ticks.values.size(); ++i) {
    // Scales the data gap to the page: ticks 0 and 20000 on an axis to 38000 over 120 px lie about
    // 63 px apart.
    const double pixels = request.pixel_length * (ticks.values[i] - ticks.values[i - 1]) / (ticks.high - ticks.low);
    EXPECT_GE(pixels, extent + 8.0 - 1e-9) << what << ": labels " << ticks.labels[i - 1] << " and " << ticks.labels[i];
  }
}

TEST(AxisTicks, NiceDistinctAndNeverOverlappingAcrossRangesAndLengths) {
  const struct {
    double low, high;
  } ranges[] = {
      {0.0, 1.0},       {-0.2, 0.3},        {0.61, 1.93},        {1.02, 1.285},       {-4.2e-3, 3.9e-3},
      {-3e-8, 3e-8},    {1e-15, 7e-15},     {0.0, 38000.0},      {-1234.5, 98765.4},  {2.0, 13.0},
      {1e12, 3.7e12},   {-5e20, 5e20},      {1000.0, 1000.5},    {0.999, 1.001},      {-1e-300, 1e-300},
      {0.1, 0.1000001}, {-7.0, -6.99},      {123456.0, 123457.0},
  };
  for (const auto& range : ranges)
    for (double length : {120.0, 240.0, 420.0, 640.0, 1200.0})
      for (LabelRun run : {LabelRun::horizontal, LabelRun::vertical})
        for (bool whole : {false, true}) {
          // A narrow range such as 1.02 to 1.285 contains no integer, so a whole-number axis would
          // have nowhere to put the tick that check_axis demands.
          if (whole && range.high - range.low < 2.0) continue;
          TickRequest request{length, run, 11.0, whole};
          check_axis(range.low, range.high, request,
                     std::to_string(range.low) + ".." + std::to_string(range.high) + " on " + std::to_string(length) +
                         (run == LabelRun::horizontal ? " px across" : " px up") + (whole ? ", whole" : ""));
        }
}

TEST(AxisTicks, LabelsAreExactDecimals) {
  const AxisTicks ticks = ticks_within(0.0, 1.0, {400.0, LabelRun::horizontal, 11.0, false});
  const std::vector<std::string> expected = {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5",
                                             "0.6", "0.7", "0.8", "0.9", "1.0"};
  EXPECT_EQ(ticks.labels, expected);
  // The axis keeps its end at -0.25, but the first multiple of the step 0.1 inside it is -0.2.
  const AxisTicks negative = ticks_within(-0.25, 0.25, {300.0, LabelRun::horizontal, 11.0, false});
  EXPECT_EQ(negative.labels.front(), "\u22120.2");
  EXPECT_EQ(negative.power, 0);
}

TEST(AxisTicks, AWideLabelSetThinsTheTicks) {
  // 0 to 38000 over 120 px: five-character labels need about 41 px each.
  const AxisTicks ticks = ticks_within(0.0, 38000.0, {120.0, LabelRun::horizontal, 11.0, false});
  // A step of 10000 would leave only about 32 px between ticks, so the next nice step, 20000, is
  // taken.
  EXPECT_EQ(ticks.labels, (std::vector<std::string>{"0", "20000"}));
}

TEST(AxisTicks, TinyAndHugeStepsMoveAPowerOfTenIntoTheTitle) {
  const AxisTicks tiny = ticks_within(-3e-8, 3e-8, {240.0, LabelRun::vertical, 11.0, false});
  // The label -30 times 10^-9 is -3e-8, so the tick on the very end of the range must survive
  // rounding.
  EXPECT_EQ(tiny.power, -9);
  EXPECT_EQ(tiny.labels.front(), "\u221230");
  EXPECT_EQ(power_of_ten_text(tiny.power), "\u00D710\u207B\u2079");
  const AxisTicks huge = ticks_within(0.0, 3.8e12, {640.0, LabelRun::horizontal, 11.0, false});
  EXPECT_EQ(huge.power, 9);
  // With power 9 the axis ends at 3800, and the last multiple of 500 below that is 3500.
  EXPECT_EQ(huge.labels.back(), "3500");
  EXPECT_EQ(power_of_ten_text(12), "\u00D710\u00B9\u00B2");
  EXPECT_EQ(power_of_ten_text(0), "");
}

TEST(AxisTicks, FlatAndNonFiniteRangesStillGiveAnAxis) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // A value other than zero is widened by a tenth of its size each way, so 5 becomes 4.5 to 5.5.
  // With one finite end, that end is the centre; with none, 0 is. A width of 1e-12 around 1 counts
  // as flat.
  const struct {
    double low, high, widened_low, widened_high;
  } cases[] = {
      {0.0, 0.0, -1.0, 1.0}, {5.0, 5.0, 4.5, 5.5}, {-2.0, -2.0, -2.2, -1.8}, {nan, nan, -1.0, 1.0},
      {inf, 3.0, 2.7, 3.3},  {1.0, 1.0 + 1e-12, 0.9, 1.1},
  };
  for (const auto& c : cases) {
    double low = c.low, high = c.high;
    EXPECT_TRUE(widen_flat_range(low, high)) << c.low << " " << c.high;
    EXPECT_NEAR(low, c.widened_low, 1e-9) << c.low << " " << c.high;
    EXPECT_NEAR(high, c.widened_high, 1e-9) << c.low << " " << c.high;
    // Passes the original ends, not the widened copies, so ticks_within has to do the widening
    // itself.
    check_axis(c.low, c.high, {300.0, LabelRun::vertical, 11.0, false}, "flat");
  }
  // Reversed ends that have width are swapped, which does not count as widening.
  double low = 3.0, high = 1.0;
  EXPECT_FALSE(widen_flat_range(low, high));
  EXPECT_EQ(low, 1.0);
  EXPECT_EQ(high, 3.0);
}

TEST(AxisTicks, WholeNumbersForADegreeAxis) {
  const AxisTicks ticks = ticks_within(1.67, 13.33, {300.0, LabelRun::horizontal, 11.0, true});
  for (double value : ticks.values) EXPECT_EQ(value, std::round(value));
  // Only the integer 2 lies between 1.8 and 2.2, so one tick is the right answer here.
  const AxisTicks one_degree = ticks_within(1.8, 2.2, {300.0, LabelRun::horizontal, 11.0, true});
  EXPECT_EQ(one_degree.labels, (std::vector<std::string>{"2"}));
}

}  // namespace
}  // namespace brevon::outputs
