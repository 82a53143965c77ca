// The JSON objects of a scan's spectrum: `transitions` (the line list of one
// curve) and `franck_condon` (the bands between two curves). Key names and
// order are a contract (brevon.1); a value that does not exist or is not
// finite is null. Every matrix is [v'][v''], the upper state first.
#pragma once

#include <string>
#include <string_view>

#include "analysis/franck_condon.h"
#include "analysis/line_intensities.h"
#include "outputs/json/json_text.h"

namespace brevon::outputs {

// {"dipole_unit", "temperature_k", "partition_function", "abundance",
//  "dipole_interpolation_error_debye", "lines": [...], "lifetimes_s": [...]}.
// dipole_unit: the unit the dipole was read in ("debye" or "au").
void transitions_json(JsonText& json, const analysis::LineList& list, std::string_view dipole_unit);

// {"upper_levels", "lower_levels", "te_cm", "factors", "r_centroids_bohr",
//  "band_origins_cm", "einstein_a_s" (only with a transition dipole)}.
void franck_condon_json(JsonText& json, const analysis::FranckCondon& bands);

}  // namespace brevon::outputs
