// The analysis' rule for a number it cannot give: a non-finite result (a
// division by zero, the root of a negative value) is absent, so the outputs
// write it as null and never as inf or nan.
#pragma once

#include <cmath>
#include <optional>

namespace brevon::analysis {

inline std::optional<double> finite(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace brevon::analysis
