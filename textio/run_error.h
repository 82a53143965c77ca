// The numbered run-time error reports: raised where reading, writing or the
// arithmetic fails, and turned into the report and the exit status by the
// run driver.
#pragma once

#include <string>
#include <string_view>

namespace brevon {

// A numbered run-time error report: "run-time error F6103: READ(CON)" and
// "- invalid real '1.2.3' at deck line 34 (case 1, point 30 of 60, distance)"
// on standard error, exit status 1.
struct RunError {
  std::string number;   // "F6501", "M6103"
  std::string context;  // ": READ(CON)", ": MATH"
  std::string message;  // the text after "- "
};

// A deck that asks for more than the program's storage holds: "input error:
// case K: <sentence>" on standard error, exit status 1.
struct InputError {
  std::string sentence;  // "case K: <sentence>"
};

// The stop the fit ends the run with when the normal equations are singular:
// the message on a line of its own on standard output, exit status 1.
// Standard error gets the note that says why, after the stop.
struct StopWithMessage {
  std::string message;  // "Singular matrix in POLYFIT"
  std::string note;     // "the normal equations are singular (3 coefficients from 2 points)"; may be empty
};

// Contexts of the error reports.
inline constexpr std::string_view kReadConsole = ": READ(CON)";
inline constexpr std::string_view kWriteConsole = ": WRITE(CON)";
inline constexpr std::string_view kOpenNumerov = ": OPEN(numerov.inp)";
inline constexpr std::string_view kWriteNumerov = ": WRITE(numerov.inp)";
inline constexpr std::string_view kCloseNumerov = ": CLOSE(numerov.inp)";
inline constexpr std::string_view kMath = ": MATH";

// The catalogue's text for an error number ("F6103" -> "invalid real"); every
// number the program raises has one. A reading error's message begins with
// it and goes on with where in the deck the read was.
std::string_view error_text(std::string_view number);

// Builds the error with the catalogue's text.
RunError make_error(std::string_view number, std::string_view context);
// Builds the error with a text of its own (an operating system's reason).
RunError make_error(std::string_view number, std::string_view context, std::string message);

// The report's bytes: CR LF, "run-time error F6501: READ(CON)", CR LF,
// "- <message>", CR LF.
std::string error_report_text(const RunError& error);

}  // namespace brevon
