// The second-order perturbation-theory constants of an isotopic molecule from
// the potential constants at the equilibrium distance, written as a template
// so that one text gives the values (double) and their derivatives (a
// forward-mode derivative scalar) for the error bars.
//
// The conversion factors and the grouping of every formula are those of the
// report's constants, so that in double, fed the report's coefficients, the
// results are the report's doubles bit for bit.
#pragma once

#include <cmath>

#include "spectro/constant_set.h"
#include "spectro/physical_constants.h"

namespace brevon::analysis {

// c2, c3, c4: the coefficients of x^2, x^3, x^4 (hartree/bohr^k) of the
// potential about re_bohr; reduced_mass_u in u. No checks: a negative c2 or
// a zero mass gives non-finite results, for the caller to test.
template <class Scalar>
ConstantSet<Scalar> perturbation_constants(const Scalar& c2, const Scalar& c3, const Scalar& c4, const Scalar& re_bohr,
                                           double reduced_mass_u) {
  using std::sqrt;
  const double reduced_mass_kg = reduced_mass_u / (physical::kAvogadro * 1000.0);
  const Scalar re_metre = re_bohr * physical::kBohrAngstrom * physical::kMetrePerAngstrom;
  // Force constants in atomic units.
  const Scalar k = c2 * 2.0;
  const Scalar f3 = c3 * 6.0;
  const Scalar f4 = c4 * 24.0;
  // Harmonic frequency in Hz and cm-1.
  const double bohr_metre = physical::kBohrAngstrom * physical::kMetrePerAngstrom;
  const double bohr_metre_squared = bohr_metre * bohr_metre;
  const Scalar frequency_argument = (physical::kHartreeJoule * k) / bohr_metre_squared / reduced_mass_kg;
  const Scalar nu = (1.0 / (physical::kPi * 2.0)) * sqrt(frequency_argument);
  const Scalar omega_e = nu / physical::kLightSpeed;
  // Rotational constant in Hz, MHz and cm-1.
  const Scalar b_hz =
      (physical::kPlanck / (physical::kPi * physical::kPi * reduced_mass_kg * 8.0)) * (1.0 / (re_metre * re_metre));
  const Scalar b_e = b_hz / physical::kLightSpeed;
  // Centrifugal distortion constant in kHz.
  const Scalar de_khz = ((b_e * b_e * b_e * 4.0) / (omega_e * omega_e)) * physical::kLightSpeed / 1000.0;
  // Vibration-rotation constant; re in bohr, so re f3 / k is dimensionless.
  const Scalar alpha_hz = (1.0 + (re_bohr * f3) / (k * 3.0)) * (-(b_hz * b_hz * 6.0) / nu);
  const Scalar alpha_e = alpha_hz / physical::kLightSpeed;
  // Anharmonicity constant.
  const Scalar quartic_term = (re_bohr * re_bohr * f4) / k;
  const Scalar bracket = 1.0 + (omega_e * alpha_e) / (b_e * b_e * 6.0);
  const Scalar omega_e_x_e = (quartic_term - (bracket * bracket) * 15.0) * (-(b_e / 8.0));
  return {re_bohr * physical::kBohrAngstromPrinted, b_hz / 1e6, b_e, alpha_e, de_khz, omega_e, omega_e_x_e};
}

}  // namespace brevon::analysis
