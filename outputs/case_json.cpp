#include "outputs/case_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace brevon::outputs {
namespace {

using analysis::CaseAnalysis;
using analysis::CaseInput;

// A number, or null when it is absent or not finite.
Json number(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return nullptr;
  return *value;
}

template <class Values>
Json numbers(const Values& values) {
  Json list = Json::array();
  for (const auto& value : values) list.push_back(number(value));
  return list;
}

std::string trimmed_right(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : trimmed_right(text.substr(first));
}

Json residuals(const CaseInput& in) {
  Json list = Json::array();
  const std::size_t points = std::min({in.distance_bohr.size(), in.energy_hartree.size(), in.fitted_hartree.size(),
                                       in.residual_hartree.size()});
  for (std::size_t k = 0; k < points; ++k) {
    list.push_back({{"r_bohr", number(in.distance_bohr[k])},
                    {"energy_hartree", number(in.energy_hartree[k])},
                    {"fitted_hartree", number(in.fitted_hartree[k])},
                    {"residual_hartree", number(in.residual_hartree[k])}});
  }
  return list;
}

Json stable_fit(const std::optional<analysis::StableFit>& fit) {
  if (!fit) return nullptr;
  return {{"coefficients", numbers(fit->coefficients)},
          {"standard_errors", numbers(fit->standard_errors)},
          {"condition_number", number(fit->condition_number)},
          {"max_relative_difference", number(fit->max_relative_difference)}};
}

Json degree_scan(const std::vector<analysis::DegreeScanRow>& rows) {
  Json list = Json::array();
  for (const auto& row : rows) {
    list.push_back({{"norder", row.norder},
                    {"sigma_hartree", number(row.sigma_hartree)},
                    {"re_angstrom", number(row.re_angstrom)},
                    {"omega_e_cm", number(row.omega_e_cm)},
                    {"omega_e_x_e_cm", number(row.omega_e_x_e_cm)},
                    {"alpha_e_cm", number(row.alpha_e_cm)},
                    {"be_mhz", number(row.be_mhz)}});
  }
  return list;
}

Json estimate(const analysis::Estimate& e) {
  return {{"value", number(e.value)}, {"standard_error", number(e.standard_error)}};
}

Json constants(const std::optional<analysis::ConstantsWithErrors>& k) {
  if (!k) return nullptr;
  return {{"re_angstrom", estimate(k->re_angstrom)}, {"be_mhz", estimate(k->be_mhz)},
          {"be_cm", estimate(k->be_cm)},             {"alpha_e_cm", estimate(k->alpha_e_cm)},
          {"de_khz", estimate(k->de_khz)},           {"omega_e_cm", estimate(k->omega_e_cm)},
          {"omega_e_x_e_cm", estimate(k->omega_e_x_e_cm)}};
}

Json dunham(const std::optional<analysis::DunhamConstants>& y) {
  if (!y) return nullptr;
  return {{"y00", number(y->y00)}, {"y10", number(y->y10)}, {"y20", number(y->y20)},
          {"y30", number(y->y30)}, {"y01", number(y->y01)}, {"y11", number(y->y11)},
          {"y21", number(y->y21)}, {"y02", number(y->y02)}, {"y12", number(y->y12)},
          {"fundamental_cm", number(y->fundamental_cm)},
          {"second_order_fundamental_cm", number(y->second_order_fundamental_cm)}};
}

Json isotope(const analysis::Isotope& atom) {
  return {{"number", atom.number}, {"label", trimmed(atom.label)}, {"mass_u", number(atom.mass_u)}};
}

}  // namespace

Json case_json(const CaseInput& in, const CaseAnalysis& analysis) {
  Json line = {{"case", in.case_number},
               {"title", trimmed_right(in.title)},
               {"npts", in.npts},
               {"norder", in.norder},
               {"nexpnd", in.nexpnd},
               {"npert", in.npert},
               {"initial_shift_bohr", number(in.initial_shift_bohr)},
               {"expansion_point_bohr", number(in.expansion_point_bohr)},
               {"coefficients", numbers(in.coefficients)},
               {"residuals", residuals(in)},
               {"sum_of_squares", number(in.sum_of_squares)},
               {"sigma_hartree", number(in.sigma_hartree)},
               {"stable_fit", stable_fit(analysis.stable_fit)},
               {"degree_scan", degree_scan(analysis.degree_scan)},
               {"warnings", analysis.warnings}};
  if (in.npert == 0 && in.constants) {
    line["isotopes"] = Json::array({isotope(in.constants->isotope_a), isotope(in.constants->isotope_b)});
    line["reduced_mass_u"] = number(in.constants->reduced_mass_u);
    line["constants"] = constants(analysis.constants);
    line["dunham"] = dunham(analysis.dunham);
  }
  return line;
}

Json run_json(const RunSummary& summary) {
  Json error = nullptr;
  if (summary.error) error = *summary.error;
  return {{"run",
           {{"status", summary.normal ? "normal" : "error"},
            {"exit_status", summary.exit_status},
            {"cases_completed", summary.cases_completed},
            {"error", error}}}};
}

namespace {

// The shortest text that reads back as the same double (std::to_chars), with
// ".0" on an integral value so that readers keep it a real.
void append_real(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out.append(text, end);
  if (std::find_if(text, end, [](char ch) { return ch == '.' || ch == 'e'; }) == end) out += ".0";
}

// Compact JSON: the library writes every string (UTF-8 kept, invalid bytes
// replaced), integer and literal; reals are written as above.
void append_json(std::string& out, const Json& value) {
  if (value.is_object()) {
    out += '{';
    const char* separator = "";
    for (const auto& item : value.items()) {
      out += separator;
      out += Json(item.key()).dump(-1, ' ', false, Json::error_handler_t::replace);
      out += ':';
      append_json(out, item.value());
      separator = ",";
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    const char* separator = "";
    for (const auto& element : value) {
      out += separator;
      append_json(out, element);
      separator = ",";
    }
    out += ']';
  } else if (value.is_number_float()) {
    append_real(out, value.get<double>());
  } else {
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

}  // namespace

std::string json_line(const Json& object) {
  std::string line;
  append_json(line, object);
  line += '\n';
  return line;
}

}  // namespace brevon::outputs
