// brevon-deck's reading for Python: a scan's text or a pair of arrays, and
// keyword options as brevon-deck's own command-line options, into the case
// of a deck; and the text of a deck.
#include "python/deck_bindings.h"

#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "deckmaker/deck_case.h"
#include "deckmaker/deck_text.h"
#include "deckmaker/input_error.h"
#include "deckmaker/number_text.h"
#include "deckmaker/options.h"
#include "deckmaker/scan_table.h"
#include "python/fp_environment.h"

namespace py = pybind11;

namespace brevon::python {
namespace {

using deck::DeckCase;

// The options as brevon-deck reads them ("--window=8000", ...): the same
// checks and the same sentences. A FILE stands in for the one the command
// line needs.
deck::Options options_of(const std::vector<std::string>& arguments) {
  std::vector<std::string_view> views(arguments.begin(), arguments.end());
  views.emplace_back("-");
  try {
    return deck::parse_options(views);
  } catch (const deck::UsageError& error) {
    throw py::value_error(error.what());
  }
}

// Where a refusal or a warning points, as brevon-deck writes it: "scan.txt:12: ".
// Arrays are a scan whose line K holds the K-th point.
std::string where(const std::string& source, int line) {
  return source + (line > 0 ? ":" + std::to_string(line) : "") + ": ";
}

// A note (what brevon-deck chose) keeps its word; a warning's is the category.
std::string warning_text(const std::string& source, const deck::Warning& warning) {
  return where(source, warning.line) + (warning.kind == "note" ? "note: " : "") + warning.message;
}

struct MadeCases {
  std::vector<DeckCase> cases;
  std::vector<std::string> warnings;
  // The atomic masses (u) of the molecule named, for every case of it: the
  // analysis takes them by --masses where the report cannot (an atom the
  // isotope table lacks, the whole scan's case).
  std::optional<std::pair<double, double>> molecule_masses;
};

// The cases brevon-deck makes of one file's text, with its options.
MadeCases cases_of_text(std::string_view text, const deck::Options& options, const std::string& source) {
  std::optional<std::string_view> title;
  if (!options.titles.empty()) title = options.titles.front();
  std::vector<deck::Warning> warnings;
  MadeCases made;
  try {
    made.cases = deck::make_cases_of_text(text, options.columns, options.settings, source, title, options.whole_scan,
                                          warnings);
  } catch (const deck::InputError& error) {
    throw py::value_error(where(source, error.line()) + error.what());
  }
  for (const deck::Warning& warning : warnings) made.warnings.push_back(warning_text(source, warning));
  if (const std::optional<deck::Molecule>& molecule = options.settings.molecule) {
    made.molecule_masses = std::pair{molecule->first.mass_u, molecule->second.mass_u};
    // What brevon-deck says of the molecule before its files.
    std::vector<std::string> notes = deck::mass_notes(*molecule);
    for (std::string& note : notes) note.insert(0, "note: ");
    made.warnings.insert(made.warnings.begin(), notes.begin(), notes.end());
  }
  return made;
}

MadeCases cases_of_arrays(const std::vector<double>& distances, const std::vector<double>& energies,
                          const std::string& source, const std::vector<std::string>& arguments) {
  deck::Options options = options_of(arguments);
  if (options.columns.distance != 1 || options.columns.energy != 2) {
    throw py::value_error("--columns chooses the columns of a scan file; arrays are the distances and the energies");
  }
  return cases_of_text(scan_text_of_arrays(distances, energies, source), options, source);
}

py::object molecule_of(const DeckCase& c) {
  if (!c.molecule) return py::none();
  return py::str(c.molecule->name());
}

py::object isotopes_of(const DeckCase& c) {
  if (!c.molecule) return py::none();
  return py::make_tuple(c.molecule->first.isotope_number, c.molecule->second.isotope_number);
}

}  // namespace

std::string scan_text_of_arrays(const std::vector<double>& distances, const std::vector<double>& energies,
                                const std::string& source) {
  if (distances.size() != energies.size()) {
    auto count = [](std::size_t n, const char* one, const char* many) { return std::to_string(n) + (n == 1 ? one : many); };
    throw py::value_error(count(distances.size(), " distance", " distances") + " but " +
                          count(energies.size(), " energy", " energies") + ": a point takes one of each");
  }
  std::string text;
  for (std::size_t i = 0; i < distances.size(); ++i) {
    for (auto [value, what] : {std::pair{distances[i], "distance"}, std::pair{energies[i], "energy"}}) {
      if (!std::isfinite(value)) {
        throw py::value_error(where(source, static_cast<int>(i) + 1) + "the " + what + " " +
                              (std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf") + " is not a number");
      }
    }
    text += deck::shortest_text(distances[i]) + " " + deck::shortest_text(energies[i]) + "\n";
  }
  return text;
}

void bind_deck(py::module_& module) {
  py::class_<DeckCase>(module, "DeckCase", "One case of a deck, as brevon-deck makes it.")
      .def_readonly("title", &DeckCase::title)
      .def_readonly("norder", &DeckCase::norder)
      .def_readonly("nexpnd", &DeckCase::nexpnd)
      .def_readonly("npert", &DeckCase::npert)
      .def_readonly("shift_bohr", &DeckCase::shift)
      .def_property_readonly("distance_bohr",
                             [](const DeckCase& c) {
                               std::vector<double> values;
                               for (const deck::DeckPoint& p : c.points) values.push_back(p.distance);
                               return values;
                             })
      .def_property_readonly("energy_hartree",
                             [](const DeckCase& c) {
                               std::vector<double> values;
                               for (const deck::DeckPoint& p : c.points) values.push_back(p.energy);
                               return values;
                             })
      .def_property_readonly("molecule", &molecule_of)
      .def_property_readonly("isotope_numbers", &isotopes_of);

  module.def(
      "cases_of_text",
      [](const py::bytes& text, const std::string& source, const std::vector<std::string>& arguments) {
        CommandFpEnvironment kept;
        MadeCases made = cases_of_text(std::string_view(text), options_of(arguments), source);
        return py::make_tuple(std::move(made.cases), std::move(made.warnings), made.molecule_masses);
      },
      py::arg("text"), py::arg("source"), py::arg("arguments"),
      "The cases brevon-deck makes of a scan file's text with these options: (cases, warnings, the molecule's masses).");
  module.def(
      "cases_of_arrays",
      [](const std::vector<double>& distances, const std::vector<double>& energies, const std::string& source,
         const std::vector<std::string>& arguments) {
        CommandFpEnvironment kept;
        MadeCases made = cases_of_arrays(distances, energies, source, arguments);
        return py::make_tuple(std::move(made.cases), std::move(made.warnings), made.molecule_masses);
      },
      py::arg("distances"), py::arg("energies"), py::arg("source"), py::arg("arguments"),
      "The cases brevon-deck makes of these points (in the options' units): (cases, warnings, the molecule's masses).");
  module.def(
      "deck_text",
      [](const std::vector<DeckCase>& cases) {
        CommandFpEnvironment kept;
        return deck::deck_text(cases);
      },
      py::arg("cases"),
      "The text of the deck of these cases, as brevon-deck writes it.");
}

}  // namespace brevon::python
