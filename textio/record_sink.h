// Where a finished record goes: unit 6 (the report stream) or unit 3 (the
// vibrational-solver file).
#pragma once

#include <string>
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

  // Where a write statement builds the records it hands to this sink: one
  // record at a time (statements never nest, and a record is handed over
  // before the next one starts). It keeps its capacity from statement to
  // statement; the statement clears it as it starts.
  std::string& statement_buffer() { return statement_buffer_; }

 private:
  std::string statement_buffer_;
};

}  // namespace brevon
