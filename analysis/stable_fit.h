// Least-squares polynomial fits by an orthogonal factorisation of the
// centred and scaled design matrix, with the covariance of the coefficients.
#pragma once

#include <Eigen/Dense>
#include <optional>
#include <span>

namespace brevon::analysis {

struct PolynomialFit {
  Eigen::VectorXd coefficients;  // in powers of x, constant first (hartree/bohr^k)
  // s^2 (A^T A)^-1 in powers of x; empty optional when Npts <= N (no s^2).
  std::optional<Eigen::MatrixXd> covariance;
  std::optional<double> variance;  // s^2 = sum of squares / (Npts - N)
  double sum_of_squares = 0.0;     // of the residuals, hartree^2
  double half_window = 0.0;        // h: the largest |x|, the abscissa's scale
};

// Fits a polynomial of the degree to the energies at the displacements x from
// the expansion point. Empty when the design matrix has a rank below
// degree + 1 (too few distinct points) or the points are not finite.
std::optional<PolynomialFit> fit_polynomial(std::span<const double> x, std::span<const double> energy,
                                            int degree);

// The 2-norm condition number of the design matrix in t = x / h (its largest
// singular value over its smallest); empty when the smallest is 0.
std::optional<double> scaled_condition_number(std::span<const double> x, int degree, double half_window);

}  // namespace brevon::analysis
