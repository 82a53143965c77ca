// Where a finished record goes: unit 6 (the report stream) or unit 3 (the
// vibrational-solver file).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brevon {

// The records of one write statement, formed before any of them is handed
// on: each in a slot of its own with room in front of it (for a line end and
// carriage control put before its text in place) and scratch room past its
// longest length (for fields written in whole blocks). The storage keeps its
// size from statement to statement, so a statement costs no allocation once
// it has grown to the largest one.
class StatementRecords {
 public:
  static constexpr std::size_t kRoomBefore = 8;
  static constexpr std::size_t kScratchAfter = 48;

  void clear() {
    count_ = 0;
    used_ = 0;
  }

  // Opens the next record, at most `longest` characters: where its text goes.
  char* open(std::size_t longest) {
    const std::size_t need = used_ + kRoomBefore + longest + kScratchAfter;
    if (need > bytes_.size()) bytes_.resize(2 * need);
    if (count_ == entries_.size()) entries_.resize(2 * count_ + 8);
    return bytes_.data() + used_ + kRoomBefore;
  }
  // Closes the record opened last, `length` characters long.
  void close(std::size_t length, bool starts_with_field) {
    entries_[count_++] = {used_ + kRoomBefore, length, starts_with_field};
    used_ += kRoomBefore + length;
  }

  std::size_t size() const { return count_; }
  std::string_view text(std::size_t i) const { return {bytes_.data() + entries_[i].offset, entries_[i].length}; }
  bool starts_with_field(std::size_t i) const { return entries_[i].starts_with_field; }
  // Record i's text, writable, with kRoomBefore bytes writable in front.
  char* data(std::size_t i) { return bytes_.data() + entries_[i].offset; }

 private:
  struct Entry {
    std::size_t offset;
    std::size_t length;
    bool starts_with_field;
  };
  std::vector<char> bytes_;
  std::vector<Entry> entries_;
  std::size_t count_ = 0;
  std::size_t used_ = 0;
};

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // One finished record, without line end (possibly empty).
  // `starts_with_field`: its first character is a non-blank character of a
  // data field's text (a field that fills its whole width), which unit 6
  // must not take as a carriage-control character.
  virtual void emit(std::string_view text, bool starts_with_field) = 0;

  // The finished records of one write statement, in order: each as by emit.
  // A sink may take them all at once (and may write into their room).
  virtual void emit_records(StatementRecords& records) {
    for (std::size_t i = 0; i < records.size(); ++i) emit(records.text(i), records.starts_with_field(i));
  }

  // Where a write statement forms its records (statements never nest). The
  // statement clears it as it starts.
  StatementRecords& statement_records() { return statement_records_; }

 private:
  StatementRecords statement_records_;
};

}  // namespace brevon
