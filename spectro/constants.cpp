#include "spectro/constants.h"

#include <cmath>

#include "spectro/physical_constants.h"
#include "textio/run_error.h"
#include "textio/traps.h"

namespace brevon {
namespace {

using namespace physical;

// The power operation x**2: the square formed with the floating-point traps
// masked, so that an overflow is this operation's own error.
// Throws RunError M6203 ("**: OVERFLOW error") when the square is infinite.
double power_square(double x) {
  double square;
  {
    TrapsMasked masked;
    // Volatile, so that the product is formed while the traps are masked.
    volatile double operand = x;
    volatile double product = operand * operand;
    square = product;
  }
  if (std::isinf(square)) throw make_error("M6203", kMath);
  return square;
}

// The square root, with its own domain check.
// Throws RunError M6201 ("sqrt: DOMAIN error") for a negative argument.
double checked_sqrt(double x) {
  if (x < 0.0) throw make_error("M6201", kMath);
  return std::sqrt(x);
}

// The reduced mass in u and in kg.
struct ReducedMass {
  double u, kg;
};

ReducedMass reduced_mass(double mass_a, double mass_b) {
  const double u = (mass_b * mass_a) / (mass_b + mass_a);
  return ReducedMass{u, u / (kAvogadro * 1000.0)};
}

// The harmonic frequency in Hz (nu) and in cm-1 (omega_e) from the force
// constant k (hartree/bohr^2): the square of the bohr in metres first, then
// the two divisions in order.
struct HarmonicFrequency {
  double nu, omega_e;
};

HarmonicFrequency harmonic_frequency(double k, double reduced_mass_kg) {
  const double bohr_metre_squared = power_square(kBohrAngstrom * kMetrePerAngstrom);
  const double frequency_argument = (kHartreeJoule * k) / bohr_metre_squared / reduced_mass_kg;
  const double nu = (1.0 / (kPi * 2.0)) * checked_sqrt(frequency_argument);
  return HarmonicFrequency{nu, nu / kLightSpeed};
}

}  // namespace

bool harmonic_frequency_is_zero(double c2, double mass_a, double mass_b) {
  const TrapsMasked masked;
  return harmonic_frequency(c2 * 2.0, reduced_mass(mass_a, mass_b).kg).omega_e == 0.0;
}

SpectroscopicConstants spectroscopic_constants(const PotentialAtMinimum& potential,
                                               double mass_a, double mass_b) {
  const double re = potential.re_bohr;
  SpectroscopicConstants out{};
  // Reduced mass, in u and in kg.
  const ReducedMass mu = reduced_mass(mass_a, mass_b);
  out.reduced_mass_u = mu.u;
  const double reduced_mass_kg = mu.kg;
  // Bond length in metres.
  const double re_metre = re * kBohrAngstrom * kMetrePerAngstrom;
  // Force constants in atomic units.
  const double k = potential.c2 * 2.0;
  const double f3 = potential.c3 * 6.0;
  const double f4 = potential.c4 * 24.0;
  // Harmonic frequency.
  const HarmonicFrequency frequency = harmonic_frequency(k, reduced_mass_kg);
  const double nu = frequency.nu;
  const double omega_e = frequency.omega_e;
  out.values.omega_e_cm = omega_e;
  // End-point energies above c0 in units of omega_e.
  out.energy_first_in_omega = ((potential.e_first - potential.c0) * kReportCmPerHartree) / omega_e;
  out.energy_last_in_omega = ((potential.e_last - potential.c0) * kReportCmPerHartree) / omega_e;
  // Rotational constant in Hz, MHz and cm-1.
  const double b_hz = (kPlanck / (kPi * kPi * reduced_mass_kg * 8.0)) * (1.0 / (re_metre * re_metre));
  out.values.be_mhz = b_hz / 1e6;
  const double b_e = b_hz / kLightSpeed;
  out.values.be_cm = b_e;
  // Centrifugal distortion constant in kHz.
  out.values.de_khz =
      ((b_e * b_e * b_e * 4.0) / (omega_e * omega_e)) * kLightSpeed / 1000.0;
  // Vibration-rotation constant; re in bohr, so re f3 / k is dimensionless.
  const double alpha_hz = (1.0 + (re * f3) / (k * 3.0)) * (-(b_hz * b_hz * 6.0) / nu);
  const double alpha_e = alpha_hz / kLightSpeed;
  out.values.alpha_e_cm = alpha_e;
  // Anharmonicity constant, left to right: the quartic term, then the bracket
  // squared by the power operation.
  const double quartic_term = (re * re * f4) / k;
  const double bracket = 1.0 + (omega_e * alpha_e) / (b_e * b_e * 6.0);
  const double bracket_squared = power_square(bracket);
  out.values.omega_e_x_e_cm = (quartic_term - bracket_squared * 15.0) * (-(b_e / 8.0));
  // Printed bond length, with the single-precision bohr.
  out.values.re_angstrom = re * kBohrAngstromPrinted;
  return out;
}

}  // namespace brevon
