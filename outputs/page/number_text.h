// Numbers as the page's tables and tooltips show them. Formatting only: the
// values arrive computed.
#pragma once

#include <optional>
#include <string>

namespace brevon::outputs {

// The shortest text that reads back as the same double ("2173.1346021563557",
// "1e-20"); "n/a" for a missing or non-finite value.
std::string full_text(std::optional<double> value);

// Fixed with `decimals` decimals; exponent form with `decimals` + 1
// significant digits where fixed would show no significant digit or more
// than 12 digits before the point.
std::string fixed_text(double value, int decimals);
void append_fixed(std::string& out, double value, int decimals);

// `digits` significant digits ("0.012", "1.3e-08"); "n/a" for a missing or
// non-finite value.
std::string significant_text(std::optional<double> value, int digits = 2);

}  // namespace brevon::outputs
