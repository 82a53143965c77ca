/*
 * Builds an ordered Json tree from a case's input and analysis, or from the run's summary, and
 * separately writes such a tree as one line of text. The two halves meet only in the Json value: a
 * caller passes the result of case_json or run_json to json_line. Objects are filled by appending
 * to their underlying storage, so members come out in the order written and a repeated key would
 * appear twice. Absence takes three forms: null for a value or a whole group, an empty list for
 * the levels, and keys left out when a case has no constants to report.
 */
#include "outputs/case_json.h"

#include <algorithm>
#include <initializer_list>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace brevon::outputs {
namespace {

using analysis::CaseAnalysis;
using analysis::CaseInput;

// An object of the pairs in their order (the keys are distinct): built
// directly, without the library's search for a key or its test whether an
// initializer list spells an object.
Json object_of(std::initializer_list<std::pair<const char*, Json>> items) {
  Json object(Json::value_t::object);
  auto& members = object.get_ref<Json::object_t&>();
  // The elements of an initializer list are const, so each value is copied here, nested trees
  // included; ObjectBuilder avoids that for large members.
  members.reserve(items.size());
  for (const auto& [key, value] : items) members.emplace_back(key, value);
  return object;
}

// An object built member by member in the documented order (the keys are
// distinct), each value moved in.
class ObjectBuilder {
 public:
  ObjectBuilder() = default;
  // A copy's members_ would still refer to the first builder's object, so copying is ruled out.
  ObjectBuilder(const ObjectBuilder&) = delete;
  ObjectBuilder& operator=(const ObjectBuilder&) = delete;
  void put(const char* key, Json value) { members_.emplace_back(key, std::move(value)); }
  // Call this once and last: afterwards members_ refers to storage that the returned Json owns.
  Json done() { return std::move(object_); }

