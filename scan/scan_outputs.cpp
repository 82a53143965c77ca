/*
 * Turns analysed scans into strings for the caller to write: JSON lines, a text summary and the
 * parts of an HTML page. scan_json_line reads the result's fields directly, while scan_summary and
 * scan_page_section share scan_facts and every_warning and so show the same facts and warnings. A
 * page is scan_page_opening, one scan_page_section a scan, then scan_page_closing, whose table
 * links to the sections through scan_anchor. The section numbers and the order of the names given
 * to the closing must therefore agree.
 */
#include "scan/scan_outputs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "outputs/json/case_json.h"
#include "outputs/json/json_text.h"
#include "outputs/json/spectrum_json.h"
#include "outputs/page/spectrum_sections.h"
#include "outputs/page/html_builder.h"
#include "outputs/page/html_page.h"
#include "outputs/page/html_report.h"
#include "spectro/physical_constants.h"

namespace brevon::scan {
namespace {

using outputs::JsonText;

// Counts the indent too, and applies to the warnings alone; the rows of facts are not wrapped.
constexpr std::size_t kSummaryWidth = 100;
constexpr std::size_t kLabelWidth = 29;  // "  D0 (dissociation energy)" and a blank or two

// A sentence cut into lines of at most `width` characters at blanks (a
// longer word stands alone), the first line after `first`, the others after
// `rest`.
std::string wrapped(std::string_view sentence, std::string_view first, std::string_view rest, std::size_t width) {
  // Builds one line at a time and moves it to the text when the next word would not fit. An empty
  // sentence still gives one line, holding just the first indent.
  std::string text, line(first);
  bool line_empty = true;
  while (!sentence.empty()) {
    const std::size_t blank = sentence.find(' ');
    const std::string_view word = sentence.substr(0, blank);
    sentence.remove_prefix(blank == std::string_view::npos ? sentence.size() : blank + 1);
    // Two blanks in a row give an empty word; skipping it shrinks them to one.
    if (word.empty()) continue;
    // The 1 is the blank before the word: at width 100 a line of 95 still takes a word of 4 but
    // not one of 5. Without the test of line_empty, a word longer than the width would first push
    // out a line holding nothing but the indent.
    if (!line_empty && line.size() + 1 + word.size() > width) {
      text += line + "\n";
      line = rest;
      line_empty = true;
    }
    line += (line_empty ? "" : " ") + std::string(word);
    line_empty = false;
  }
  return text + line + "\n";
}

// The format must take its precision as '*', as "%.*f" and "%.*g" do. The last argument fills it,
// so it means decimals with f but significant digits with g.
std::string printf_text(const char* format, double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, format, decimals, value);
  return text;
}

// A value and its uncertainty, the uncertainty to two significant digits and
// the value to the same place: "2169.76 +- 0.13".
std::string with_uncertainty(const analysis::RecommendedValue& r) {
  if (!r.value) return "not given";
  // With no uncertainty above zero there is no place to round to, and the logarithm below would
  // have no finite result, so the value gets 8 significant digits.
  if (!r.uncertainty || !(*r.uncertainty > 0.0)) return printf_text("%.*g", *r.value, 8);
  // The floor of the logarithm is the place of the first digit, and one decimal more gives the
  // second: 0.13 has floor -1 and so 2 decimals. From 10 upwards the result is held at 0, so 340
  // is written out as "340" and not rounded to tens.
  const int decimals = std::max(0, 1 - static_cast<int>(std::floor(std::log10(*r.uncertainty))));
  // An uncertainty below 1e-9 would need 11 decimals or more, so both numbers change to
  // significant digits, where an exponent may appear.
  if (decimals > 10) return printf_text("%.*g", *r.value, 12) + " +- " + printf_text("%.*g", *r.uncertainty, 2);
  return printf_text("%.*f", *r.value, decimals) + " +- " + printf_text("%.*f", *r.uncertainty, decimals);
}

std::string count_text(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Why a curve has no D0, in a few words.
std::string why_no_d0(const ScanResult& result) {
  // The reasons are tested in the order in which D0 depends on them, and the first that holds is
  // given. The test for an empty list must come before front(), which is undefined on one.
  if (!result.curve) return "no masses";
  const analysis::PointsCurveLevels& curve = *result.curve;
  if (!curve.asymptote_hartree) return "the points do not reach the dissociation limit";
  if (curve.levels.empty() || !curve.levels.front().trusted) return "v = 0 of the curve is not trusted";
  return "not known";
}

// Points into the result, so it must not outlive it; null when there is no fit or the fit has no
// recommended constants.
const analysis::RecommendedConstants* recommended_of(const ScanResult& result) {
  if (!result.fit || !result.fit->recommended) return nullptr;
  return &*result.fit->recommended;
}

// Every warning of the scan: the reading's and the curve's, then the
// window's but those of its own levels (the levels are the curve's) and of
// the masses given to it; the JSON keeps them all.
std::vector<std::string> every_warning(const ScanResult& result) {
  std::vector<std::string> all = result.warnings;
  if (!result.fit) return all;
  // A sentence counts as one of the levels' when it stands word for word in either list of level
  // warnings, so the fit must repeat those sentences unchanged for them to be left out here.
  const auto of_levels = [&](const std::string& sentence) {
    const auto in = [&](const std::vector<std::string>& list) {
      return std::find(list.begin(), list.end(), sentence) != list.end();
    };
    return (result.fit->levels && in(result.fit->levels->warnings)) ||
           (result.fit->points_curve_levels && in(result.fit->points_curve_levels->warnings));
  };
  // The sentence of the masses brevon --masses gives: here they are the
  // molecule's own, and the facts show them.
  const auto of_given_masses = [&](const std::string& sentence) {
    // Known by its wording: if the sentence is rephrased where it is made, it will show up among
    // the warnings again. The test of given_masses keeps the rule to cases that were in fact given
    // masses.
    return result.fit_input.given_masses != analysis::CaseInput::MassesUse::none &&
           sentence.find("atomic masses of --masses") != std::string::npos;
  };
  // The "(window)" mark tells these from the reading's and the curve's warnings, which come first
  // and unmarked.
  for (const std::string& sentence : result.fit->warnings) {
    if (!of_levels(sentence) && !of_given_masses(sentence)) all.push_back("(window) " + sentence);
  }
  return all;
}

}  // namespace

// Molecule, masses, transitions and Franck-Condon factors are written as null when the scan has
// none, so a reader finds their keys in each scan's object.
std::string scan_json_line(const ScanResult& result) {
  std::string line;
  JsonText json(line);
  json.begin_object();
  json.key("scan").begin_object();
  json.key("file").string(result.file);
  if (result.molecule) {
    json.key("molecule").string(molecule_notation(*result.molecule));
  } else {
    json.key("molecule").null();
  }
  if (result.masses_u) {
    json.key("masses_u").begin_array();
    json.number(result.masses_u->first_u);
    json.number(result.masses_u->second_u);
    json.end_array();
  } else {
    json.key("masses_u").null();
  }
  json.key("r_unit").string(result.r_unit);
  json.key("e_unit").string(result.e_unit);
  json.key("npts").integer(static_cast<std::int64_t>(result.distance_bohr.size()));
  json.key("r_range_bohr").begin_array();
  // The points are in order of distance, so the first and last are the range. A scan without
  // points gives an empty array, as front() and back() may not be called then.
  if (!result.distance_bohr.empty()) {
    json.number(result.distance_bohr.front());
    json.number(result.distance_bohr.back());
  }
  json.end_array();
  json.end_object();
  // This is finished JSON and not a string to be quoted. analyse_fit must have filled it, and it
  // has no line end, which would split this object over two lines.
  json.key("fit").json_value(result.fit_json);
  outputs::points_curve_levels_json(json.key("curve"), result.curve);
  // Without masses the recommended constants are withheld even if the fit holds some, as
  // scan_facts does.
  outputs::recommended_json(json.key("recommended"),
                            result.masses_u && result.fit ? result.fit->recommended : std::nullopt);
  if (result.transitions) {
    outputs::transitions_json(json.key("transitions"), *result.transitions, result.dipole_unit);
  } else {
    json.key("transitions").null();
  }
  if (result.bands) {
    outputs::franck_condon_json(json.key("franck_condon"), *result.bands);
  } else {
    json.key("franck_condon").null();
  }
  json.key("warnings").begin_array();
  // The result's own warnings, not the list of every_warning, which adds the window's and drops
  // some of them.
  for (const std::string& sentence : result.warnings) json.string(sentence);
  json.end_array();
  json.end_object();
  line += '\n';
  return line;
}

std::string scan_run_json_line(const ScanRunSummary& summary) {
  std::string line;
  JsonText json(line);
  json.begin_object();
  json.key("run").begin_object();
  // The status follows the list of failures, while exit_status is written as the caller set it;
  // the caller has to keep the two in step.
  json.key("status").string(summary.failed.empty() ? "normal" : "error");
  json.key("exit_status").integer(summary.exit_status);
  json.key("scans_analysed").integer(summary.scans_analysed);
  json.key("failed").begin_array();
  for (const ScanOutcome& failed : summary.failed) {
    json.begin_object();
    json.key("file").string(failed.file);
    json.key("error").string(failed.failure);
    json.end_object();
  }
  json.end_array();
  json.end_object();
  json.end_object();
  line += '\n';
  return line;
}

namespace {

// The facts of a scan as its summary block and its section of the page show
// them: label and text.
std::vector<std::pair<std::string, std::string>> scan_facts(const ScanResult& result) {
  std::vector<std::pair<std::string, std::string>> facts;
  const auto fact = [&](std::string label, std::string text) { facts.emplace_back(std::move(label), std::move(text)); };
  fact("molecule", result.molecule ? molecule_notation(*result.molecule) : "not named");
  // Without masses this row is simply absent; the rows for the constants and the levels then say
  // that they are missing and why.
  if (result.masses_u) {
    fact("masses", printf_text("%.*g", result.masses_u->first_u, 12) + " u, " +
                       printf_text("%.*g", result.masses_u->second_u, 12) + " u");
  }
  if (!result.distance_bohr.empty()) {
    // Distances are held in bohr and shown in angstrom whatever the file used; the end of the row
    // names the units it was read in.
    fact("points", count_text(result.distance_bohr.size(), "point", "points") + ", " +
                       printf_text("%.*f", result.distance_bohr.front() * physical::kCodataAngstromPerBohr, 4) +
                       " to " + printf_text("%.*f", result.distance_bohr.back() * physical::kCodataAngstromPerBohr, 4) +
                       " angstrom, read in " + result.r_unit + " and " + result.e_unit);
  }
  fact("window", count_text(static_cast<std::size_t>(result.fit_input.npts), "point", "points") + " up to " +
                     printf_text("%.*g", result.window_cm, 6) + " cm-1 above the lowest, polynomial of degree " +
                     std::to_string(result.fit_input.norder));
  if (const analysis::RecommendedConstants* r = recommended_of(result); r && result.masses_u) {
    fact("re", with_uncertainty(r->re_angstrom) + " angstrom");
    fact("omega_e", with_uncertainty(r->omega_e_cm) + " cm-1");
    fact("omega_e x_e", with_uncertainty(r->omega_e_x_e_cm) + " cm-1");
    fact("Be", with_uncertainty(r->be_cm) + " cm-1");
  } else {
    fact("constants", "not given: no masses");
  }
  // The dissociation energies of the curve through the points, named in
  // full: the centrifugal distortion constant is a De too.
  if (result.curve && result.curve->de_cm) {
    fact("De (dissociation energy)", printf_text("%.*f", *result.curve->de_cm, 2) + " cm-1, from the minimum");
  }
  // De and D0 are tested apart because a curve can have the first without the second, for instance
  // when its v = 0 is not trusted. De is then shown, and the D0 row gives the reason.
  if (result.curve && result.curve->d0_cm) {
    fact("D0 (dissociation energy)", printf_text("%.*f", *result.curve->d0_cm, 2) + " cm-1, from v = 0");
  } else {
    fact("D0 (dissociation energy)", "not given: " + why_no_d0(result));
  }
  if (result.curve) {
    const auto& levels = result.curve->levels;
    const auto trusted = static_cast<std::size_t>(
        std::count_if(levels.begin(), levels.end(), [](const auto& level) { return level.trusted; }));
    fact("levels", std::to_string(trusted) + " of " + count_text(levels.size(), "level", "levels") +
                       " trusted, on the curve through every point");
  } else {
    fact("levels", "not given: no masses");
  }
  if (result.transitions && !result.transitions->lines.empty()) {
    const analysis::LineList& list = *result.transitions;
    // The list is known not to be empty here, so the iterator can be read. Of several lines with
    // equal intensity the first is named.
    const auto strongest = std::max_element(list.lines.begin(), list.lines.end(), [](const auto& a, const auto& b) {
      return a.intensity_cm_per_molecule < b.intensity_cm_per_molecule;
    });
    // The line is named by its two v, its branch and its lower J: from J = 4, an upper J of 5
    // gives "R(4)" and one of 3 gives "P(4)".
    fact("lines", count_text(list.lines.size(), "line", "lines") + " at " + printf_text("%.*g", list.temperature_k, 6) +
                      " K, Q = " + printf_text("%.*g", list.partition_function.value_or(0.0), 7) +
                      ", the strongest " + std::to_string(strongest->v_upper) + "-" +
                      std::to_string(strongest->v_lower) + (strongest->j_upper > strongest->j_lower ? " R(" : " P(") +
                      std::to_string(strongest->j_lower) + ") at " + printf_text("%.*f", strongest->wavenumber_cm, 4) +
                      " cm-1, S " + printf_text("%.*g", strongest->intensity_cm_per_molecule, 4) + " cm/molecule");
  }
  if (result.bands && !result.bands->factors.empty()) {
    const analysis::FranckCondon& bands = *result.bands;
    fact("bands", std::to_string(bands.upper_levels.size()) + " x " + std::to_string(bands.lower_levels.size()) +
                      " Franck-Condon factors, Te " + printf_text("%.*f", bands.te_cm, 2) + " cm-1, q(0,0) " +
                      printf_text("%.*g", bands.factors[0][0], 5));
  }
  return facts;
}

// Both the section's id and the link to it come from here, so a change of form keeps them matched.
std::string scan_anchor(int scan_number) { return "scan-" + std::to_string(scan_number); }

}  // namespace

std::string scan_summary(const ScanResult& result) {
  std::string text = result.name + "\n";
  const auto row = [&](std::string_view label, const std::string& value) {
    std::string head = "  " + std::string(label);
    // Fills the label up to the column of the values; a label too long for it still gets one
    // blank.
    head.resize(std::max<std::size_t>(head.size() + 1, kLabelWidth), ' ');
    text += head + value + "\n";
  };
  for (const auto& [label, value] : scan_facts(result)) row(label, value);
  const std::vector<std::string> warnings = every_warning(result);
  row("warnings", warnings.empty() ? "none" : std::to_string(warnings.size()));
  // Later lines of a warning are indented two blanks more than its first, so that the start of
  // each warning stands out.
  for (const std::string& warning : warnings) text += wrapped(warning, "    ", "      ", kSummaryWidth);
  return text;
}

std::string scan_page_opening() { return outputs::HtmlReport().opening(); }

std::string scan_page_section(int scan_number, const ScanResult& result) {
  const outputs::HtmlReport report;
  // The points of the whole scan and their curve's levels, as a case of
  // the page holds them.
  analysis::CaseInput points;
  points.case_number = scan_number;
  points.title = result.name;
  // Taken from the vector so that the count matches the points copied below.
  points.npts = static_cast<std::int32_t>(result.distance_bohr.size());
  points.distance_bohr = result.distance_bohr;
  points.energy_hartree = result.energy_hartree;
  analysis::CaseAnalysis curve;
  curve.points_curve_levels = result.curve;
  std::string section = report.points_curve_section(scan_anchor(scan_number),
                                                    "Scan " + std::to_string(scan_number) + ": " + result.name,
                                                    scan_facts(result), every_warning(result), points, curve);
  // The spectrum's parts inside the scan's section, before its end.
  std::string spectrum;
  if (result.transitions) spectrum += outputs::line_list_section(*result.transitions);
  if (result.bands) spectrum += outputs::franck_condon_section(*result.bands);
  // The last end tag is the section's own, even if others are nested inside it. This has to happen
  // before the window's section is added below, or the search could find that section's end
  // instead.
  if (const std::size_t end = section.rfind("</section>"); !spectrum.empty() && end != std::string::npos) {
    section.insert(end, spectrum);
  }
  if (result.fit) {
    // A copy, because the result is const and the window's section must carry the scan's number.
    analysis::CaseInput window = result.fit_input;
    window.case_number = scan_number;
    section += report.case_section(window, *result.fit);
  }
  return section;
}

// Numbers the names from 1 in the order given, so the sections must have been numbered over the
// analysed scans alone, with no gap for a failed one.
std::string scan_page_closing(const ScanRunSummary& summary, const std::vector<std::string>& analysed_names) {
  outputs::HtmlBuilder html;
  html.open("section", summary.failed.empty() ? "run-end" : "run-end error", "run-end");
  html.element("h2", summary.failed.empty() ? "Every scan was analysed"
                                            : count_text(summary.failed.size(), "scan was", "scans were") +
                                                  " not analysed");
  html.element("p", count_text(analysed_names.size(), "scan", "scans") + " analysed; exit status " +
                        std::to_string(summary.exit_status) + ".");
  if (!analysed_names.empty()) {
    html.open("table", "cases").open("thead").open("tr");
    for (std::string_view heading : {"Scan", "File"}) html.element("th", heading);
    html.close().close().open("tbody");
    for (std::size_t k = 0; k < analysed_names.size(); ++k) {
      const int number = static_cast<int>(k) + 1;
      // This close ends the cell, and the one after the file name's cell ends the row.
      html.open("tr").open("td", "number").link(scan_anchor(number), std::to_string(number)).close();
      html.element("td", analysed_names[k]).close();
    }
    html.close().close();
  }
  if (!summary.failed.empty()) {
    html.open("ul");
    // The failure text already begins with the scan's name, as in "co.txt:12: ...", so the file is
    // not repeated.
    for (const ScanOutcome& failed : summary.failed) html.element("li", failed.failure);
    html.close();
  }
  return html.finish() + outputs::page_closing();
}

}  // namespace brevon::scan
