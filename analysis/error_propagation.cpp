#include "analysis/error_propagation.h"

#include <cmath>
#include <unsupported/Eigen/AutoDiff>
#include <vector>

#include "analysis/polynomial.h"

namespace brevon::analysis {
namespace {

// Derivatives with respect to every coefficient, on the stack.
using Derivatives = Eigen::Matrix<double, Eigen::Dynamic, 1, 0, kMaxPropagatedCoefficients, 1>;
using Dual = Eigen::AutoDiffScalar<Derivatives>;

// The formulas read four numbers only: r_e and c2, c3, c4 about it. The
// Jacobian is taken in two steps, coefficients to those four (J, 4 x n) and
// those four to the constants (h, one row each), so that the formulas run on
// four derivatives instead of n and Cov(y) = h (J Cov(c) J^T) h^T.
using FormulaDerivatives = Eigen::Vector4d;
using FormulaDual = Eigen::AutoDiffScalar<FormulaDerivatives>;
using FormulaCovariance = Eigen::Matrix4d;
enum FormulaInput { kRe, kC2, kC3, kC4 };

// The coefficients the perturbation formulas read: c0 .. c4.
constexpr std::size_t kFormulaTerms = 5;

std::optional<double> standard_error(const FormulaDual& y, const FormulaCovariance& covariance) {
  const FormulaDerivatives& gradient = y.derivatives();
  const double variance = gradient.dot(covariance * gradient);
  if (!std::isfinite(variance) || variance < 0.0) return std::nullopt;
  return std::sqrt(variance);
}

}  // namespace

std::optional<PropagatedConstants> propagate_constants(const Eigen::VectorXd& c,
                                                       const std::optional<Eigen::MatrixXd>& covariance,
                                                       double expansion_point_bohr, bool move_to_minimum,
                                                       double reduced_mass_u) {
  const auto n = static_cast<int>(c.size());
  if (n < 1 || n > kMaxPropagatedCoefficients) return std::nullopt;
  const Dual zero(0.0, Derivatives::Zero(n));
  std::vector<Dual> coefficients;
  for (int j = 0; j < n; ++j) coefficients.emplace_back(c[j], n, j);

  Dual displacement = zero;
  if (move_to_minimum) {
    const std::vector<double> values(c.data(), c.data() + n);
    const auto minimum = find_minimum(values);
    if (!minimum) return std::nullopt;
    const Dual x0(*minimum, Derivatives::Zero(n));
    displacement = x0 - first_derivative(coefficients, x0) / second_derivative(coefficients, x0);
    coefficients = shifted(coefficients, displacement, kFormulaTerms);
  }
  // The formulas read c2, c3 and c4; above the fitted degree they are 0.
  coefficients.resize(kFormulaTerms, zero);
  const Dual re_bohr = expansion_point_bohr + displacement;
  const Dual* inputs[4] = {&re_bohr, &coefficients[2], &coefficients[3], &coefficients[4]};
  FormulaDual formula_inputs[4];
  for (int i = 0; i < 4; ++i) formula_inputs[i] = FormulaDual(inputs[i]->value(), 4, i);
  const auto y = perturbation_constants(formula_inputs[kC2], formula_inputs[kC3], formula_inputs[kC4],
                                        formula_inputs[kRe], reduced_mass_u);

  PropagatedConstants out;
  out.value = transformed(y, [](const ConstantInfo&, const FormulaDual& value) { return value.value(); });
  if (covariance) {
    using Jacobian = Eigen::Matrix<double, 4, Eigen::Dynamic, 0, 4, kMaxPropagatedCoefficients>;
    Jacobian jacobian(4, n);
    for (int i = 0; i < 4; ++i) jacobian.row(i) = inputs[i]->derivatives().transpose();
    // Coefficient-wise products: at these sizes the blocked kernels cost more than they save.
    const Jacobian spread = jacobian.lazyProduct(*covariance);
    const FormulaCovariance cov = spread.lazyProduct(jacobian.transpose());
    out.standard_error =
        transformed(y, [&cov](const ConstantInfo&, const FormulaDual& value) { return standard_error(value, cov); });
  }
  return out;
}

}  // namespace brevon::analysis