 private:
  // Must stay declared before members_, which is initialised from it.
  Json object_ = Json(Json::value_t::object);
  Json::object_t& members_ = object_.get_ref<Json::object_t&>();
};

// A number, or null when it is absent or not finite.
Json number(std::optional<double> value) {
  // The test for absence comes first because reading an empty optional is undefined.
  if (!value || !std::isfinite(*value)) return nullptr;
  return *value;
}

// An element that is not finite becomes null in its place, so positions in the list still match
// those in the container.
template <class Values>
Json numbers(const Values& values) {
  Json list = Json::array();
  list.get_ref<Json::array_t&>().reserve(values.size());
  for (const auto& value : values) list.push_back(number(value));
  return list;
}

std::string trimmed_right(std::string text) {
  // For blank or empty text the search gives npos, and npos + 1 wraps to 0, which erases
  // everything. For "AB  " it gives 1, so erasing starts at 2. Only spaces count, not tabs.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  // Blank text returns early, since substr(npos) would throw.
  return first == std::string::npos ? std::string() : trimmed_right(text.substr(first));
}

Json residuals(const CaseInput& in) {
  Json list = Json::array();
  list.get_ref<Json::array_t&>().reserve(in.distance_bohr.size());
  // The four vectors are read in parallel, so the shortest sets the number of rows: 10 distances
  // with 8 residuals give 8 rows.
  const std::size_t points = std::min({in.distance_bohr.size(), in.energy_hartree.size(), in.fitted_hartree.size(),
                                       in.residual_hartree.size()});
  for (std::size_t k = 0; k < points; ++k) {
    list.push_back(object_of({{"r_bohr", number(in.distance_bohr[k])},
                              {"energy_hartree", number(in.energy_hartree[k])},
                              {"fitted_hartree", number(in.fitted_hartree[k])},
                              {"residual_hartree", number(in.residual_hartree[k])}}));
  }
  return list;
}

Json stable_fit(const std::optional<analysis::StableFit>& fit) {
  if (!fit) return nullptr;
  ObjectBuilder object;
  object.put("coefficients", numbers(fit->coefficients));
  object.put("standard_errors", numbers(fit->standard_errors));
  object.put("condition_number", number(fit->condition_number));
  object.put("max_relative_difference", number(fit->max_relative_difference));
  return object.done();
}

// No rows give an empty list, not null.
Json degree_scan(const std::vector<analysis::DegreeScanRow>& rows) {
  Json list = Json::array();
  for (const auto& row : rows) {
    list.push_back(object_of({{"norder", row.norder},
                              {"sigma_hartree", number(row.sigma_hartree)},
                              {"re_angstrom", number(row.re_angstrom)},
                              {"omega_e_cm", number(row.omega_e_cm)},
                              {"omega_e_x_e_cm", number(row.omega_e_x_e_cm)},
                              {"alpha_e_cm", number(row.alpha_e_cm)},
                              {"be_mhz", number(row.be_mhz)}}));
  }
  return list;
}

// The two members become null independently, so a value can stand without its error.
Json estimate(const analysis::Estimate& e) {
  return object_of({{"value", number(e.value)}, {"standard_error", number(e.standard_error)}});
}

Json constants(const std::optional<analysis::ConstantsWithErrors>& k) {
  if (!k) return nullptr;
  return object_of({{"re_angstrom", estimate(k->re_angstrom)}, {"be_mhz", estimate(k->be_mhz)},
                    {"be_cm", estimate(k->be_cm)},             {"alpha_e_cm", estimate(k->alpha_e_cm)},
                    {"de_khz", estimate(k->de_khz)},           {"omega_e_cm", estimate(k->omega_e_cm)},
                    {"omega_e_x_e_cm", estimate(k->omega_e_x_e_cm)}});
}

// Plain numbers, unlike the constants above, which each carry a standard error.
Json dunham(const std::optional<analysis::DunhamConstants>& y) {
  if (!y) return nullptr;
  return object_of({{"y00", number(y->y00)}, {"y10", number(y->y10)}, {"y20", number(y->y20)},
                    {"y30", number(y->y30)}, {"y01", number(y->y01)}, {"y11", number(y->y11)},
                    {"y21", number(y->y21)}, {"y02", number(y->y02)}, {"y12", number(y->y12)},
                    {"fundamental_cm", number(y->fundamental_cm)},
                    {"second_order_fundamental_cm", number(y->second_order_fundamental_cm)}});
}

Json levels(const std::optional<analysis::VibrationalLevels>& found) {
  Json list = Json::array();
  // Absent levels give an empty list rather than null, so a reader can loop over it without a
  // test.
  if (!found) return list;
  list.get_ref<Json::array_t&>().reserve(found->levels.size());
  for (const auto& level : found->levels) {
    list.push_back(object_of({{"v", level.v},
                              {"energy_cm", number(level.energy_cm)},
                              {"term_cm", number(level.term_cm)},
                              {"bv_cm", number(level.bv_cm)},
                              {"dv_cm", number(level.dv_cm)},
                              {"inner_turning_point_bohr", number(level.inner_turning_point_bohr)},
                              {"outer_turning_point_bohr", number(level.outer_turning_point_bohr)},
                              {"edge_error_cm", number(level.edge_error_cm)},
                              {"trusted", level.trusted}}));
  }
  return list;
}

// The label loses blanks at both ends, whereas the case title keeps its leading ones.
Json isotope(const analysis::Isotope& atom) {
  return object_of({{"number", atom.number}, {"label", trimmed(atom.label)}, {"mass_u", number(atom.mass_u)}});
}

}  // namespace

Json case_json(const CaseInput& in, const CaseAnalysis& analysis) {
  ObjectBuilder line;
  auto put = [&line](const char* key, Json value) { line.put(key, std::move(value)); };
  // The order of these calls is the order of the keys in the output.
  put("case", in.case_number);
  put("title", trimmed_right(in.title));
  put("npts", in.npts);
  put("norder", in.norder);
  put("nexpnd", in.nexpnd);
  put("npert", in.npert);
  put("initial_shift_bohr", number(in.initial_shift_bohr));
  put("expansion_point_bohr", number(in.expansion_point_bohr));
  put("coefficients", numbers(in.coefficients));
  put("residuals", residuals(in));
  put("sum_of_squares", number(in.sum_of_squares));
  put("sigma_hartree", number(in.sigma_hartree));
  put("stable_fit", stable_fit(analysis.stable_fit));
  put("degree_scan", degree_scan(analysis.degree_scan));
  put("warnings", analysis.warnings);
  // When this fails, the keys below are missing altogether. When it holds they are all present,
  // with null or an empty list for what the analysis lacks.
  if (in.npert == 0 && in.constants) {
    put("isotopes", Json::array({isotope(in.constants->isotope_a), isotope(in.constants->isotope_b)}));
    put("reduced_mass_u", number(in.constants->reduced_mass_u));
    put("constants", constants(analysis.constants));
    put("dunham", dunham(analysis.dunham));
    const auto& found = analysis.levels;
    put("levels", levels(found));
    // Without levels these three keys stay, each with null.
    put("zero_point_energy_cm", number(found ? found->zero_point_energy_cm : std::nullopt));
    put("fundamental_cm", number(found ? found->fundamental_cm : std::nullopt));
    put("b0_cm", number(found ? found->b0_cm : std::nullopt));
  }
  return line.done();
}

