#include "analysis/stable_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brevon::analysis {
namespace {

// T(k, j) = t_k^j with t = x / h: every column lies within [-1, 1], so the
// powers neither swamp nor vanish (cond ~1e2..1e3 at degree 6..10 over a
// typical window, where the raw powers of x give 1e4..1e8).
Eigen::MatrixXd scaled_design_matrix(std::span<const double> x, int degree, double half_window) {
  const auto points = static_cast<Eigen::Index>(x.size());
  Eigen::MatrixXd design(points, degree + 1);
  for (Eigen::Index k = 0; k < points; ++k) {
    const double t = x[k] / half_window;
    double power = 1.0;
    for (int j = 0; j <= degree; ++j) {
      design(k, j) = power;
      power *= t;
    }
  }
  return design;
}

// The 2-norm condition number of a matrix of full column rank: its largest
// singular value over its smallest; empty when the smallest is 0.
std::optional<double> condition_of(const Eigen::MatrixXd& matrix) {
  // Singular values only: the condition number needs no singular vectors.
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(matrix);
  const auto& values = svd.singularValues();
  const double smallest = values[values.size() - 1];
  if (!(smallest > 0.0)) return std::nullopt;
  const double condition = values[0] / smallest;
  if (!std::isfinite(condition)) return std::nullopt;
  return condition;
}

// The same number from the factor R of T P = Q R (Q orthogonal, so T and R
// have the same singular values) and R^-1 R^-T: sigma_max^2 is the largest
// eigenvalue of R^T R and 1 / sigma_min^2 that of R^-1 R^-T. A largest
// eigenvalue of a symmetric matrix is computed to about eps relative,
// whatever the condition, and a symmetric eigensolver on N x N takes a
// fraction of the time of Jacobi's SVD.
std::optional<double> condition_from_factor(const Eigen::MatrixXd& r, const Eigen::MatrixXd& r_inverse_squared) {
  const auto largest_eigenvalue = [](const Eigen::MatrixXd& symmetric) {
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(symmetric, Eigen::EigenvaluesOnly);
    return solver.info() == Eigen::Success ? solver.eigenvalues().maxCoeff() : std::nan("");
  };
  const double condition =
      std::sqrt(largest_eigenvalue(r.transpose() * r) * largest_eigenvalue(r_inverse_squared));
  if (!std::isfinite(condition) || !(condition > 0.0)) return std::nullopt;
  return condition;
}

// The one rank rule of both fits (see the header): a pivot of R counts when
// it exceeds this multiple of the largest pivot.
double rank_tolerance(Eigen::Index rows, Eigen::Index columns) {
  return std::numeric_limits<double>::epsilon() * double(std::max(rows, columns));
}

double largest_magnitude(std::span<const double> x) {
  double largest = 0.0;
  for (double value : x) largest = std::max(largest, std::fabs(value));
  return largest;
}

}  // namespace

std::optional<PolynomialFit> fit_polynomial(std::span<const double> x, std::span<const double> energy,
                                            int degree) {
  const int n = degree + 1;
  if (degree < 0 || x.empty() || x.size() != energy.size()) return std::nullopt;
  const auto points = static_cast<Eigen::Index>(x.size());
  PolynomialFit fit;
  // Scaling: centre at the expansion point (x is already the displacement
  // from it), divide by the half-window h, subtract the lowest energy.
  fit.half_window = largest_magnitude(x);
  if (!std::isfinite(fit.half_window)) return std::nullopt;
  // Every point at the expansion point: a constant is all they can fit, and
  // any scale will do.
  const double scale = fit.half_window > 0.0 ? fit.half_window : 1.0;
  const double energy_offset = *std::min_element(energy.begin(), energy.end());
  if (!std::isfinite(energy_offset)) return std::nullopt;
  const Eigen::MatrixXd design = scaled_design_matrix(x, degree, scale);
  Eigen::VectorXd rise(points);
  for (Eigen::Index k = 0; k < points; ++k) rise[k] = energy[k] - energy_offset;

  // ColPivHouseholderQR: a least-squares solve through orthogonal
  // transformations works with cond(T) where the normal equations work with
  // cond(T)^2, and the column pivoting reveals a rank deficiency (repeated
  // distances, fewer distinct points than coefficients) instead of dividing
  // by a pivot that is only rounding error.
  Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(design);
  qr.setThreshold(rank_tolerance(points, n));
  if (qr.rank() < n) return std::nullopt;
  const Eigen::VectorXd scaled = qr.solve(rise);
  fit.sum_of_squares = (design * scaled - rise).squaredNorm();
  const Eigen::MatrixXd r = qr.matrixR().topLeftCorner(n, n).triangularView<Eigen::Upper>();
  const Eigen::MatrixXd r_inverse = r.triangularView<Eigen::Upper>().solve(Eigen::MatrixXd::Identity(n, n));
  const Eigen::MatrixXd permuted = r_inverse * r_inverse.transpose();
  fit.condition_number = condition_from_factor(r, permuted);

  // (T^T T)^-1 = P R^-1 R^-T P^T from T P = Q R.
  Eigen::MatrixXd scaled_covariance;
  if (points > n) {
    fit.variance = fit.sum_of_squares / double(points - n);
    scaled_covariance = qr.colsPermutation() * permuted * qr.colsPermutation().transpose();
    scaled_covariance *= *fit.variance;
  }

  // Unscaling, the inverse of the scaling above: C(j) = b(j) / h^j, the
  // offset back on the constant term, and Cov(C) = D Cov(b) D with
  // D = diag(1 / h^j).
  Eigen::VectorXd unscale(n);
  double power = 1.0;
  for (int j = 0; j < n; ++j) {
    unscale[j] = 1.0 / power;
    power *= scale;
  }
  fit.coefficients = scaled.cwiseProduct(unscale);
  fit.coefficients[0] += energy_offset;
  if (points > n) fit.covariance = unscale.asDiagonal() * scaled_covariance * unscale.asDiagonal();
  if (!fit.coefficients.allFinite()) return std::nullopt;
  return fit;
}

