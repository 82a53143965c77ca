/*
 * Writes the solver's input from top to bottom in one open-to-close pass: labels, expansion point,
 * coefficients, padding. The order of the statements is the order of the records.
 */
#include "fit/numerov_file.h"

#include <span>

#include "fit/solvlin.h"
#include "textio/edit_list.h"
#include "textio/freeform_writer.h"
#include "textio/file_unit.h"

namespace brevon {
namespace {

constexpr int kCoefficientRecords = 15;

}  // namespace

void write_numerov_file(FileUnit& file, double shift, int n, const double* c) {
  static const EditList value_line("(1X,F16.10)");
  file.open();
  write_freeform(file, {"R1(Angs),", "R2(Angs),", "Step number"});
  write_freeform(file, {"J0"});
  write_freeform(file, {"E0(cm-1),", "THRESHOLD"});
  write_freeform(file, {"Reduced Mass"});
  write_statement(file, value_line, {shift});
  // The coefficient records, one statement for all: N never exceeds the
  // order SOLVLIN solves.
  WriteItem coefficient_items[kSolvlinMaxOrder];
  // Lowest power first, as in c; value_line holds one number, so each coefficient gets its own
  // record.
  for (int i = 0; i < n; ++i) coefficient_items[i] = WriteItem(c[i]);
  write_statement(file, value_line, std::span<const WriteItem>(coefficient_items, static_cast<std::size_t>(n)));
  // With n = 4, eleven zero records follow; from n = 15 on, none.
  for (int i = n; i < kCoefficientRecords; ++i) write_freeform(file, {0.0});
  file.close();
}

}  // namespace brevon
