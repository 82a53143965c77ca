/*
 * Formats numbers, counts and ranges as short phrases, with the simpler helpers supplying parts of
 * the longer ones.
 */
#include "analysis/sentence_text.h"

#include <cmath>
#include <cstdio>

namespace brevon::analysis {
namespace {

// layout must hold a single conversion for a double; snprintf cuts the text after 63 characters.
std::string format(const char* layout, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, layout, value);
  return buffer;
}

}  // namespace

std::string text(double value, int significant) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", significant, value);
  return buffer;
}

std::string counted(long long count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string bohr_text(double r) { return format("%.4g", r); }

// The unrounded magnitude decides, so 99.96 goes through %.3g and still reads 100.
std::string cm_text(double cm) { return std::abs(cm) >= 100.0 ? format("%.0f", cm) : format("%.3g", cm); }

std::string window_text(double from_bohr, double to_bohr) {
  return bohr_text(from_bohr) + " to " + bohr_text(to_bohr) + " bohr";
}

// Adjacent levels are joined by "and" because no level lies between them.
std::string level_range_text(int first, int last) {
  const std::string from = "v = " + std::to_string(first);
  if (first == last) return from;
  return from + (last == first + 1 ? " and " : " to ") + std::to_string(last);
}

}  // namespace brevon::analysis
