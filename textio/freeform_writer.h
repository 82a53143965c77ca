// Records written without an edit list: a leading blank, character items
// joined as they stand, doubles right-aligned in 24-column fields.
#pragma once

#include <initializer_list>
#include <string_view>
#include <variant>

#include "textio/record_sink.h"

namespace brevon {

using FreeformItem = std::variant<std::string_view, double>;

// One free-form write statement; a record holds at most 79 characters (80
// when a character item is split at the room limit), longer output goes on
// to new records.
void write_freeform(RecordSink& sink, std::initializer_list<FreeformItem> items);

}  // namespace brevon
