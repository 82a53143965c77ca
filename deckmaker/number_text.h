// Numbers as text, both ways: the decimal numbers a scan file may hold, and
// the shortest text that reads back as the same double.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brevon::deck {

// A decimal number as programs write them:
//   number   := [ sign ] mantissa [ exponent ]
//   mantissa := digits [ "." [ digits ] ] | "." digits
//   exponent := ( "e" | "E" | "d" | "D" ) [ sign ] digits
// ("1.5", "-.5", "2.", "1.0D-03"), rounded to the nearest double. Anything
// else ("inf", "0x1p3", "1,5", a lone sign) and any magnitude outside the
// range of a finite, normal or subnormal double gives nullopt.
std::optional<double> parse_number(std::string_view text);

// True when the text starts as a number does: a digit, or a sign or a point
// followed by a digit ("-.5x" yes, "-x" no, "R" no).
bool begins_like_number(std::string_view text);

// The shortest decimal text that reads back as exactly `value` ("1.1",
// "-0.0355015973901139", "8.27193552495656e-05", "0"), in a form the deck's
// free-form reader takes as a real: digits, one point, an exponent "e" with
// its sign. `value` must be finite.
std::string shortest_text(double value);

}  // namespace brevon::deck