std::vector<std::optional<DegreeFit>> fit_every_degree(std::span<const double> x, std::span<const double> energy,
                                                       int max_degree) {
  std::vector<std::optional<DegreeFit>> fits(std::size_t(std::max(max_degree + 1, 0)));
  const auto points = static_cast<Eigen::Index>(x.size());
  if (max_degree < 0 || x.empty() || x.size() != energy.size()) return fits;
  const int columns = int(std::min<Eigen::Index>(max_degree + 1, points));
  // Scaling, as for one fit.
  const double half_window = largest_magnitude(x);
  const double energy_offset = *std::min_element(energy.begin(), energy.end());
  if (!(half_window > 0.0) || !std::isfinite(half_window) || !std::isfinite(energy_offset)) return fits;
  const Eigen::MatrixXd design = scaled_design_matrix(x, columns - 1, half_window);
  Eigen::VectorXd rise(points);
  for (Eigen::Index k = 0; k < points; ++k) rise[k] = energy[k] - energy_offset;

  // HouseholderQR, unpivoted, so that every leading block is a fit of its own.
  const Eigen::HouseholderQR<Eigen::MatrixXd> qr(design);
  const Eigen::VectorXd projected = qr.householderQ().adjoint() * rise;  // Q^T y
  const auto& packed = qr.matrixQR();
  double largest_pivot = 0.0;
  for (int j = 0; j < columns; ++j) largest_pivot = std::max(largest_pivot, std::fabs(packed(j, j)));
  const double negligible = largest_pivot * rank_tolerance(points, columns);
  int usable = 0;  // the leading columns whose pivots are more than rounding
  while (usable < columns && std::fabs(packed(usable, usable)) > negligible) ++usable;
  if (usable == 0) return fits;
  // (T_n^T T_n)^-1 = U_n U_n^T with U_n the leading n x n block of U = R^-1.
  // U is upper triangular, so U_n U_n^T is U_(n-1) U_(n-1)^T bordered by
  // zeros plus u u^T, u the head of U's column n - 1: one rank-one update a
  // degree.
  const Eigen::MatrixXd r_inverse = packed.topLeftCorner(usable, usable).triangularView<Eigen::Upper>().solve(
      Eigen::MatrixXd::Identity(usable, usable));
  Eigen::MatrixXd gram = Eigen::MatrixXd::Zero(usable, usable);
  Eigen::VectorXd powers(usable);  // h^j: C(j) = b(j) / h^j
  double power = 1.0;
  for (int j = 0; j < usable; ++j) {
    powers[j] = power;
    power *= half_window;
  }
  const Eigen::VectorXd unscale = powers.cwiseInverse();
  for (int n = 1; n <= usable; ++n) {
    const Eigen::VectorXd scaled =
        packed.topLeftCorner(n, n).triangularView<Eigen::Upper>().solve(projected.head(n));
    DegreeFit fit;
    fit.sum_of_squares = projected.tail(points - n).squaredNorm();
    // Unscaling, as for one fit.
    fit.coefficients.resize(std::size_t(n));
    for (int j = 0; j < n; ++j) fit.coefficients[std::size_t(j)] = scaled[j] / powers[j];
    fit.coefficients[0] += energy_offset;
    if (!std::all_of(fit.coefficients.begin(), fit.coefficients.end(), [](double c) { return std::isfinite(c); })) break;
    const auto column = r_inverse.col(n - 1).head(n);
    gram.topLeftCorner(n, n).noalias() += column * column.transpose();
    if (points > n) {
      const double variance = fit.sum_of_squares / double(points - n);
      const auto d = unscale.head(n).asDiagonal();
      fit.covariance = variance * (d * gram.topLeftCorner(n, n) * d);
    }
    fits[std::size_t(n - 1)] = std::move(fit);
  }
  return fits;
}

std::optional<double> scaled_condition_number(std::span<const double> x, int degree, double half_window) {
  // Fewer points than coefficients: the matrix has no full column rank.
  if (degree < 0 || x.size() < std::size_t(degree) + 1 || !(half_window > 0.0)) return std::nullopt;
  return condition_of(scaled_design_matrix(x, degree, half_window));
}

}  // namespace brevon::analysis
