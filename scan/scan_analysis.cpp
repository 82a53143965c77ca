/*
 * Turns the text of scan files into analysed results, handed over in the order of the sources.
 * prepare_scan reads one file, settles its molecule, units and window, and runs the fit of the
 * window in memory; a failure becomes a message in the outcome instead of an exception.
 * analyse_scans prepares every source on the calling thread, then shares two tasks a scan among
 * its workers: analyse_fit for the window's fit and analyse_curve for the levels of all points.
 * The two tasks of a scan may run at once on the same ScanResult, so they must go on writing
 * different fields of it.
 */
#include "scan/scan_analysis.h"

#include <cfenv>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <exception>
#include <thread>

#include "analysis/given_masses.h"
#include "deckmaker/deck_text.h"
#include "deckmaker/input_error.h"
#include "deckmaker/number_text.h"
#include "deckmaker/units.h"
#include "driver/case_observer.h"
#include "driver/run_in_memory.h"
#include "outputs/json/case_json.h"
#include "spectro/physical_constants.h"
#include "scan/scan_spectrum.h"

namespace brevon::scan {
namespace {

// The fewest and most points of the default window: two points per
// coefficient of the lowest degree the constants take, and the program's
// limit on a case.
constexpr std::size_t kLeastWindowPoints = 9;

// A carriage return is not a blank here; trimmed() drops it at the end of a line only.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into `text` and is valid only as long as that text. Dropping a trailing
// '\r' lets files with CRLF line ends read like the others.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && (is_blank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// `word` must be in lower case, as only `text` is folded, and only its ASCII letters. This tests a
// prefix, not a whole word: "molecules" starts with "molecule", so the caller must check what
// follows.
bool starts_with_word(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// "2nd", "11th", "23rd".
std::string ordinal_text(std::size_t n) {
  // The last two digits decide first: 11, 12 and 13 take "th", as does 111 (tens = 11), while 21
  // has last = 1 and takes "st".
  const std::size_t last = n % 10, tens = n % 100;
  const char* suffix = (tens >= 11 && tens <= 13) ? "th" : last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

std::string where(const std::string& name, int line) {
  return name + (line > 0 ? ":" + std::to_string(line) : "") + ": ";
}

// The window case's record, as the run hands it over, and how the run ended.
class WindowCaseCopy final : public CaseObserver {
 public:
  // A later case would replace the record; prepare() runs a deck of one case.
  void case_finished(const CaseRecord& record) override { record_ = record; }
  // Keeps the error as "number: text", or as the text alone when it has no number, in a string of
  // its own for use after the run.
  bool run_ended(const RunOutcome& outcome) override {
    if (outcome.kind == RunOutcome::Kind::error) {
      error_ = std::string(outcome.error_number) + (outcome.error_number.empty() ? "" : ": ") +
               std::string(outcome.error_text);
    }
    return true;
  }
  // Empty until a case has finished, which is how prepare() tells that the fit failed.
  std::optional<CaseRecord>& record() { return record_; }
  const std::string& error() const { return error_; }

 private:
  std::optional<CaseRecord> record_;
  std::string error_;
};

// For each point on either side of the lowest, how high a window must reach
// to keep it: the highest energy above the lowest point between the two,
// itself included (the window keeps a run of points, as brevon-deck's).
std::vector<double> heights_to_keep(const std::vector<deck::ScanPoint>& points, std::size_t lowest) {
  // Heights are measured from the lowest point, so none is negative and the running maximum can
  // start at 0.
  const double floor = points[lowest].energy;
  std::vector<double> heights;
  double highest = 0.0;
  // Walks outwards from the lowest point with a running maximum. With energies 5, 9, 0, 3, 2 the
  // left side gives 9, 9 (the 5 lies behind the 9) and the right side 3, 3.
  for (std::size_t i = lowest; i-- > 0;) heights.push_back(highest = std::max(highest, points[i].energy - floor));
  highest = 0.0;
  for (std::size_t i = lowest + 1; i < points.size(); ++i) {
    heights.push_back(highest = std::max(highest, points[i].energy - floor));
  }
  // Sorted so that window_points() can count by binary search and pick the n-th height; which
  // point a height belongs to is lost. The example above becomes 3, 3, 9, 9.
  std::sort(heights.begin(), heights.end());
  return heights;
}

// The index of the first of equally low points, as the comparison is strict. `points` must not be
// empty: 0 would then be no valid index.
std::size_t lowest_of(const std::vector<deck::ScanPoint>& points) {
  std::size_t lowest = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i].energy < points[lowest].energy) lowest = i;
  }
  return lowest;
}

// The points of the window, from `points` by increasing distance (in the
// file's units): those up to `window_cm` above the lowest, widened to the
// kLeastWindowPoints lowest when fewer and `widen` (the default window), and
// thinned to every k-th point out from the lowest when more than the
// program takes. Sets `window` (the file's unit) to the height it reaches
// and `window_cm` to it when widened; a note says what was changed.
std::vector<deck::ScanPoint> window_points(const std::vector<deck::ScanPoint>& points, double per_cm, bool widen,
                                           double& window_cm, double& window, std::vector<std::string>& notes,
                                           const std::string& name) {
  // Set before the return for an empty list, so the caller has a height in the file's unit in
  // either case.
  window = window_cm * per_cm;
  if (points.empty()) return points;
  const std::size_t lowest = lowest_of(points);
  const std::vector<double> heights = heights_to_keep(points, lowest);
  // The number of points a window of this height keeps: the heights up to and including it, plus 1
  // for the lowest point, which has no entry. With heights 3, 3, 9, 9 a window of 3 keeps 3
  // points.
  const auto kept = [&](double height) {
    return 1 + static_cast<std::size_t>(std::upper_bound(heights.begin(), heights.end(), height) - heights.begin());
  };
  // A window the user asked for is left as it is, and a file with fewer than 9 points cannot be
  // widened to 9.
  if (widen && kept(window) < kLeastWindowPoints && points.size() >= kLeastWindowPoints) {
    // The lowest point counts as one of the 9, so 8 others are needed and the eighth smallest
    // height is at index 7. Equal heights can bring in more than 9 points.
    window = heights[kLeastWindowPoints - 2];
    notes.push_back(where(name, 0) + "note: the polynomial's window is widened to " +
                    std::to_string(kLeastWindowPoints) + " points, up to " + deck::shortest_text(window / per_cm) +
                    " cm-1 above the lowest point: fewer lie within " + deck::shortest_text(window_cm) +
                    " cm-1 (--window chooses another)");
    // Changed only after the note above, which still quotes the height first tried.
    window_cm = window / per_cm;
  }
  // Each side stops at the first point above the window, so the points kept are one unbroken run,
  // as the running maximum in heights_to_keep() assumes. Lower points beyond a barrier stay out.
  std::size_t first = lowest, last = lowest;
  while (first > 0 && points[first - 1].energy - points[lowest].energy <= window) --first;
  while (last + 1 < points.size() && points[last + 1].energy - points[lowest].energy <= window) ++last;
  // Takes the smallest stride that fits the limit. Were the limit 10, with 7 points to the left of
  // the lowest and 12 to the right, stride 1 would give 20 points and stride 2 gives 1 + 3 + 6 =
  // 10.
  const std::size_t most = static_cast<std::size_t>(deck::kMaxPoints);
  std::size_t stride = 1;
  while (1 + (lowest - first) / stride + (last - lowest) / stride > most) ++stride;
  std::vector<deck::ScanPoint> chosen;
  // Starts a whole number of strides to the left of the lowest point, so the lowest is itself
  // chosen. With 7 points to the left and stride 2 the start is 7 / 2 * 2 = 6 to the left, and the
  // outermost point is dropped.
  for (std::size_t i = lowest - (lowest - first) / stride * stride; i <= last; i += stride) chosen.push_back(points[i]);
  if (stride > 1) {
    notes.push_back(where(name, 0) + "note: the polynomial's window, up to " + deck::shortest_text(window_cm) +
                    " cm-1 above the lowest point, holds " + std::to_string(last - first + 1) +
                    " points; its fit takes every " + ordinal_text(stride) + " of them out from the lowest (" +
                    std::to_string(chosen.size()) + "), as brevon's fit takes at most " + std::to_string(most) +
                    " (--window chooses a narrower window)");
  }
  return chosen;
}

// brevon-deck's default title, "<file>, <first> to <last> <unit> (window
// <height> <unit>), <molecule>", with the window named in cm-1 as it was
// asked for, whatever the file's unit (its 17 digits in hartree would push
// the molecule out of the 80 characters).
std::string title_in_cm(const std::string& title, double window_cm, const std::optional<deck::Molecule>& molecule) {
  // Everything from " (window " on is replaced, so the molecule has to be added again below. A
  // title without that part is returned as it is.
  const std::size_t at = title.find(" (window ");
  if (at == std::string::npos) return title;
  std::string made = title.substr(0, at) + " (window " + deck::shortest_text(window_cm) + " cm-1)";
  if (molecule) {
    made += ", " + molecule->name();
    if (molecule->charge != 0) {
      made += std::string(" (charge ") + (molecule->charge > 0 ? "+" : "-") +
              std::to_string(std::abs(molecule->charge)) + ")";
    }
  }
  // The limit counts bytes. If the first byte cut off continues a UTF-8 character (10xxxxxx), the
  // cut moves back to the start of that character, so no half character is left at the end.
  std::size_t end = std::min<std::size_t>(made.size(), deck::kTitleLength);
  while (end < made.size() && end > 0 && (static_cast<unsigned char>(made[end]) & 0xC0) == 0x80) --end;
  return made.substr(0, end);
}

// The refusals brevon-deck makes of a file's points whichever it keeps: a
// repeated distance, a distance that is not positive (`points` by increasing
// distance).
void check_every_point(const std::vector<deck::ScanPoint>& points) {
  // Comparing neighbours finds every repeat because the points are sorted by distance.
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i].distance == points[i - 1].distance) {
      // Sorting has lost the order of the file, so the line numbers tell which point came second;
      // the error is placed on that line and names the other.
      const deck::ScanPoint& later = points[i].line > points[i - 1].line ? points[i] : points[i - 1];
      const deck::ScanPoint& earlier = points[i].line > points[i - 1].line ? points[i - 1] : points[i];
      throw deck::InputError(later.line, "the distance " + deck::shortest_text(later.distance) +
                                             " is already on line " + std::to_string(earlier.line));
    }
  }
  // The first point has the smallest distance, so it alone needs the test.
  if (!points.empty() && points.front().distance <= 0.0) {
    throw deck::InputError(points.front().line,
                           "the distance " + deck::shortest_text(points.front().distance) + " is not positive");
  }
}

