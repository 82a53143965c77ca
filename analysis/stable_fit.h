// Least-squares polynomial fits by an orthogonal factorisation of the
// centred and scaled design matrix, with the covariance of the coefficients.
//
// Both fits below decide the rank by one rule: a column of the scaled design
// matrix (Npts rows, N columns) is independent of those before it when its
// pivot |R(j,j)| exceeds eps * max(Npts, N) times the largest pivot, the
// tolerance that LAPACK-based rank decisions (NumPy's matrix_rank, MATLAB's
// rank) put on singular values. A smaller pivot is rounding error: the fit
// that needs that column does not exist.
#pragma once

#include <Eigen/Dense>
#include <optional>
#include <span>
#include <vector>

namespace brevon::analysis {

struct PolynomialFit {
  Eigen::VectorXd coefficients;  // in powers of x, constant first (hartree/bohr^k)
  // s^2 (A^T A)^-1 in powers of x; empty optional when Npts <= N (no s^2).
  std::optional<Eigen::MatrixXd> covariance;
  std::optional<double> variance;  // s^2 = sum of squares / (Npts - N)
  double sum_of_squares = 0.0;     // of the residuals, hartree^2
  double half_window = 0.0;        // h: the largest |x|, the abscissa's scale (1 when it is 0)
  // The 2-norm condition number of the design matrix in t = x / h, from the
  // factorisation's R (scaled_condition_number's figure to about cond * eps
  // relative); empty when it is not finite.
  std::optional<double> condition_number;
};

// Fits a polynomial of the degree to the energies at the displacements x from
// the expansion point. Empty when the design matrix has a rank below
// degree + 1 (too few distinct points) or the points are not finite; a
// constant fits points that all lie at the expansion point.
std::optional<PolynomialFit> fit_polynomial(std::span<const double> x, std::span<const double> energy,
                                            int degree);

// The fit of one degree among several: its coefficients in powers of x, its
// sum of squares and the covariance of its coefficients.
struct DegreeFit {
  std::vector<double> coefficients;
  double sum_of_squares = 0.0;
  // s^2 (A^T A)^-1 in powers of x, as PolynomialFit's; empty when Npts <= N.
  std::optional<Eigen::MatrixXd> covariance;
};

// The fits of every degree 0 .. max_degree at once (index = degree), from one
// Householder QR factorisation of the scaled design matrix of max_degree: its
// first k columns are the design matrix of degree k - 1, and they factor as
// the first k columns of Q times the leading k x k block of R. No column
// pivoting, which would break that nesting; the scaled basis does not need
// it (cond ~1e4 at degree 13). The inverse of an upper triangle nests the
// same way, so one inverse of R gives every degree's (A^T A)^-1. A degree
// whose columns are dependent to rounding (too few distinct points) is
// empty, and so is every one above it.
std::vector<std::optional<DegreeFit>> fit_every_degree(std::span<const double> x, std::span<const double> energy,
                                                       int max_degree);

// The 2-norm condition number of the design matrix in t = x / h (its largest
// singular value over its smallest); empty when the smallest is 0.
std::optional<double> scaled_condition_number(std::span<const double> x, int degree, double half_window);

}  // namespace brevon::analysis
