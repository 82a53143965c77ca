/*
 * Writes a line list and a set of Franck-Condon bands as JSON objects through the caller's
 * JsonText. Both writers walk the analysis result once and emit members in a fixed order, so the
 * order of the statements is the order of the keys. Absent and non-finite reals need no test here,
 * since JsonText::number turns them into null.
 */
#include "outputs/json/spectrum_json.h"

namespace brevon::outputs {
namespace {

// The row type is left open so that cells may be plain or optional doubles; both convert to the
// argument of number. An absent cell becomes null and keeps its column.
template <class Row>
void matrix(JsonText& json, const std::vector<Row>& rows) {
  json.begin_array();
  for (const Row& row : rows) {
    json.begin_array();
    for (const auto& value : row) json.number(value);
    json.end_array();
  }
  json.end_array();
}

void levels(JsonText& json, const std::vector<analysis::BandLevel>& list) {
  json.begin_array();
  for (const analysis::BandLevel& level : list) {
    json.begin_object();
    json.key("v").integer(level.v);
    json.key("energy_cm").number(level.energy_cm);
    json.end_object();
  }
  json.end_array();
}

}  // namespace

void transitions_json(JsonText& json, const analysis::LineList& list, std::string_view dipole_unit) {
  json.begin_object();
  json.key("dipole_unit").string(dipole_unit);
  json.key("temperature_k").number(list.temperature_k);
  json.key("partition_function").number(list.partition_function);
  json.key("abundance").number(list.abundance);
  json.key("dipole_interpolation_error_debye").number(list.dipole_interpolation_error_debye);
  // An empty list still gives the key with [], as the brackets are written outside the loop.
  json.key("lines").begin_array();
  for (const analysis::SpectralLine& line : list.lines) {
    json.begin_object();
    json.key("v_upper").integer(line.v_upper);
    json.key("j_upper").integer(line.j_upper);
    json.key("v_lower").integer(line.v_lower);
    json.key("j_lower").integer(line.j_lower);
    json.key("wavenumber_cm").number(line.wavenumber_cm);
    json.key("transition_dipole_debye").number(line.transition_dipole_debye);
    json.key("einstein_a_s").number(line.einstein_a_s);
    json.key("intensity_cm_per_molecule").number(line.intensity_cm_per_molecule);
    json.key("lower_energy_cm").number(line.lower_energy_cm);
    json.end_object();
  }
  json.end_array();
  json.key("lifetimes_s").begin_array();
  for (const analysis::LevelLifetime& life : list.lifetimes) {
    json.begin_object();
    json.key("v").integer(life.v);
    json.key("j").integer(life.j);
    json.key("lifetime_s").number(life.lifetime_s);
    json.end_object();
  }
  json.end_array();
  json.end_object();
}

void franck_condon_json(JsonText& json, const analysis::FranckCondon& bands) {
  json.begin_object();
  // The argument is evaluated before the call, so the key is in the text before the helper opens
  // its array.
  levels(json.key("upper_levels"), bands.upper_levels);
  levels(json.key("lower_levels"), bands.lower_levels);
  json.key("te_cm").number(bands.te_cm);
  matrix(json.key("factors"), bands.factors);
  matrix(json.key("r_centroids_bohr"), bands.r_centroids_bohr);
  matrix(json.key("band_origins_cm"), bands.band_origins_cm);
  // Unlike the other members, this one is dropped with its key when absent, not written as null.
  if (bands.einstein_a_s) matrix(json.key("einstein_a_s"), *bands.einstein_a_s);
  json.end_object();
}

}  // namespace brevon::outputs