std::vector<deck::ScanPoint> sorted_in_range(std::vector<deck::ScanPoint> points, const deck::CaseSettings& settings) {
  std::stable_sort(points.begin(), points.end(),
                   [](const deck::ScanPoint& a, const deck::ScanPoint& b) { return a.distance < b.distance; });
  // Checked before the range is applied, so a repeated or non-positive distance is refused even
  // where --r-range would have left it out.
  check_every_point(points);
  // Both ends of the range are kept: only points strictly outside it are erased.
  std::erase_if(points, [&](const deck::ScanPoint& p) {
    return (settings.range_low && p.distance < *settings.range_low) ||
           (settings.range_high && p.distance > *settings.range_high);
  });
  return points;
}

// Every point (by increasing distance, inside --r-range) in bohr and hartree.
void take_every_point(const std::vector<deck::ScanPoint>& points, const deck::CaseSettings& settings,
                      ScanResult& result) {
  // Fills two arrays side by side: entry i of both belongs to the same point, and the order by
  // increasing distance is kept.
  for (const deck::ScanPoint& p : points) {
    result.distance_bohr.push_back(deck::to_atomic_units(p.distance, settings.distance_unit));
    result.energy_hartree.push_back(deck::to_atomic_units(p.energy, settings.energy_unit));
  }
}

