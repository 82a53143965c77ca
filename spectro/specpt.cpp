/*
 * Turns a case's isotope numbers and fitted coefficients into spectroscopic constants and prints
 * them in the report. SPECPT looks up both isotopes, records its inputs in the caller's watch,
 * computes, then writes. An error during the computation leaves the watch marked as computing, and
 * constants_error_cause reads it afterwards to put the cause in words. That explanation depends on
 * the watch being filled before the computation starts and unmarked as soon as it returns.
 */
#include "spectro/specpt.h"

#include <cstdint>
#include <string>

#include "spectro/constants.h"
#include "spectro/isotab.h"
#include "textio/edit_list.h"
#include "textio/freeform_writer.h"
#include "textio/read_context.h"
#include "textio/report_stream.h"

namespace brevon {
namespace {

// Expects at least one mass to be 0.0. Two empty slots with the same number, such as 5 and 5, get
// the singular sentence.
std::string empty_slot_sentence(const ConstantsWatch& watch) {
  const SpecptCase& in = watch.input;
  const bool a_empty = watch.mass_a == 0.0;
  const bool b_empty = watch.mass_b == 0.0;
  if (a_empty && b_empty && in.isotope_a != in.isotope_b) {
    return "isotope numbers " + std::to_string(in.isotope_a) + " and " + std::to_string(in.isotope_b) +
           " name empty slots of the isotope table";
  }
  return "isotope number " + std::to_string(a_empty ? in.isotope_a : in.isotope_b) +
         " names an empty slot of the isotope table";
}

std::string negative_curvature_sentence(const SpecptCase& in) {
  const std::string start =
      "the second derivative at the expansion point (" + bohr_text(in.shift) + " bohr) is negative: ";
  if (in.moved_to_minimum) return start + "it is a maximum of the fitted curve; start the search nearer the minimum";
  return start + "the fitted curve bends down there; give an expansion point nearer the minimum";
}

void write_constants(ReportStream& report, const IsotopeSlot& a, const IsotopeSlot& b,
                     const SpectroscopicConstants& k, double c0) {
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
  // The summary line and the column below repeat values already printed, led by c0; the argument
  // order must match the edit descriptors one for one.
  static const EditList summary("(/,/,F16.8,2X,'...',F9.5,2X,F9.2,2X,F9.2,2X,F9.5)");
  static const EditList column("(/,/,F16.10,/,/,/,/,F9.5,/,/,F9.2,/,F9.2,/,F9.5,/,/,F9.1,/,F9.2,/,/)");

  write_statement(report, masses, {a.mass, b.mass, a.label, b.label});
  write_freeform(report, {"Reduced Mass=", k.reduced_mass_u});
  write_statement(report, end_points, {k.energy_first_in_omega, k.energy_last_in_omega});
  write_statement(report, constants,
                  {k.values.re_angstrom, k.values.be_mhz, k.values.alpha_e_cm,
                   k.values.de_khz, k.values.omega_e_cm, k.values.omega_e_x_e_cm});
  write_statement(report, summary,
                  {c0, k.values.re_angstrom, k.values.omega_e_cm, k.values.omega_e_x_e_cm,
                   k.values.alpha_e_cm});
  write_statement(report, column,
                  {c0, k.values.re_angstrom, k.values.omega_e_cm, k.values.omega_e_x_e_cm,
                   k.values.alpha_e_cm, k.values.be_mhz, k.values.de_khz});
}

}  // namespace

SpectroscopicConstants SPECPT(ReportStream& report, ConstantsWatch& watch, const SpecptCase& in) {
  IsotopeSlot a = ISOTAB(in.isotope_a);
  IsotopeSlot b = ISOTAB(in.isotope_b);

  PotentialAtMinimum potential{};
  // Entry 1, the linear coefficient, is passed over because the formulas take no first derivative.
  potential.c0 = in.coefficients[0];
  potential.c2 = in.coefficients[2];
  potential.c3 = in.coefficients[3];
  potential.c4 = in.coefficients[4];
  potential.re_bohr = in.shift;
  potential.e_first = in.e_first;
  potential.e_last = in.e_last;

  // All computation is done before the first line is written.
  watch = ConstantsWatch{true, in, a.mass, b.mass, potential.c2};
  SpectroscopicConstants constants = spectroscopic_constants(potential, a.mass, b.mass);
  // Reached only when the computation succeeds, so a later error while writing is not blamed on
  // the constants.
  watch.computing = false;
  constants.isotope_a = Isotope{in.isotope_a, a.mass, std::string(a.label)};
  constants.isotope_b = Isotope{in.isotope_b, b.mass, std::string(b.label)};
  write_constants(report, a, b, constants, potential.c0);
  return constants;
}

// The first condition in the order of the computation decides: the error
// came from the step it breaks, or from something else (an overflow) before.
std::string constants_error_cause(const ConstantsWatch& watch, std::string_view number) {
  if (!watch.computing) return "";
  const SpecptCase& in = watch.input;
  const bool division = number == "M6101" || number == "M6103";
  // Two empty slots give 0/0 in the reduced mass; one gives a reduced mass of 0 that the frequency
  // then divides by. Hence either division number is accepted.
  if (watch.mass_a == 0.0 || watch.mass_b == 0.0) return division ? empty_slot_sentence(watch) : "";
  const double c2 = watch.c2;
  if (c2 < 0.0) return number == "M6201" ? negative_curvature_sentence(in) : "";
  // The checks above must come first: with a negative c2 this call would itself throw from the
  // square root. A frequency that is zero although Norder is 2 or more gets no sentence.
  if (harmonic_frequency_is_zero(c2, watch.mass_a, watch.mass_b)) {
    return division && in.norder < 2 ? "Norder is below 2, so there is no harmonic frequency" : "";
  }
  // The rotational constant divides 1 by re squared, a nonzero numerator over zero, so M6101 is
  // not matched here.
  if (in.shift == 0.0) return number == "M6103" ? "the expansion point is 0 bohr" : "";
  return "";
}

}  // namespace brevon