Json run_json(const RunSummary& summary) {
  Json error = nullptr;
  if (summary.error) error = *summary.error;
  // The status and the error come from separate fields, and nothing here makes them agree. The
  // outer "run" key tells this line from a case line.
  return object_of({{"run", object_of({{"status", summary.normal ? "normal" : "error"},
                                      {"exit_status", summary.exit_status},
                                      {"cases_completed", summary.cases_completed},
                                      {"error", error}})}});
}

namespace {

// The shortest text that reads back as the same double (std::to_chars), with
// ".0" on an integral value so that readers keep it a real.
void append_real(std::string& out, double value) {
  // std::to_chars would write "inf" or "nan", which JSON does not allow.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The longest shortest form of a double takes 24 characters, as in -1.2345678901234567e-308, so
  // the unchecked result always fits.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out.append(text, end);
  // 3.0 is first written "3" and becomes "3.0"; "0.5" and "1e+30" already read as reals and stay
  // as they are.
  if (std::find_if(text, end, [](char ch) { return ch == '.' || ch == 'e'; }) == end) out += ".0";
}

// The text of a string: the library's escaping, UTF-8 kept, invalid bytes
// replaced. Keys are the writer's own identifiers and need no escaping.
void append_string(std::string& out, const std::string& text, bool is_key) {
  // A key holding a quote, a backslash or a control character would break the line, so new keys
  // must be plain.
  if (is_key) {
    out += '"';
    out += text;
    out += '"';
    return;
  }
  // The library's default error handler would throw on invalid UTF-8 instead of replacing it.
  out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Compact JSON: strings as above, integers and reals by std::to_chars, the
// literals as JSON spells them.
void append_json(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      // Empty before the first member and a comma from then on, so no comma trails and an empty
      // object gives {}.
      const char* separator = "";
      for (const auto& item : value.items()) {
        out += separator;
        append_string(out, item.key(), true);
        out += ':';
        append_json(out, item.value());
        separator = ",";
      }
      out += '}';
      break;
    }
    case Json::value_t::array: {
      out += '[';
      const char* separator = "";
      for (const auto& element : value) {
        out += separator;
        append_json(out, element);
        separator = ",";
      }
      out += ']';
      break;
    }
    case Json::value_t::number_float:
      append_real(out, value.get<double>());
      break;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: {
      // Both extremes, 18446744073709551615 and -9223372036854775808, take 20 characters. The
      // unsigned case is kept apart because values above the signed maximum would turn negative.
      char text[24];
      const auto end = value.is_number_unsigned()
                           ? std::to_chars(text, text + sizeof text, value.get<std::uint64_t>()).ptr
                           : std::to_chars(text, text + sizeof text, value.get<std::int64_t>()).ptr;
      out.append(text, end);
      break;
    }
    case Json::value_t::string:
      append_string(out, value.get_ref<const std::string&>(), false);
      break;
    // Null, true and false end up here.
    default:
      out += value.dump();
  }
}

}  // namespace

std::string json_line(const Json& object) {
  std::string line;
  // A starting capacity, not a limit; longer lines make the string grow.
  line.reserve(16384);
  append_json(line, object);
  // The only raw line feed in the line: those inside string values are escaped, and the compact
  // form adds none.
  line += '\n';
  return line;
}

}  // namespace brevon::outputs