// The molecule's constants as the curve's levels take them: its masses, and
// isotope numbers that tell a homonuclear molecule.
analysis::ReportedConstants curve_molecule(const ScanResult& result) {
  // `result.masses_u` must be set, which analyse_curve() checks first. With --masses alone the
  // isotope numbers stay 0.
  analysis::ReportedConstants molecule;
  const AtomMasses& masses = *result.masses_u;
  molecule.isotope_a = {0, masses.first_u, ""};
  molecule.isotope_b = {0, masses.second_u, ""};
  if (result.molecule) {
    molecule.isotope_a.number = result.molecule->first.mass_number;
    molecule.isotope_b.number = result.molecule->second.mass_number;
  }
  // The reduced mass m1 * m2 / (m1 + m2): masses of 1 and 3 u give 0.75 u.
  molecule.reduced_mass_u = (masses.second_u * masses.first_u) / (masses.second_u + masses.first_u);
  return molecule;
}

// The molecule of a file: --molecule, else its header's (with a note);
// both, naming two molecules: refused on the header's line.
std::optional<deck::Molecule> molecule_for(const ScanSource& source, const ScanOptions& options) {
  const std::optional<NamedMolecule> named = molecule_of_header(source.text);
  const std::optional<deck::Molecule>& given = options.settings.molecule;
  // Compared by notation, so the isotopes and the charge must agree, not just the elements.
  if (given && named && molecule_notation(*given) != molecule_notation(named->molecule)) {
    throw deck::InputError(named->line, "the file names the molecule " + molecule_notation(named->molecule) +
                                            ", --molecule says " + molecule_notation(*given) +
                                            ": drop --molecule or check the file");
  }
  if (given) return given;
  if (!named) return std::nullopt;
  // Reached only when the header alone names the molecule. Its masses come from that name, so a
  // second pair from --masses would contradict it.
  if (options.masses) {
    throw deck::InputError(named->line, "the file names the molecule " + molecule_notation(named->molecule) +
                                            " and its masses: --masses is for scans that name no molecule");
  }
  return named->molecule;
}

