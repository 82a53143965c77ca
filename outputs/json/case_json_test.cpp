/*
 * Builds a small parabolic case, runs it through analyse_case and the line writers, and compares
 * what comes out with the documented contract. Most checks parse the line back with ordered_json,
 * which keeps members in text order, so that key names and their order are compared together. The
 * checks on escaping, line ends and the run line read the raw text instead, because parsing would
 * undo the escapes they look for.
 */
#include "outputs/json/case_json.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

namespace brevon::outputs {
namespace {

using Json = nlohmann::ordered_json;

using analysis::CaseAnalysis;
using analysis::CaseInput;

// The parabola E = (r - 1.5)^2 on five points, or on its middle three.
CaseInput parabola_case(int npert, bool three_points = false) {
  CaseInput in;
  in.case_number = 3;
  // The name has 13 characters, so 67 blanks fill the title to 80 bytes; the key test expects them
  // gone from the line.
  in.title = std::string("Test parabola").append(67, ' ');
  in.npts = 5;
  in.norder = 2;
  in.nexpnd = 0;
  in.npert = npert;
  in.initial_shift_bohr = 1.5;
  in.expansion_point_bohr = 1.5;
  in.distance_bohr = {1.3, 1.4, 1.5, 1.6, 1.7};
  in.energy_hartree = {0.04, 0.01, 0.0, 0.01, 0.04};
  // Ascending powers of r - 1.5: the curve is the square term alone, so the fit is exact and every
  // residual is zero.
  in.coefficients = {0.0, 0.0, 1.0};
  in.fitted_hartree = in.energy_hartree;
  in.residual_hartree = {0.0, 0.0, 0.0, 0.0, 0.0};
  if (three_points) {
    in.npts = 3;
    // The four lists must stay equally long, so each is cut to its entries 1 to 3, which leaves r
    // = 1.4, 1.5 and 1.6. The braces copy the three numbers before the assignment overwrites the
    // list they come from.
    for (auto* values : {&in.distance_bohr, &in.energy_hartree, &in.fitted_hartree, &in.residual_hartree}) {
      *values = {(*values)[1], (*values)[2], (*values)[3]};
    }
  }
  // Only npert 0 gets isotopes and constants here, and the members of the line from "isotopes" on
  // depend on them. The reduced mass of two equal atoms is half of one: 1.007825035 / 2 =
  // 0.5039125175.
  if (npert == 0) {
    in.constants = analysis::ReportedConstants{{1, 1.007825035, " ^1H  "}, {1, 1.007825035, " ^1H  "}, 0.5039125175};
  }
  return in;
}

// Gives the names in the order of the text, which holds because Json is the ordered type; plain
// nlohmann::json would return them sorted and hide a changed order.
std::vector<std::string> keys(const Json& object) {
  std::vector<std::string> names;
  for (const auto& item : object.items()) names.push_back(item.key());
  return names;
}

TEST(CaseJson, KeysAreTheDocumentedOnesInOrder) {
  const CaseInput in = parabola_case(0);
  const CaseAnalysis analysis = analysis::analyse_case(in);
  const Json line = Json::parse(case_json_line(in, analysis));
  // Comparing whole vectors catches a missing, added or moved key alike.
  EXPECT_EQ(keys(line),
            (std::vector<std::string>{"case", "title", "npts", "norder", "nexpnd", "npert", "initial_shift_bohr",
                                      "expansion_point_bohr", "coefficients", "residuals", "sum_of_squares",
                                      "sigma_hartree", "stable_fit", "degree_scan", "warnings", "isotopes",
                                      "reduced_mass_u", "constants", "recommended", "dunham", "levels",
                                      "zero_point_energy_cm", "fundamental_cm", "b0_cm", "interpolated"}));
  EXPECT_EQ(keys(line.at("residuals").at(0)),
            (std::vector<std::string>{"r_bohr", "energy_hartree", "fitted_hartree", "residual_hartree"}));
  EXPECT_EQ(keys(line.at("stable_fit")), (std::vector<std::string>{"coefficients", "standard_errors",
                                                                "condition_number", "max_relative_difference"}));
  EXPECT_EQ(keys(line.at("degree_scan").at(0)), (std::vector<std::string>{"norder", "sigma_hartree", "re_angstrom",
                                                                    "omega_e_cm", "omega_e_x_e_cm", "alpha_e_cm",
                                                                    "be_mhz"}));
  EXPECT_EQ(keys(line.at("isotopes").at(0)), (std::vector<std::string>{"number", "label", "mass_u"}));
  EXPECT_EQ(keys(line.at("constants")), (std::vector<std::string>{"re_angstrom", "be_mhz", "be_cm", "alpha_e_cm",
                                                               "de_khz", "omega_e_cm", "omega_e_x_e_cm"}));
  EXPECT_EQ(keys(line.at("constants").at("omega_e_cm")), (std::vector<std::string>{"value", "standard_error"}));
  // Both objects carry the same seven constants, but the entries differ in shape: a standard error
  // in one, an uncertainty and the degrees in the other.
  EXPECT_EQ(keys(line.at("recommended")), keys(line.at("constants")));
  EXPECT_EQ(keys(line.at("recommended").at("omega_e_cm")),
            (std::vector<std::string>{"value", "uncertainty", "degrees"}));
  EXPECT_EQ(keys(line.at("dunham")),
            (std::vector<std::string>{"y00", "y10", "y20", "y30", "y01", "y11", "y21", "y02", "y12",
                                      "fundamental_cm", "second_order_fundamental_cm"}));
  // The five points reach 0.04 hartree, above v = 0 at about 0.023, so a level is expected. ASSERT
  // ends the test on an empty list, where at(0) would throw.
  ASSERT_FALSE(line.at("levels").empty());
  EXPECT_EQ(keys(line.at("levels").at(0)),
            (std::vector<std::string>{"v", "energy_cm", "term_cm", "bv_cm", "dv_cm", "hv_cm", "lv_cm", "mv_cm",
                                      "bv_error_cm", "inner_turning_point_bohr", "outer_turning_point_bohr",
                                      "edge_error_cm", "fit_miss_cm", "degree_move_cm", "error_budget_cm",
                                      "trusted"}));
  EXPECT_EQ(line.at("title"), "Test parabola");
  EXPECT_EQ(line.at("isotopes").at(1).at("label"), "^1H");

  // Without the constants the members after "warnings" are left out altogether, not written as
  // null.
  const Json without = Json::parse(case_json_line(parabola_case(1), analysis::analyse_case(parabola_case(1))));
  EXPECT_EQ(keys(without).back(), "warnings");
}

// Three points for three coefficients: no standard errors, no Dunham terms
// above the degree, and each absent value is null.
TEST(CaseJson, AbsentAndNonFiniteValuesAreNull) {
  CaseInput in = parabola_case(0, true);
  // Set on the input after the case is built, so these two reach the writer as a NaN and an
  // infinity, while the nulls checked further down come from the analysis.
  in.sum_of_squares = std::numeric_limits<double>::quiet_NaN();
  in.sigma_hartree = std::numeric_limits<double>::infinity();
  const std::string text = case_json_line(in, analysis::analyse_case(in));
  const Json line = Json::parse(text);
  EXPECT_TRUE(line.at("sum_of_squares").is_null());
  EXPECT_TRUE(line.at("sigma_hartree").is_null());
  // The array keeps its place for each coefficient and holds null there, so an index still means
  // the same coefficient.
  EXPECT_TRUE(line.at("stable_fit").at("standard_errors")[2].is_null());
  EXPECT_TRUE(line.at("constants").at("omega_e_cm").at("standard_error").is_null());
  // y30 and y11 need terms of the curve above the square, which a fit of degree 2 lacks; y02
  // follows from the minimum and the curvature, so it stays a number.
  EXPECT_TRUE(line.at("dunham").at("y30").is_null());
  EXPECT_TRUE(line.at("dunham").at("y11").is_null());
  EXPECT_TRUE(line.at("dunham").at("y02").is_number());
  // 0.01 hartree of window is below v = 0 of the parabola (0.023 hartree):
  // no level, and the summaries are null.
  EXPECT_TRUE(line.at("levels").empty());
  EXPECT_TRUE(line.at("zero_point_energy_cm").is_null());
  EXPECT_TRUE(line.at("fundamental_cm").is_null());
  EXPECT_TRUE(line.at("b0_cm").is_null());
  EXPECT_EQ(text.find("NaN"), std::string::npos);
}

// The title is 80 bytes from the deck in no stated encoding: a line is valid
// UTF-8 and valid JSON whatever they are.
TEST(CaseJson, TitleBytesThatAreNotUtf8AreReplaced) {
  // The expected text includes its quotes and escapes, and lacks the trailing blanks of the first
  // two titles. Titles with control bytes are given an explicit length: without it the string
  // would end at the NUL.
  const struct {
    const char* what;
    std::string title;
    std::string expected;  // the title as JSON text
  } rows[] = {
      {"UTF-8 kept", "Kohlenmonoxid \xc3\xa9   ", "\"Kohlenmonoxid \xc3\xa9\""},
      {"Latin-1 byte", "Caf\xe9 CO  ", "\"Caf\xef\xbf\xbd CO\""},
      {"sequence cut at the end", "CO \xe2\x82", "\"CO \xef\xbf\xbd\""},
      {"control bytes escaped", std::string("a\tb\x01\"\\", 6), "\"a\\tb\\u0001\\\"\\\\\""},
      {"a NUL byte", std::string("a\0b", 3), "\"a\\u0000b\""},
  };
  for (const auto& row : rows) {
    // Names the row in a failure message, since all rows share the same checks.
    SCOPED_TRACE(row.what);
    CaseInput in = parabola_case(1);
    in.title = row.title;
    const std::string line = case_json_line(in, analysis::analyse_case(in));
    const std::string key = "\"title\":";
    // The first match is the key itself, as a quote inside a title is written with a backslash
    // before it.
    const auto start = line.find(key) + key.size();
    // The expected text ends in the closing quote, so a blank left at the end of the title would
    // fail here too.
    EXPECT_EQ(line.substr(start, row.expected.size()), row.expected);
    EXPECT_TRUE(Json::accept(line));
    EXPECT_EQ(line.back(), '\n');
    // The first newline has to be the last byte: one case must stay one line for a reader that
    // splits on newlines.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
  }
}

TEST(RunJson, NormalAndErrorEnds) {
  // Compared byte for byte, newline included. An absent error is still written, as null, so both
  // ends of a run have the same four keys.
  EXPECT_EQ(run_json_line({true, 0, 3, std::nullopt}),
            "{\"run\":{\"status\":\"normal\",\"exit_status\":0,\"cases_completed\":3,\"error\":null}}\n");
  EXPECT_EQ(run_json_line({false, 1, 1, "F6501: end of file encountered"}),
            "{\"run\":{\"status\":\"error\",\"exit_status\":1,\"cases_completed\":1,\"error\":\"F6501: end of file "
            "encountered\"}}\n");
}

}  // namespace
}  // namespace brevon::outputs
