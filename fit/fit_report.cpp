/*
 * Evaluates the fitted polynomial at the points and prints constants, statistics and table through
 * Fortran-style formats. The coefficients and the displacements r must refer to the same origin,
 * since each prediction is the polynomial taken at r. The residual half fills the caller's p and d
 * first, then draws both the statistics and the table from them.
 */
#include "fit/fit_report.h"

#include <cmath>

#include "fit/case_checks.h"
#include "textio/edit_list.h"
#include "textio/report_stream.h"

namespace brevon {
namespace {

// Five items per point: number, displacement, observed, predicted and residual. The table array
// has this fixed size, so npts must not exceed kMaxPoints.
constexpr int kMaxTableItems = 5 * kMaxPoints;

// The points taken side by side: their products are independent chains.
constexpr int kPointsSideBySide = 4;

// The predicted energies of `count` points from `k` on and their residuals:
// the terms in increasing power, each power formed afresh (no nesting), added
// to 0.0 in turn.
template <int count>
void predict_points(const double* r, const double* e, int n, const double* c, int k, double* p, double* d) {
  double x[count];
  double sum[count];
  for (int j = 0; j < count; ++j) {
    x[j] = r[k + j];
    sum[j] = 0.0;
  }
  // Term i starts from c[i] and is multiplied by x i times: c[2] = 3 at x = 0.5 goes 3, 1.5, 0.75.
  // Nested evaluation would round differently and change the last bits.
  for (int i = 0; i < n; ++i) {
    double term[count];
    for (int j = 0; j < count; ++j) term[j] = c[i];
    for (int m = 0; m < i; ++m) {
      for (int j = 0; j < count; ++j) term[j] = term[j] * x[j];
    }
    for (int j = 0; j < count; ++j) sum[j] = sum[j] + term[j];
  }
  for (int j = 0; j < count; ++j) {
    p[k + j] = sum[j];
    d[k + j] = sum[j] - e[k + j];
  }
}

}  // namespace

void write_potential_constants(ReportStream& report, double shift, int n, const double* c) {
  static const EditList final_shift("(/,/,1X,'The final shift is (bohr) :',/,/,20X,F10.6)");
  static const EditList heading("(/,/,1X,'The potential constants in atomic units :',/,/)");
  static const EditList constant_term("(20X,I4,4X,F16.7)");
  static const EditList higher_term("(20X,I4,5X,0P,E15.6)");
  write_statement(report, final_shift, {shift});
  write_statement(report, heading, {});
  // The printed label is the power of the displacement, so it starts at 0; c[0] is written
  // unconditionally, which requires n of at least 1.
  write_statement(report, constant_term, {0, c[0]});
  for (int i = 1; i < n; ++i) write_statement(report, higher_term, {i, c[i]});
}

ResidualStatistics write_residual_report(ReportStream& report, int npts, const double* r, const double* e, int n,
                                         const double* c, double* p, double* d) {
  int k = 0;
  // Whole blocks first, then the rest singly: 11 points go as 0-3, 4-7, then 8, 9 and 10. The
  // grouping does not affect any point's result.
  for (; k + kPointsSideBySide <= npts; k += kPointsSideBySide) predict_points<kPointsSideBySide>(r, e, n, c, k, p, d);
  for (; k < npts; ++k) predict_points<1>(r, e, n, c, k, p, d);
  double sum_of_squares = 0.0;
  // Summed in a pass of its own, in point order, so that the rounding does not depend on the
  // blocks.
  for (k = 0; k < npts; ++k) sum_of_squares = d[k] * d[k] + sum_of_squares;
  // The divisor is the number of points itself.
  double deviation = std::sqrt(sum_of_squares / npts);

  static const EditList statistics(
      "(/,/,5X,'The sum of squares of residuals =         ',1P,E14.3,/,/,5X,"
      "'The standard deviation of the residuals = ',1P,E14.3,/)");
  static const EditList table_heading(
      "(/,7X,'Delta R',10X,'Observed',10X,'Predicted',9X,'Pred-Obs',/,1X,77('-'))");
  // A scale factor stays in force when a Fortran format is reused, so the leading 0P undoes the
  // previous row's 1P, which would print F values ten times too large.
  static const EditList table_row("(1X,0P,I2,3X,0P,F8.4,4X,0P,F15.8,4X,0P,F15.8,3X,1P,E14.3)");
  write_statement(report, statistics, {sum_of_squares, deviation});
  write_statement(report, table_heading, {});
  // The residual table's items, one statement for all points.
  WriteItem table_items[kMaxTableItems];
  int items = 0;
  for (int k = 0; k < npts; ++k) {
    table_items[items++] = WriteItem(k + 1);
    table_items[items++] = WriteItem(r[k]);
    table_items[items++] = WriteItem(e[k]);
    table_items[items++] = WriteItem(p[k]);
    table_items[items++] = WriteItem(d[k]);
  }
  // The format takes five items and is reused until they run out, giving one record per point: 3
  // points make 15 items and 3 rows.
  write_statement(report, table_row, std::span<const WriteItem>(table_items, static_cast<std::size_t>(items)));
  return ResidualStatistics{sum_of_squares, deviation};
}

}  // namespace brevon