// Fills `result` step by step and throws on the first refusal; prepare_scan() then drops the
// partly filled result. The settings are a copy, as the molecule may differ from file to file
// while `options` is shared by all scans.
void prepare(const ScanSource& source, const ScanOptions& options, ScanResult& result) {
  std::vector<std::string>& warnings = result.warnings;
  deck::CaseSettings settings = options.settings;
  settings.molecule = molecule_for(source, options);
  result.molecule = settings.molecule;
  if (settings.molecule) {
    // A molecule's own masses are used when there is one; --masses serves only a scan without a
    // molecule, and with neither the masses stay empty.
    result.masses_u = AtomMasses{settings.molecule->first.mass_u, settings.molecule->second.mass_u};
    if (settings.molecule->charge != 0) {
      warnings.push_back(where(source.name, 0) + "note: " + deck::mass_notes(*settings.molecule).front());
    }
  } else {
    result.masses_u = options.masses;
  }

  // The dipole columns are settled first because the table is read with them; what that step has
  // to say goes to the same warnings.
  const deck::ScanTable table = deck::read_scan_table(source.text, dipole_columns(source.text, options, warnings));
  std::vector<deck::Warning> remarks;
  std::vector<std::string> window_notes;
  std::vector<deck::ScanPoint> every_point;
  deck::CaseSettings file_settings;
  deck::DeckCase window_case;
  try {
    file_settings = deck::settings_for_file(table, settings, remarks);
    // The file's energy units in one cm-1: multiplying a height in cm-1 by it gives the file's
    // unit, and dividing goes back.
    const double per_cm = file_settings.energy_unit.per_atomic_unit / physical::kCodataCmPerHartree;
    // Holds every point in range, for the curve and the spectrum; the window below takes its
    // points from these for the fit alone.
    every_point = sorted_in_range(table.points, file_settings);
    // The window as asked for, or the default's; the height a widened one reaches.
    result.window_cm = options.window_cm.value_or(kDefaultWindowCm);
    double window = 0.0;
    // Widening is allowed only when no --window was given. The call may change `result.window_cm`,
    // and it sets `window` to the same height in the file's unit.
    const std::vector<deck::ScanPoint> chosen = window_points(every_point, per_cm, !options.window_cm,
                                                              result.window_cm, window, window_notes, source.name);
    file_settings.window = window;
    window_case = deck::make_case(chosen, file_settings, source.name, std::nullopt, remarks);
    // Done after window_points(), so the title names the height actually used.
    window_case.title = title_in_cm(window_case.title, result.window_cm, settings.molecule);
  } catch (const deck::InputError&) {
    // What decimal commas made of a file is no help: say what they are.
    if (table.decimal_comma_line > 0) {
      throw deck::InputError(table.decimal_comma_line, deck::decimal_comma_hint(table.decimal_comma_text));
    }
    throw;
  }
  // The file was accepted all the same, so the hint becomes a remark instead of an error.
  if (table.decimal_comma_line > 0) {
    remarks.push_back({table.decimal_comma_line, deck::decimal_comma_hint(table.decimal_comma_text)});
  }
  result.r_unit = file_settings.distance_unit.name;
  result.e_unit = file_settings.energy_unit.name;
  // --asymptote is given in the file's own energy unit, so it can be converted only now that the
  // unit is known.
  if (options.asymptote) result.asymptote_hartree = deck::to_atomic_units(*options.asymptote, file_settings.energy_unit);
  // The remarks are collected first and get the file's name here; the notes on the window follow
  // them.
  for (const deck::Warning& remark : remarks) {
    warnings.push_back(where(source.name, remark.line) + std::string(remark.kind) + ": " + remark.message);
  }
  warnings.insert(warnings.end(), window_notes.begin(), window_notes.end());
  take_every_point(every_point, file_settings, result);
  prepare_spectrum(every_point, table, file_settings, options, result);

  // The observer is passed by address, so it must outlive the run.
  WindowCaseCopy copy;
  InMemoryRunOptions run_options;
  run_options.observer = &copy;
  InMemoryRun run;
  {
    // Held for the run only: in-memory runs take turns within the process, while reading and
    // preparing need no lock.
    std::lock_guard<std::mutex> one_run(in_memory_run_lock());
    run = run_in_memory(deck::deck_text(std::span(&window_case, 1)), run_options);
  }
  if (!copy.record()) {
    throw deck::InputError(0, "brevon's fit of the window (" + std::to_string(window_case.points.size()) +
                                  " points, degree " + std::to_string(window_case.norder) + ") ended with " +
                                  (copy.error().empty() ? "no case" : copy.error()));
  }
  result.fit_input = std::move(*copy.record());
  // The masses brevon --masses would give a case whose report has none (an
  // atom the isotope table lacks, a scan without a molecule).
  if (result.masses_u && !result.fit_input.constants) {
    analysis::give_masses(result.fit_input, result.masses_u->first_u, result.masses_u->second_u);
  }
  // Not an error: the window's fit is still analysed, and analyse_curve() leaves out the levels.
  if (!result.masses_u) {
    warnings.push_back("The scan names no molecule, so it has no constants and no levels: give --molecule M, a line "
                       "'# molecule: M' in the file, or --masses A,B.");
  }
}

