/*
 * Turns the results of one analysed case, or the summary of a run, into a single line of JSON. The
 * two line builders create the string and a JsonText that writes into it, then pass that one
 * writer down through helpers that each emit one value: an object, an array or null. Where a
 * helper is given json.key(...), the key is already out and one value has to follow it.
 * level_fields differs, as it adds members to an object its caller has opened. All output goes
 * into one stream, so call order is text order and every begin needs its matching end.
 */
#include "outputs/json/case_json.h"

#include <algorithm>
#include <optional>

#include "outputs/json/json_text.h"

namespace brevon::outputs {
namespace {

using analysis::CaseAnalysis;
using analysis::CaseInput;

// Takes the container as a template parameter, so one loop serves coefficients, band branches and
// rotational terms alike. An empty container still opens and closes its array, which keeps the key
// before it paired with a value.
template <class Values>
void numbers(JsonText& json, const Values& values) {
  json.begin_array();
  for (const auto& value : values) json.number(value);
  json.end_array();
}

// Blanks are spaces only; a tab at the end stays. The result is a view into the caller's
// characters, so those must outlive it.
std::string_view trimmed_right(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  // For "CO  " the last non-space is at 1, so two characters are kept. Empty or all-space text has
  // no such position and gives an empty view.
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  // The npos test must come before substr, which throws when its start lies past the end. For "
  // 12C " the start is 2, leaving "12C ", and trimmed_right then drops the last space.
  return first == std::string_view::npos ? std::string_view() : trimmed_right(text.substr(first));
}

void residuals(JsonText& json, const CaseInput& in) {
  // One index walks all four columns, so the shortest sets the bound: 20 distances with 15
  // residuals give 15 rows, and a single empty column gives an empty array.
  const std::size_t points = std::min({in.distance_bohr.size(), in.energy_hartree.size(), in.fitted_hartree.size(),
                                       in.residual_hartree.size()});
  json.begin_array();
  for (std::size_t k = 0; k < points; ++k) {
    json.begin_object();
    json.key("r_bohr").number(in.distance_bohr[k]);
    json.key("energy_hartree").number(in.energy_hartree[k]);
    json.key("fitted_hartree").number(in.fitted_hartree[k]);
    json.key("residual_hartree").number(in.residual_hartree[k]);
    json.end_object();
  }
  json.end_array();
}

void stable_fit(JsonText& json, const std::optional<analysis::StableFit>& fit) {
  // The caller has already written the key, so an absent fit must still produce a value; returning
  // without null would leave the key alone.
  if (!fit) return json.null();
  json.begin_object();
  numbers(json.key("coefficients"), fit->coefficients);
  numbers(json.key("standard_errors"), fit->standard_errors);
  json.key("condition_number").number(fit->condition_number);
  json.key("max_relative_difference").number(fit->max_relative_difference);
  json.end_object();
}

void degree_scan(JsonText& json, const std::vector<analysis::DegreeScanRow>& rows) {
  json.begin_array();
  for (const auto& row : rows) {
    json.begin_object();
    json.key("norder").integer(row.norder);
    json.key("sigma_hartree").number(row.sigma_hartree);
    // The same id picks both the key and the number, so a name cannot end up beside another
    // constant's value. Only the ids in kDegreeScanShown appear in a row.
    for (Constant id : analysis::kDegreeScanShown) json.key(constant_info(id).key).number(row.values[id]);
    json.end_object();
  }
  json.end_array();
}

void estimate(JsonText& json, const analysis::Estimate& e) {
  json.begin_object();
  json.key("value").number(e.value);
  json.key("standard_error").number(e.standard_error);
  json.end_object();
}

void recommended_value(JsonText& json, const analysis::RecommendedValue& r) {
  json.begin_object();
  json.key("value").number(r.value);
  json.key("uncertainty").number(r.uncertainty);
  // key() hands back the writer, so the array opens as the value of "degrees". It has to be closed
  // before the object around it.
  json.key("degrees").begin_array();
  for (int degree : r.degrees) json.integer(degree);
  json.end_array();
  json.end_object();
}

// An object of the seven constants, each written by write(json, value).
template <class T, class Write>
void constant_set(JsonText& json, const std::optional<ConstantSet<T>>& set, Write write) {
  if (!set) return json.null();
  json.begin_object();
  // The key goes out while the arguments of write are being evaluated, so write itself must emit
  // just one value and no key.
  for_each_constant([&](const ConstantInfo& info, const T& value) { write(json.key(info.key), value); }, *set);
  json.end_object();
}

}  // namespace

// Shares constant_set with the plain constants, so both have the same keys and the same null for
// an absent set; only the object written per constant differs.
void recommended_json(JsonText& json, const std::optional<analysis::RecommendedConstants>& recommended) {
  constant_set(json, recommended, recommended_value);
}

namespace {

// The set is present or absent as a whole: one null stands for all of it, never a partial object.
void dunham(JsonText& json, const std::optional<analysis::DunhamConstants>& y) {
  if (!y) return json.null();
  json.begin_object();
  json.key("y00").number(y->y00);
  json.key("y10").number(y->y10);
  json.key("y20").number(y->y20);
  json.key("y30").number(y->y30);
  json.key("y01").number(y->y01);
  json.key("y11").number(y->y11);
  json.key("y21").number(y->y21);
  json.key("y02").number(y->y02);
  json.key("y12").number(y->y12);
  json.key("fundamental_cm").number(y->fundamental_cm);
  json.key("second_order_fundamental_cm").number(y->second_order_fundamental_cm);
  json.end_object();
}

// The keys a level has on either curve, the fitted polynomial's or the one
// through the points.
void level_fields(JsonText& json, const analysis::SolvedLevel& level, const std::optional<double>& edge_error_cm) {
  // No begin_object or end_object here: the caller opens the object, may add its own keys after
  // these, and closes it. The edge error is a separate parameter because the two kinds of level
  // keep it in differently named members.
  json.key("v").integer(level.v);
  json.key("energy_cm").number(level.energy_cm);
  json.key("term_cm").number(level.term_cm);
  json.key("bv_cm").number(level.bv_cm);
  json.key("dv_cm").number(level.dv_cm);
  json.key("hv_cm").number(level.hv_cm);
  json.key("lv_cm").number(level.lv_cm);
  json.key("mv_cm").number(level.mv_cm);
  json.key("bv_error_cm").number(level.bv_error_cm);
  json.key("inner_turning_point_bohr").number(level.inner_turning_point_bohr);
  json.key("outer_turning_point_bohr").number(level.outer_turning_point_bohr);
  json.key("edge_error_cm").number(edge_error_cm);
}

void levels(JsonText& json, const std::optional<analysis::VibrationalLevels>& found) {
  json.begin_array();
  // Absent levels leave an empty array rather than null, so a reader can loop over the value
  // without testing it first. The curve through the points differs: points_curve_levels_json
  // writes null.
  if (found) {
    for (const auto& level : found->levels) {
      json.begin_object();
      level_fields(json, level, level.edge_error_cm);
      json.key("fit_miss_cm").number(level.fit_miss_cm);
      json.key("degree_move_cm").number(level.degree_move_cm);
      json.key("error_budget_cm").number(level.error_budget_cm);
      json.key("trusted").boolean(level.trusted);
      json.end_object();
    }
  }
  json.end_array();
}

void points_curve_level(JsonText& json, const analysis::PointsCurveLevel& level) {
  json.begin_object();
  // points_edge_error_cm goes out under the shared key "edge_error_cm", so both kinds of level
  // read alike.
  level_fields(json, level, level.points_edge_error_cm);
  json.key("interpolation_error_cm").number(level.interpolation_error_cm);
  json.key("extrapolation_error_cm").number(level.extrapolation_error_cm);
  json.key("trusted").boolean(level.trusted);
  numbers(json.key("rotational_terms_cm"), level.rotational_terms_cm);
  json.key("rotational_terms_trusted").begin_array();
  for (const bool trusted : level.rotational_terms_trusted) json.boolean(trusted);
  json.end_array();
  json.key("series_terms_to_j").integer(level.series_terms_to_j);
  json.end_object();
}

// The band of the curve through the points: null without a trusted v = 0;
// its branches null without a trusted v = 1.
void band(JsonText& json, const analysis::PointsCurveLevels& found) {
  // The rotational lines decide whether there is a band at all; past this test they can be
  // dereferenced below without another check.
  if (!found.rotational_lines_cm) return json.null();
  json.begin_object();
  const auto& lines = found.fundamental_band;
  // The pointer to member names which vector of BandLines to write, so the choice between numbers
  // and null is made in one place. All four branch keys appear either way.
  const auto branch = [&](const char* key, const std::vector<double> analysis::BandLines::*values) {
    if (lines) {
      numbers(json.key(key), (*lines).*values);
    } else {
      json.key(key).null();
    }
  };
  branch("r_branch_cm", &analysis::BandLines::r_branch_cm);
  branch("r_branch_strengths", &analysis::BandLines::r_branch_strengths);
  branch("p_branch_cm", &analysis::BandLines::p_branch_cm);
  branch("p_branch_strengths", &analysis::BandLines::p_branch_strengths);
  numbers(json.key("rotational_lines_cm"), *found.rotational_lines_cm);
  json.end_object();
}

// The forms beyond the points' ends and the asymptote.
void extrapolation(JsonText& json, const analysis::PointsCurveLevels& found) {
  json.begin_object();
  // The pairs hold pointers, so the two forms are not copied into the list. The first element
  // serves directly as the JSON key.
  for (const auto& [key, form] : {std::pair{"inner", &found.inner_form}, std::pair{"outer", &found.outer_form}}) {
    json.key(key).begin_object();
    json.key("form").string(form->form);
    json.key("parameters").begin_object();
    for (const auto& [name, value] : form->parameters) json.key(name).number(value);
    json.end_object();
    json.end_object();
  }
  json.key("asymptote_hartree").number(found.asymptote_hartree);
  // An empty source is written as null, so that a reader can tell "no source" from a source's
  // name.
  if (found.asymptote_source.empty()) {
    json.key("asymptote_source").null();
  } else {
    json.key("asymptote_source").string(found.asymptote_source);
  }
  json.end_object();
}

void quasibound(JsonText& json, const std::vector<analysis::QuasiboundLevel>& levels) {
  json.begin_array();
  for (const auto& level : levels) {
    json.begin_object();
    json.key("v").integer(level.v);
    json.key("j").integer(level.j);
    json.key("energy_cm").number(level.energy_cm);
    json.key("energy_error_cm").number(level.energy_error_cm);
    json.key("width_cm").number(level.width_cm);
    json.key("lifetime_s").number(level.lifetime_s);
    json.key("barrier_cm").number(level.barrier_cm);
    json.end_object();
  }
  json.end_array();
}

}  // namespace

// Writes null when there are no results for this curve, otherwise one object whose nested parts
// come from the helpers above.
void points_curve_levels_json(JsonText& json, const std::optional<analysis::PointsCurveLevels>& found) {
  if (!found) return json.null();
  json.begin_object();
  json.key("method").string(found->method);
  json.key("minimum_bohr").number(found->minimum_bohr);
  json.key("minimum_hartree").number(found->minimum_hartree);
  json.key("top_cm").number(found->top_cm);
  extrapolation(json.key("extrapolation"), *found);
  json.key("levels").begin_array();
  for (const auto& level : found->levels) points_curve_level(json, level);
  json.end_array();
  json.key("zero_point_energy_cm").number(found->zero_point_energy_cm);
  json.key("fundamental_cm").number(found->fundamental_cm);
  json.key("b0_cm").number(found->b0_cm);
  json.key("well_depth_cm").number(found->well_depth_cm);
  json.key("de_cm").number(found->de_cm);
  json.key("de_uncertainty_cm").number(found->de_uncertainty_cm);
  json.key("d0_cm").number(found->d0_cm);
  json.key("d0_uncertainty_cm").number(found->d0_uncertainty_cm);
  band(json.key("band"), *found);
  // The members of reach are written directly into this object, not under a key of their own.
  json.key("jmax").integer(found->reach.jmax);
  json.key("jmax_given").boolean(found->reach.jmax_given);
  json.key("temperature_k").number(found->reach.temperature_k);
  json.key("band_cut_at_jmax").boolean(found->reach.band_cut_at_jmax);
  quasibound(json.key("quasibound"), found->quasibound);
  json.end_object();
}

namespace {

void isotope(JsonText& json, const analysis::Isotope& atom) {
  json.begin_object();
  json.key("number").integer(atom.number);
  // The label loses spaces on both sides, whereas the case title keeps its leading ones.
  json.key("label").string(trimmed(atom.label));
  json.key("mass_u").number(atom.mass_u);
  json.end_object();
}

}  // namespace

std::string case_json_line(const CaseInput& in, const CaseAnalysis& analysis) {
  std::string line;
  line.reserve(16384);
  // The writer fills line in place, so line is declared first and outlives it.
  JsonText json(line);
  json.begin_object();
  json.key("case").integer(in.case_number);
  json.key("title").string(trimmed_right(in.title));
  json.key("npts").integer(in.npts);
  json.key("norder").integer(in.norder);
  json.key("nexpnd").integer(in.nexpnd);
  json.key("npert").integer(in.npert);
  json.key("initial_shift_bohr").number(in.initial_shift_bohr);
  json.key("expansion_point_bohr").number(in.expansion_point_bohr);
  numbers(json.key("coefficients"), in.coefficients);
  residuals(json.key("residuals"), in);
  json.key("sum_of_squares").number(in.sum_of_squares);
  json.key("sigma_hartree").number(in.sigma_hartree);
  stable_fit(json.key("stable_fit"), analysis.stable_fit);
  degree_scan(json.key("degree_scan"), analysis.degree_scan);
  json.key("warnings").begin_array();
  for (const std::string& sentence : analysis.warnings) json.string(sentence);
  json.end_array();
  // Without constants in the input, the keys in this block are left out altogether. With them, the
  // keys are present even when a result is missing, as null or an empty array for the helpers'
  // values.
  if (in.constants) {
    json.key("isotopes").begin_array();
    isotope(json, in.constants->isotope_a);
    isotope(json, in.constants->isotope_b);
    json.end_array();
    json.key("reduced_mass_u").number(in.constants->reduced_mass_u);
    constant_set(json.key("constants"), analysis.constants, estimate);
    recommended_json(json.key("recommended"), analysis.recommended);
    dunham(json.key("dunham"), analysis.dunham);
    const auto& found = analysis.levels;
    levels(json.key("levels"), found);
    // found may be empty, so it is tested before each access; a missing result reaches number() as
    // an empty optional, the same type the member has.
    json.key("zero_point_energy_cm").number(found ? found->zero_point_energy_cm : std::nullopt);
    json.key("fundamental_cm").number(found ? found->fundamental_cm : std::nullopt);
    json.key("b0_cm").number(found ? found->b0_cm : std::nullopt);
    points_curve_levels_json(json.key("interpolated"), analysis.points_curve_levels);
  }
  json.end_object();
  // The newline is added to the string directly, after the outermost object is closed, so that
  // each record ends its own line.
  line += '\n';
  return line;
}

std::string run_json_line(const RunSummary& summary) {
  std::string line;
  JsonText json(line);
  json.begin_object();
  // The summary sits under a single "run" key, which tells this line apart from a case line, whose
  // first key is "case".
  json.key("run").begin_object();
  json.key("status").string(summary.normal ? "normal" : "error");
  json.key("exit_status").integer(summary.exit_status);
  json.key("cases_completed").integer(summary.cases_completed);
  // The key "error" is written in both branches, so a reader finds it whether or not the run has
  // an error text.
  if (summary.error) {
    json.key("error").string(*summary.error);
  } else {
    json.key("error").null();
  }
  json.end_object();
  json.end_object();
  line += '\n';
  return line;
}

}  // namespace brevon::outputs
