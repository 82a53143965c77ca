#include "spectro/specpt.h"

#include <cstdint>
#include <string>

#include "fit/case_data.h"
#include "spectro/constants.h"
#include "spectro/isotab.h"
#include "textio/edit_list.h"
#include "textio/freeform_writer.h"
#include "textio/units.h"

namespace brevon {
namespace {

void check_isotope_number(std::int32_t number) {
  if (number < 1 || number > kIsotopeSlots) {
    throw input_error("isotope number " + std::to_string(number) + " is outside the range 1 to " +
                      std::to_string(kIsotopeSlots) + ".");
  }
}

void write_constants(const IsotopeSlot& a, const IsotopeSlot& b, const SpectroscopicConstants& k,
                     double c0) {
  static const EditList masses(
      "(/,/,10X,'Spectroscopic constants using 2nd-order PT',/,/,3X,'Atomic Masses: ',F10.6,',',"
      "F10.6,' for isotopes (',A6,',',A6,')',/,/)");
  static const EditList end_points(
      "(3X,'Energy of leftmost point in units of omega_e:  ',F5.2,/,3X,"
      "'Energy of rightmost point in units of omega_e: ',F5.2,/,/)");
  static const EditList constants(
      "(1X,5X,'Bond length (Angstroms)................. ',F9.5,/,/,6X,"
      "'Rotational constant (MHz)............... ',F9.1,/,/,6X,"
      "'Vibration-rotation constant (cm-1)...... ',F9.5,/,/,6X,"
      "'Centrifugal distortion constant (kHz)... ',F9.2,/,/,6X,"
      "'Harmonic frequency (cm-1)............... ',F9.2,/,/,6X,"
      "'Anharmonicity constant (cm-1)........... ',F9.2,/,/)");
  static const EditList summary("(/,/,F16.8,2X,'...',F9.5,2X,F9.2,2X,F9.2,2X,F9.5)");
  static const EditList column("(/,/,F16.10,/,/,/,/,F9.5,/,/,F9.2,/,F9.2,/,F9.5,/,/,F9.1,/,F9.2,/,/)");

  ReportStream& report = report_unit();
  write_statement(report, masses, {a.mass, b.mass, a.label, b.label});
  write_freeform(report, {"Reduced Mass=", k.reduced_mass});
  write_statement(report, end_points, {k.energy_first_in_omega, k.energy_last_in_omega});
  write_statement(report, constants,
                  {k.bond_length_angstrom, k.rotational_constant_mhz, k.vibration_rotation_cm,
                   k.centrifugal_distortion_khz, k.harmonic_frequency_cm, k.anharmonicity_cm});
  write_statement(report, summary,
                  {c0, k.bond_length_angstrom, k.harmonic_frequency_cm, k.anharmonicity_cm,
                   k.vibration_rotation_cm});
  write_statement(report, column,
                  {c0, k.bond_length_angstrom, k.harmonic_frequency_cm, k.anharmonicity_cm,
                   k.vibration_rotation_cm, k.rotational_constant_mhz, k.centrifugal_distortion_khz});
}

}  // namespace

SpecptOutcome SPECPT(const double* coefficients, double shift) {
  const CaseData& data = case_data();
  // Nothing is kept between cases: a null isotope number reads as 0.
  std::int32_t isotope_a = 0;
  std::int32_t isotope_b = 0;
  const FreeformTarget targets[] = {&isotope_a, &isotope_b};
  deck_unit().read_freeform(targets);
  check_isotope_number(isotope_a);
  check_isotope_number(isotope_b);
  IsotopeSlot a = ISOTAB(isotope_a);
  IsotopeSlot b = ISOTAB(isotope_b);

  PotentialAtMinimum potential{};
  potential.c0 = coefficients[0];
  potential.c2 = coefficients[2];
  potential.c3 = coefficients[3];
  potential.c4 = coefficients[4];
  potential.re_bohr = shift;
  // With no points E(Npts) is not defined; the fit is singular before this.
  potential.e_first = data.E[0];
  potential.e_last = data.E[data.Npts > 0 ? data.Npts - 1 : 0];

  // All computation is done before the first line is written.
  SpectroscopicConstants constants = spectroscopic_constants(potential, a.mass, b.mass);
  write_constants(a, b, constants, potential.c0);
  return SpecptOutcome{isotope_a, isotope_b, a, b, constants};
}

}  // namespace brevon