// The default floating-point environment with every trap masked, as the
// analysis runs.
void mask_traps() {
  std::fesetenv(FE_DFL_ENV);
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace

// One mutex for the whole process, made at the first call; C++ makes that first construction
// thread-safe.
std::mutex& in_memory_run_lock() {
  static std::mutex lock;
  return lock;
}

// Isotopes 1 and 35 of H and Cl with charge +1 give "1H35Cl+", with charge -2 "1H35Cl^2-"; the
// caret keeps the charge apart from the symbol. The text also serves as the test for equal
// molecules, so it must go on holding both isotopes and the charge.
std::string molecule_notation(const deck::Molecule& molecule) {
  std::string text = std::to_string(molecule.first.mass_number) + std::string(molecule.first.symbol) +
                     std::to_string(molecule.second.mass_number) + std::string(molecule.second.symbol);
  const int charge = molecule.charge;
  if (charge == 1 || charge == -1) return text + (charge > 0 ? "+" : "-");
  if (charge != 0) text += "^" + std::to_string(charge > 0 ? charge : -charge) + (charge > 0 ? "+" : "-");
  return text;
}

// Reads the comment lines of the whole text, not only those at its top. "#! Molecule = CsI  # x"
// loses its marks, matches in any case, loses the "=" and ends at the first blank, which leaves
// "CsI".
std::optional<NamedMolecule> molecule_of_header(std::string_view text) {
  std::optional<NamedMolecule> named;
  int line_number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = trimmed(text.substr(0, end));
    // The last line may lack its newline; taking the whole rest then ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    if (line.empty() || (line[0] != '#' && line[0] != '!' && line[0] != '%')) continue;
    while (!line.empty() && (line[0] == '#' || line[0] == '!' || line[0] == '%')) line.remove_prefix(1);
    line = trimmed(line);
    if (!starts_with_word(line, "molecule")) continue;
    std::string_view rest = trimmed(line.substr(8));
    // Demands ":" or "=" right after the word, so remarks such as "# molecules: two" or "#
    // molecule in vacuum" are passed over.
    if (rest.empty() || (rest[0] != ':' && rest[0] != '=')) continue;
    rest = trimmed(rest.substr(1));
    rest = rest.substr(0, std::min(rest.find_first_of(" \t#"), rest.size()));
    deck::Molecule molecule;
    try {
      molecule = deck::parse_molecule(rest);
    } catch (const deck::InputError& error) {
      // Thrown again with the number of this header line, as the parser sees only the name.
      throw deck::InputError(line_number, error.what());
    }
    // Naming the same molecule twice is allowed; only a different one is refused.
    if (named && molecule_notation(named->molecule) != molecule_notation(molecule)) {
      throw deck::InputError(line_number, "the file names a second molecule, " + molecule_notation(molecule) +
                                              ", after " + molecule_notation(named->molecule) + " on line " +
                                              std::to_string(named->line));
    }
    // The first mention is kept, so later messages point to its line.
    if (!named) named = NamedMolecule{molecule, line_number};
  }
  return named;
}

