// Have the constants converged with the degree of the fit? The deck's degree
// against every higher degree of the scan (up to 13, as the points allow).
//
// A higher degree differs when its value moves from the deck's by more than
// the larger of the two degrees' standard errors and 0.1 % of the deck's
// value: a move within its error bar is the scatter of the points, and one
// below 0.1 % is below what a user reads from omega_e or omega_e x_e. When
// any degree differs, the warning gives the range the constant covers over
// the deck's degree and all higher ones, not the step to the next degree
// only: a constant can hold still for one degree and move over the next four.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_records.h"

namespace brevon::analysis {

inline constexpr double kConvergedFraction = 1e-3;

// The sentences for omega_e and omega_e x_e, or the one saying that the scan
// has no degree above the deck's.
std::vector<std::string> degree_convergence_warnings(const std::vector<DegreeScanRow>& rows, int norder);

// The degrees a constant's sentence names, the deck's and every higher one
// with a value, when it has not converged by the rule above; empty when it
// has (or has no sentence: only omega_e and omega_e x_e are checked).
std::vector<int> unconverged_degrees(const std::vector<DegreeScanRow>& rows, int norder, Constant id);

}  // namespace brevon::analysis
