// The physical constants and units of the whole program, each named by what
// it is: the report's own (which its formulas, and the analysis' copy of
// them, read so as to give the report's doubles bit for bit), and CODATA
// 2018's (which brevon-deck converts a scan's units with, and the analysis
// reads a typed energy's digits in). Nothing else spells a factor.
#pragma once

#include <string_view>

namespace brevon::physical {

// The report's constants.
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
// and not the constants above.
inline constexpr double kReportCmPerHartree = 219474.59375;
inline constexpr double kBohrAngstromPrinted = 0.5291772484779358;  // angstrom per bohr

static_assert(kReportCmPerHartree == static_cast<double>(219474.6f));
static_assert(kBohrAngstromPrinted == static_cast<double>(0.52917725f));

// E_h / (h c) = 219474.6292 cm-1 and 1 u = (1 g / N_A) / m_e = 1822.888489
// electron masses with m_e = hbar^2 / (E_h a_0^2), from the report's
// constants above: the levels computed with them have the report's omega_e
// and B_e as their harmonic and rigid limits.
inline constexpr double kReportConstantsCmPerHartree = kHartreeJoule / (kPlanck * kLightSpeed);
inline constexpr double kReportConstantsElectronMassesPerU =
    (1.0 / (kAvogadro * 1000.0)) * kHartreeJoule * (kBohrAngstrom * kMetrePerAngstrom) *
    (kBohrAngstrom * kMetrePerAngstrom) * (2.0 * kPi / kPlanck) * (2.0 * kPi / kPlanck);

// CODATA 2018.
inline constexpr double kCodataAngstromPerBohr = 0.529177210903;
inline constexpr double kCodataCmPerHartree = 219474.6313632;
inline constexpr double kCodataElectronVoltPerHartree = 27.211386245988;
// The hartree energy 4.3597447222071e-18 J times the Avogadro constant
// 6.02214076e23 /mol, to 17 digits: 2625.49963947982540... kJ/mol, and that
// over 4.184 J a calorie, 627.50947406305578... kcal/mol.
inline constexpr double kCodataKilojoulePerMolePerHartree = 2625.4996394798254;
inline constexpr double kCodataKilocaloriePerMolePerHartree = 627.50947406305579;
inline constexpr double kCodataElectronMassesPerU = 1822.888486209;
// 1 e a0 = 1.602176634e-19 C x 5.29177210903e-11 m over 1e-21 / c C m.
inline constexpr double kCodataDebyePerAtomicUnit = 2.541746473;
// The Planck constant in erg s and the second radiation constant h c / k
// in cm K, of the line intensities.
inline constexpr double kCodataPlanckErgSecond = 6.62607015e-27;
inline constexpr double kCodataSecondRadiationConstant = 1.438776877;

// A unit a scan may give a quantity in: how many of it make one atomic unit
// (bohr, hartree, e a0), in CODATA 2018.
struct Unit {
  std::string_view name;   // as the command line names it, lower case
  std::string_view label;  // as titles and messages write it ("eV")
  double per_atomic_unit;
};

inline constexpr Unit kDistanceUnits[] = {
    {"bohr", "bohr", 1.0},
    {"angstrom", "angstrom", kCodataAngstromPerBohr},
};

inline constexpr Unit kEnergyUnits[] = {
    {"hartree", "hartree", 1.0},
    {"ev", "eV", kCodataElectronVoltPerHartree},
    {"kcal/mol", "kcal/mol", kCodataKilocaloriePerMolePerHartree},
    {"kj/mol", "kJ/mol", kCodataKilojoulePerMolePerHartree},
    {"cm-1", "cm-1", kCodataCmPerHartree},
};

inline constexpr Unit kDipoleUnits[] = {
    {"debye", "debye", kCodataDebyePerAtomicUnit},
    {"au", "e a0", 1.0},
};

}  // namespace brevon::physical