ScanOutcome prepare_scan(const ScanSource& source, const ScanOptions& options) {
  ScanOutcome outcome{source.file, source.name, std::nullopt, {}};
  ScanResult result;
  result.file = source.file;
  result.name = source.name;
  try {
    prepare(source, options, result);
    // Moved in only when everything succeeded, so an outcome has either a result or a failure.
    outcome.result = std::move(result);
  } catch (const deck::InputError& error) {
    // Caught ahead of the general case because this error carries the line for the message.
    outcome.failure = where(source.name, error.line()) + error.what();
  } catch (const std::exception& error) {
    outcome.failure = where(source.name, 0) + error.what();
  }
  return outcome;
}

namespace {

// The command's analysis options with the scan's own asymptote, in hartree.
analysis::AnalysisOptions options_of(const ScanResult& result, const analysis::AnalysisOptions& options) {
  // The options are shared by all scans, while the asymptote in hartree depends on a file's unit,
  // so each scan gets its own copy.
  analysis::AnalysisOptions with = options;
  with.asymptote_hartree = result.asymptote_hartree;
  return with;
}

}  // namespace

// Needs the record that prepare() left in `fit_input`. Writes only `fit` and `fit_json`, which
// analyse_curve() does not touch.
void analyse_fit(ScanResult& result, const analysis::AnalysisOptions& options) {
  result.fit = analysis::analyse_case(result.fit_input, options_of(result, options));
  result.fit_json = outputs::case_json_line(result.fit_input, *result.fit);
  // Drops the line's final newline, so the text is the bare JSON.
  if (!result.fit_json.empty() && result.fit_json.back() == '\n') result.fit_json.pop_back();
}

// Without masses there are no levels and `curve` stays empty. This task adds to `warnings`, so
// analyse_fit() must not do so at the same time.
void analyse_curve(ScanResult& result, const analysis::AnalysisOptions& options) {
  if (!result.masses_u) return;
  result.curve = analysis::levels_of_points(result.distance_bohr, result.energy_hartree, curve_molecule(result),
                                               options_of(result, options));
  result.warnings.insert(result.warnings.end(), result.curve->warnings.begin(), result.curve->warnings.end());
}

