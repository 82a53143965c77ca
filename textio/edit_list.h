// Edit lists: the parenthesised layouts of every report line and every
// coefficient line of numerov.inp, parsed once into operations and compiled
// into a plan of columns, which each write statement walks with its items.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/record_sink.h"

namespace brevon {

// One value of a write statement: the member its kind names holds it. A
// default item is a place in a table of items, filled before it is used, so
// that a table costs no more than its values to fill.
struct WriteItem {
  enum class Kind { Integer, Real, Text };
  WriteItem() {}  // NOLINT: nothing to hold until filled
  WriteItem(std::int32_t value) : kind(Kind::Integer), integer(value) {}
  WriteItem(double value) : kind(Kind::Real), real(value) {}
  WriteItem(std::string_view value) : kind(Kind::Text), text(value) {}

  Kind kind;
  union {
    std::int32_t integer;
    double real;
    std::string_view text;
  };
};

struct EditOp {
  enum class Kind {
    Literal,        // text
    Slash,
    Skip,           // count columns
    Scale,          // count = k
    GroupBegin,     // count = repetitions, partner = index of its GroupEnd
    GroupEnd,       // partner = index of its GroupBegin
    IntegerField,   // width
    FixedField,     // width, decimals
    ExponentField,  // width, decimals
    CharacterField  // width
  };
  Kind kind;
  int count = 0;
  int width = 0;
  int decimals = 0;
  int partner = 0;
  std::string text;

  bool is_data() const { return kind >= Kind::IntegerField; }
};

// A step of a compiled walk: the operations from one data descriptor to the
// next, groups unrolled, as one constant text (literals, and the skips that
// something follows in the same record) and what ends the step: a record end
// (a slash), a field, or the end of the list. A field's skips just before it
// are its `blanks`, written only when the field is; at the end of a record
// they are dropped.
struct PlanStep {
  static constexpr int kScaleKept = -1000;  // no scale factor set since the step before
  enum class Kind : std::uint8_t { kRecordEnd, kField, kListEnd };
  Kind kind = Kind::kListEnd;
  EditOp::Kind field = EditOp::Kind::IntegerField;
  bool at_first_column = false;  // a field with nothing before it in its record
  int scale = kScaleKept;        // the scale factor the step's operations leave, or kScaleKept
  std::uint32_t text = 0;        // where the text (then the blanks) starts in the plan's pool
  std::uint32_t text_length = 0;
  std::uint32_t blanks = 0;
  int width = 0;
  int decimals = 0;
};

// The whole walk: the steps of the first pass (from the beginning) and of
// every later pass (from the reversion point), the texts they write, and the
// longest record any of them makes.
struct WalkPlan {
  std::vector<PlanStep> first_pass;
  std::vector<PlanStep> later_pass;
  bool first_has_field = false;
  bool later_has_field = false;
  std::string pool;  // the steps' texts, with room to read past the last in whole blocks
  std::size_t longest_record = 0;
};

// Groups nest at most this deep (the outer parentheses not counted); a
// deeper edit list is a fault of the program.
inline constexpr std::size_t kMaxGroupDepth = 8;

class EditList {
 public:
  // Parses the first edit list of `text`, up to the parenthesis that closes
  // it. A malformed list is a fault of the program and aborts loudly.
  explicit EditList(std::string_view text);

  const std::vector<EditOp>& ops() const { return ops_; }
  // Where the walk goes on when the items outlast the list: the start of the
  // last group directly inside the outer parentheses, else the beginning.
  std::size_t reversion_point() const { return reversion_point_; }
  const WalkPlan& plan() const { return plan_; }

 private:
  std::vector<EditOp> ops_;
  std::size_t reversion_point_ = 0;
  WalkPlan plan_;
};

// One write statement: renders the items through the edit list and hands
// every finished record, in order, to the sink.
void write_statement(RecordSink& sink, const EditList& list, std::span<const WriteItem> items);
inline void write_statement(RecordSink& sink, const EditList& list,
                            std::initializer_list<WriteItem> items) {
  write_statement(sink, list, std::span<const WriteItem>(items.begin(), items.size()));
}

}  // namespace brevon
