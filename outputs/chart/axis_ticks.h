// Round tick values for a chart axis and labels that never overlap.
//
// The step is one of 1, 2 or 5 times a power of ten, chosen by Heckbert's
// "nice numbers" (P. S. Heckbert, "Nice numbers for graph labels", Graphics
// Gems, 1990) for a wanted number of ticks; that number is lowered until the
// widest label fits between two neighbours with a gap to spare. Labels are exact decimal
// text made from whole numbers (no binary rounding shows), with a true minus
// sign. Very small or very large steps move a power of ten into the axis
// title instead of writing "0.00000002": `power` says which.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brevon::outputs {

// Heckbert's nicenum: a 1, 2, 5 or 10 times a power of ten near `x` (> 0);
// `round` picks the nearest, otherwise the next one up.
double nice_number(double x, bool round);

// How the labels of an axis sit: side by side along a horizontal axis (their
// widths must fit between ticks) or stacked along a vertical one (their
// heights must).
enum class LabelRun { horizontal, vertical };

struct AxisTicks {
  double low = 0.0, high = 1.0;   // the axis's extent, in data units
  std::vector<double> values;     // where the ticks are, in data units
  std::vector<std::string> labels;
  int power = 0;                  // the labels show value / 10^power
  double step = 1.0;
};

struct TickRequest {
  double pixel_length = 400.0;  // the axis's length on the page
  LabelRun run = LabelRun::horizontal;
  double font_size = 11.0;
  bool whole_numbers = false;   // an axis of counts: no tick between integers
};

// Ticks at whole steps inside the axis from `low` to `high` (the axis keeps
// its ends; they need not fall on ticks). A flat or empty range (equal ends,
// non-finite ends) is widened around its value first.
AxisTicks ticks_within(double low, double high, const TickRequest& request);

// The range drawn for data from `low` to `high`: itself when it has width,
// otherwise a small range around the value (around 0: -1 to 1). Returns
// whether it was widened.
bool widen_flat_range(double& low, double& high);

// A label's width on the page, estimated from its character count (the
// charts' sans-serif runs about 0.6 em a character, digits included).
double estimated_text_width(std::string_view text, double font_size);

// "×10⁻⁸" for a power of ten; "" for power 0.
std::string power_of_ten_text(int power);

}  // namespace brevon::outputs