// The spectrum comes after the curve, in the same task, so it can rely on what the curve left in
// `result`. It is called for a scan without masses too.
void analyse_curve(ScanResult& result, const ScanOptions& options) {
  analyse_curve(result, options.analysis);
  analyse_spectrum(result, options);
}

// With `threads` of 0 or less everything runs on the calling thread. `finished` is called on the
// calling thread in either case, once a scan, in the order of `sources`.
void analyse_scans(const std::vector<ScanSource>& sources, const ScanOptions& options, int threads,
                   const std::function<void(ScanOutcome&)>& finished) {
  std::vector<ScanOutcome> outcomes;
  outcomes.reserve(sources.size());
  for (const ScanSource& source : sources) outcomes.push_back(prepare_scan(source, options));

  // Two tasks a scan: its window's analysis and its curve's.
  const std::size_t tasks = 2 * outcomes.size();
  // The tasks still open for each scan; read and written under `lock` when there are workers.
  std::vector<int> left(outcomes.size(), 2);
  std::mutex lock;
  std::condition_variable done;
  std::atomic<std::size_t> next{0};
  const auto run_task = [&](std::size_t task) {
    // Even tasks are fits and odd ones curves: task 5 is the curve of outcome 2, the third scan.
    ScanOutcome& outcome = outcomes[task / 2];
    // A scan that failed in preparation skips the work but still counts down below; otherwise the
    // wait for it would never end.
    if (outcome.result) {
      try {
        if (task % 2 == 0) {
          analyse_fit(*outcome.result, options.analysis);
        } else {
          analyse_curve(*outcome.result, options);
        }
      } catch (const std::exception& error) {
        // Both tasks of a scan may fail at once, so the shared message is written under the lock.
        // The result is not dropped here, as the other task may still be using it.
        std::lock_guard<std::mutex> guard(lock);
        outcome.failure = where(outcome.name, 0) + "the analysis failed: " + error.what();
      }
    }
    // Counting down under the lock also makes this task's writes visible to the thread that waits
    // for the scan.
    std::lock_guard<std::mutex> guard(lock);
    --left[task / 2];
    done.notify_all();
  };
  const auto work = [&] {
    mask_traps();
    // Each number is given out once. With 2 scans the tasks are 0 to 3, and a worker that draws 4
    // stops.
    for (std::size_t task; (task = next.fetch_add(1)) < tasks;) run_task(task);
  };
  // Joined when they go out of scope, whatever `finished` throws.
  std::vector<std::jthread> workers;
  // No more workers than tasks are started. They are declared after all that they refer to, so
  // they are joined before any of it is destroyed.
  for (int k = 0; k < threads && static_cast<std::size_t>(k) < tasks; ++k) workers.emplace_back(work);
  const auto hand_over = [&](ScanOutcome& outcome) {
    // A failed analysis may leave a half-filled result; it is dropped so that `finished` sees the
    // failure alone.
    if (!outcome.failure.empty()) outcome.result.reset();
    finished(outcome);
    // Frees the result as soon as it has been handed over, while later scans are still being
    // worked on.
    outcome = ScanOutcome{outcome.file, outcome.name, std::nullopt, outcome.failure};
  };
  if (workers.empty()) {
    // Here the analysis borrows the caller's thread, so the caller's environment is put back
    // before each call of `finished`.
    std::fenv_t caller;
    std::fegetenv(&caller);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      mask_traps();
      run_task(2 * i);
      run_task(2 * i + 1);
      std::fesetenv(&caller);
      hand_over(outcomes[i]);
    }
    return;
  }
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    {
      // The lock ends with this block, so the workers can go on counting down while `finished`
      // writes its output.
      std::unique_lock<std::mutex> guard(lock);
      done.wait(guard, [&] { return left[i] == 0; });
    }
    hand_over(outcomes[i]);
  }
}

}  // namespace brevon::scan
