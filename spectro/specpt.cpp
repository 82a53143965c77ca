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

// What SPECPT computes the constants from, kept while it computes them for
// the note that explains an arithmetic error report.
struct ConstantsInput {
  bool computing = false;
  std::int32_t isotope_a = 0, isotope_b = 0;
  double mass_a = 0.0, mass_b = 0.0;
  double c2 = 0.0;
  double shift = 0.0;
  bool moved_to_minimum = false;  // Nexpnd 0: the search placed the expansion point
};

ConstantsInput g_input;

std::string empty_slot_sentence(const ConstantsInput& in) {
  const bool a_empty = in.mass_a == 0.0;
  const bool b_empty = in.mass_b == 0.0;
  if (a_empty && b_empty && in.isotope_a != in.isotope_b) {
    return "isotope numbers " + std::to_string(in.isotope_a) + " and " + std::to_string(in.isotope_b) +
           " name empty slots of the isotope table";
  }
  return "isotope number " + std::to_string(a_empty ? in.isotope_a : in.isotope_b) +
         " names an empty slot of the isotope table";
}

std::string negative_curvature_sentence(const ConstantsInput& in) {
  const std::string start =
      "the second derivative at the expansion point (" + bohr_text(in.shift) + " bohr) is negative: ";
  if (in.moved_to_minimum) return start + "it is a maximum of the fitted curve; start the search nearer the minimum";
  return start + "the fitted curve bends down there; give an expansion point nearer the minimum";
}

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
  deck_unit().set_context({DeckGroup::kIsotopes, case_number()});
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
  g_input = ConstantsInput{true, isotope_a, isotope_b, a.mass, b.mass, potential.c2, shift, data.Nexpnd == 0};
  SpectroscopicConstants constants = spectroscopic_constants(potential, a.mass, b.mass);
  g_input.computing = false;
  write_constants(a, b, constants, potential.c0);
  return SpecptOutcome{isotope_a, isotope_b, a, b, constants};
}

// The first condition in the order of the computation decides: the error
// came from the step it breaks, or from something else (an overflow) before.
std::string constants_error_cause(std::string_view number) {
  const ConstantsInput& in = g_input;
  if (!in.computing) return "";
  const bool division = number == "M6101" || number == "M6103";
  if (in.mass_a == 0.0 || in.mass_b == 0.0) return division ? empty_slot_sentence(in) : "";
  if (in.c2 < 0.0) return number == "M6201" ? negative_curvature_sentence(in) : "";
  if (harmonic_frequency_is_zero(in.c2, in.mass_a, in.mass_b)) {
    return division && case_order() < 2 ? "Norder is below 2, so there is no harmonic frequency" : "";
  }
  if (in.shift == 0.0) return number == "M6103" ? "the expansion point is 0 bohr" : "";
  return "";
}

}  // namespace brevon
