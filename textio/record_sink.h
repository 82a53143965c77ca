// Where a finished record goes: unit 6 (the report stream) or unit 3 (the
// vibrational-solver file).
#pragma once

#include <string_view>

namespace brevon {

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // One finished record, without line end (possibly empty).
  // `starts_with_field`: its first character is a non-blank character of a
  // data field's text (a field that fills its whole width), which unit 6
  // must not take as a carriage-control character.
  virtual void emit(std::string_view text, bool starts_with_field) = 0;
};

}  // namespace brevon
