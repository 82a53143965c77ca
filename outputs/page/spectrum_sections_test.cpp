/*
 * Checks both fragments by searching their HTML for marker strings, using small results filled in
 * by hand. One test mixes the four kinds of line and gives more lines than the table takes; the
 * other puts one factor below the heat map's threshold. Each ends by checking that an empty result
 * gives an empty fragment.
 */
#include "outputs/page/spectrum_sections.h"

#include <gtest/gtest.h>

#include <string>

namespace brevon::outputs {
namespace {

// The search resumes one character after each hit, so overlapping hits count: "aa" is found twice
// in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

analysis::SpectralLine line(int vu, int ju, int vl, int jl, double nu, double s) {
  analysis::SpectralLine out;
  out.v_upper = vu;
  out.j_upper = ju;
  out.v_lower = vl;
  out.j_lower = jl;
  out.wavenumber_cm = nu;
  out.intensity_cm_per_molecule = s;
  out.einstein_a_s = 1.0;
  return out;
}

// Each kind of band in its own series, the strongest lines first in the
// table, at most kStrongestLines rows.
TEST(SpectrumSections, StickSpectrumAndStrongestLines) {
  analysis::LineList list;
  list.temperature_k = 296.0;
  list.partition_function = 107.0;
  // Intensities fall from 1e-19 at j = 0 to about 3.3e-21 at j = 29, so these thirty all outrank
  // the three lines added next, which supply the other kinds for the chart.
  for (int j = 0; j < 30; ++j) list.lines.push_back(line(1, j + 1, 0, j, 2147.0 + j, 1e-19 / (1 + j)));
  list.lines.push_back(line(0, 1, 0, 0, 3.8, 1e-22));
  list.lines.push_back(line(2, 1, 0, 0, 4260.0, 1e-21));
  list.lines.push_back(line(2, 1, 1, 0, 2120.0, 1e-23));
  const std::string html = line_list_section(list);
  EXPECT_EQ(count(html, "<svg"), 1u);
  for (const char* legend : {"pure rotation", "fundamental", "overtones", "hot bands"}) {
    EXPECT_NE(html.find(legend), std::string::npos) << legend;
  }
  // The heading row is the extra one: 1 + 20 = 21 rows from 33 lines.
  EXPECT_EQ(count(html, "<tr>"), 1u + kStrongestLines);
  EXPECT_LT(html.find("1\u20130 R(0)"), html.find("1\u20130 R(1)"));
  EXPECT_TRUE(line_list_section(analysis::LineList{}).empty());
}

TEST(SpectrumSections, FranckCondonHeatMapHasACellABand) {
  analysis::FranckCondon bands;
  bands.upper_levels = {{0, 700.0, 2.0, 2.3}, {1, 2100.0, 1.9, 2.5}};
  bands.lower_levels = {{0, 1000.0, 1.9, 2.1}, {1, 3000.0, 1.8, 2.3}, {2, 5000.0, 1.75, 2.4}};
  bands.factors = {{0.5, 0.3, 0.2}, {0.3, 0.4, 0.3 - 1e-5}, {0.2, 0.3, 1e-5}};
  // The third upper level, to match the three rows of factors.
  bands.upper_levels.push_back({2, 3500.0, 1.85, 2.6});
  bands.lower_curve = {{1.5, 20000.0}, {2.0, 0.0}, {3.0, 20000.0}};
  bands.upper_curve = {{1.6, 40000.0}, {2.1, 20000.0}, {3.1, 40000.0}};
  bands.te_cm = 20000.0;
  const std::string html = franck_condon_section(bands);
  EXPECT_EQ(count(html, "<svg"), 2u);
  EXPECT_EQ(count(html, ": q = "), 8u);  // the factor of 1e-5 is the ground
  // Met only by the cell at v' = 1, whose 0.3 - 1e-5 rounds to 0.3 at four digits; the apostrophes
  // are looked for in their escaped form.
  EXPECT_NE(html.find("v&#39;&#39; = 2: q = 0.3"), std::string::npos) << html;
  EXPECT_TRUE(franck_condon_section(analysis::FranckCondon{}).empty());
}

}  // namespace
}  // namespace brevon::outputs
