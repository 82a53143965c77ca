// The records of a case's analysis that its steps fill and read: estimates,
// the stable refit, the degree scan's rows, the constants with error bars,
// Dunham's constants and the recommended values. Plain values; the steps
// include this header, never the file that calls them.
//
// Units: distances in bohr unless a name says angstrom, energies in hartree,
// coefficients in hartree/bohr^k, spectroscopic constants in the units their
// names give (cm-1, MHz, kHz).
#pragma once

#include <optional>
#include <vector>

#include "spectro/constant_set.h"

namespace brevon::analysis {

// A value with its standard error (one standard deviation).
struct Estimate {
  std::optional<double> value;
  std::optional<double> standard_error;
};

// The case's model (degree Norder, the deck's points, about the final
// expansion point) solved by a rank-revealing QR factorisation on the centred
// and scaled abscissa instead of the normal equations.
struct StableFit {
  std::vector<double> coefficients;                    // C(1..N) in powers of x, constant first
  std::vector<std::optional<double>> standard_errors;  // sqrt of diag s^2 (A^T A)^-1; empty optionals when Npts <= N
  std::optional<double> condition_number;              // 2-norm condition of the scaled design matrix
  // The largest |C_report(k) - C_stable(k)| h^k over k, relative to the
  // largest |C_stable(k)| h^k with k >= 1 (h the half-window): how far the
  // report's curve is from the stable one over the window, as a fraction of
  // the curve's rise there.
  std::optional<double> max_relative_difference;
  double half_window_bohr = 0.0;  // h: the largest |distance - expansion point|
  std::optional<double> variance_hartree2;  // s^2 = sum of squares / (Npts - N)
};

// A constant that may be missing (a degree too low, a value not finite).
using OptionalConstants = ConstantSet<std::optional<double>>;

// The stable fit of one degree, moved to its minimum, and its constants.
struct DegreeScanRow {
  int norder = 0;
  std::optional<double> sigma_hartree;  // sqrt(sum of squares / Npts), as the report defines it
  OptionalConstants values;
  // Propagated from the covariance of that degree's fit as the case's
  // constants' are from the case's; empty where the value is, or where
  // Npts <= N leaves no scatter to estimate.
  OptionalConstants standard_error;
};

// The constants a degree scan shows, in its JSON rows and its table on the
// page, in their order: those the degree moves most.
inline constexpr Constant kDegreeScanShown[] = {Constant::re, Constant::omega_e, Constant::omega_e_x_e,
                                                Constant::alpha_e, Constant::be_mhz};

// The report's constants with standard errors propagated from the stable
// fit's covariance. Each value is the report's double before rounding.
using ConstantsWithErrors = ConstantSet<Estimate>;

// Dunham's Y(l,j) in cm-1 from the a_i of the stable fit about its minimum,
// and the fundamental G(1) - G(0) = Y10 + 2 Y20 + 13/4 Y30 of the Dunham
// series beside the second-order omega_e - 2 omega_e x_e.
struct DunhamConstants {
  std::optional<double> y00, y10, y20, y30, y01, y11, y21, y02, y12;
  std::optional<double> fundamental_cm;
  std::optional<double> second_order_fundamental_cm;
};

// A constant as the analysis recommends it (recommended_values.h): the value
// at the chosen degree, an uncertainty that covers its standard error and
// the spread over the degrees that fit as well, and those degrees. Empty
// value and uncertainty, and no degrees, when no degree qualifies.
struct RecommendedValue {
  std::optional<double> value;
  std::optional<double> uncertainty;
  std::vector<int> degrees;
};

using RecommendedConstants = ConstantSet<RecommendedValue>;

}  // namespace brevon::analysis
