// Standard errors of the perturbation-theory constants, propagated from the
// covariance of the fitted coefficients: Cov(y) = J Cov(c) J^T with J the
// Jacobian of the whole road from the coefficients to the constants (the
// move of the expansion point to the minimum, the re-expansion about it and
// the perturbation formulas).
//
// The Jacobian is forward-mode automatic differentiation (Eigen's
// AutoDiffScalar) through the same template text that gives the values: its
// derivatives are exact to rounding, with no step size to choose, and the
// formulas are written once, so the derivatives cannot drift from them.
// The move to the minimum enters as one Newton step x = x0 - P'(x0)/P''(x0)
// from the converged minimum x0, whose derivative is the implicit-function
// derivative dx/dc = -(dP'/dc)/P'' because P'(x0) is 0.
#pragma once

#include <Eigen/Dense>
#include <optional>

#include "analysis/perturbation.h"

namespace brevon::analysis {

// The largest coefficient vector the propagation takes (Norder 13).
inline constexpr int kMaxPropagatedCoefficients = 14;

struct PropagatedConstants {
  ConstantSet<double> value;                         // at the fit's coefficients
  ConstantSet<std::optional<double>> standard_error;  // empty without a covariance
};

// c: the coefficients about expansion_point_bohr; move_to_minimum: the
// constants are taken at the minimum of the fit nearest the expansion point
// (as the report does with Nexpnd 0), otherwise at the expansion point.
// Empty when there is no minimum to move to or more coefficients than
// kMaxPropagatedCoefficients.
std::optional<PropagatedConstants> propagate_constants(const Eigen::VectorXd& c,
                                                       const std::optional<Eigen::MatrixXd>& covariance,
                                                       double expansion_point_bohr, bool move_to_minimum,
                                                       double reduced_mass_u);

}  // namespace brevon::analysis
