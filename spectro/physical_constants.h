// The physical constants and conversion factors of the spectroscopic
// constants, read by the report's formulas and by the analysis' copy of them
// (which must give the report's doubles bit for bit).
#pragma once

namespace brevon::physical {

inline constexpr double kAvogadro = 6.0221367e23;       // per mole
inline constexpr double kBohrAngstrom = 0.529177249;    // bohr radius, angstrom
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kHartreeJoule = 4.3597482e-18;  // J
inline constexpr double kLightSpeed = 29979245800.0;    // cm/s
inline constexpr double kPlanck = 6.6260755e-34;        // J s
inline constexpr double kMetrePerAngstrom = 1e-10;

// The report's own rounded values: 219474.6 (the hartree in cm-1) and
// 0.52917725 (the bohr of the printed bond length) in single precision,
// widened to double. The report uses these widened values, not the decimals
// and not the exact constants above.
inline constexpr double kHartreeWavenumber = 219474.59375;            // cm-1 per hartree
inline constexpr double kBohrAngstromPrinted = 0.5291772484779358;    // angstrom per bohr

static_assert(kHartreeWavenumber == static_cast<double>(219474.6f));
static_assert(kBohrAngstromPrinted == static_cast<double>(0.52917725f));

}  // namespace brevon::physical
