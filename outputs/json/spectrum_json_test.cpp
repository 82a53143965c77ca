/*
 * Fills analysis results by hand, writes them with the two spectrum writers and parses the text
 * back. The checks cover key order, the place of nulls and the one member that may be missing.
 */
#include "outputs/json/spectrum_json.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

namespace brevon::outputs {
namespace {

using Json = nlohmann::ordered_json;

TEST(SpectrumJson, TransitionsKeysInOrderAndAbsentLifetimeNull) {
  analysis::LineList list;
  list.temperature_k = 296.0;
  list.partition_function = 107.4;
  // Fields not set here must still appear, as the key check below asks for all nine.
  analysis::SpectralLine line;
  line.v_upper = 1;
  line.j_upper = 1;
  line.wavenumber_cm = 2147.08;
  line.einstein_a_s = 11.95;
  list.lines = {line};
  // Each entry is v, j and lifetime; the first has no lifetime and must stay in the list with a
  // null.
  list.lifetimes = {{0, 0, std::nullopt}, {1, 1, 0.03}};
  std::string text;
  JsonText json(text);
  transitions_json(json, list, "debye");
  const Json parsed = Json::parse(text);
  std::vector<std::string> keys;
  for (const auto& item : parsed.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"dipole_unit", "temperature_k", "partition_function", "abundance",
                                            "dipole_interpolation_error_debye", "lines", "lifetimes_s"}));
  std::vector<std::string> line_keys;
  for (const auto& item : parsed["lines"][0].items()) line_keys.push_back(item.key());
  EXPECT_EQ(line_keys, (std::vector<std::string>{"v_upper", "j_upper", "v_lower", "j_lower", "wavenumber_cm",
                                                 "transition_dipole_debye", "einstein_a_s",
                                                 "intensity_cm_per_molecule", "lower_energy_cm"}));
  EXPECT_TRUE(parsed["lifetimes_s"][0]["lifetime_s"].is_null());
  EXPECT_DOUBLE_EQ(parsed["lifetimes_s"][1]["lifetime_s"].get<double>(), 0.03);
  EXPECT_TRUE(parsed["dipole_interpolation_error_debye"].is_null());
}

TEST(SpectrumJson, FranckCondonMatricesUpperFirstAndBandAOnlyWithADipole) {
  analysis::FranckCondon bands;
  // One upper and two lower levels make each matrix one row of two columns, so a transposed matrix
  // would fail the size check below.
  bands.upper_levels = {{0, 700.0}};
  bands.lower_levels = {{0, 1000.0}, {1, 3000.0}};
  bands.factors = {{0.75, 0.25}};
  bands.r_centroids_bohr = {{2.1, std::nullopt}};
  // The second origin is lower by the spacing of the lower levels: 19700 - (3000 - 1000) = 17700.
  bands.band_origins_cm = {{19700.0, 17700.0}};
  std::string text;
  JsonText json(text);
  franck_condon_json(json, bands);
  Json parsed = Json::parse(text);
  EXPECT_FALSE(parsed.contains("einstein_a_s"));
  EXPECT_EQ(parsed["factors"][0].size(), 2u);
  EXPECT_TRUE(parsed["r_centroids_bohr"][0][1].is_null());
  // The matrix is present this time, and its infinite cell must come out as null in the same
  // position.
  bands.einstein_a_s = std::vector<std::vector<std::optional<double>>>{{1e6, std::numeric_limits<double>::infinity()}};
  text.clear();
  // A fresh writer is needed: the first one has just closed an object and would start the next
  // with a comma.
  JsonText again(text);
  franck_condon_json(again, bands);
  parsed = Json::parse(text);
  EXPECT_TRUE(parsed["einstein_a_s"][0][1].is_null());
}

}  // namespace
}  // namespace brevon::outputs
