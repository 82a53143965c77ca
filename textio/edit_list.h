// Edit lists: the parenthesised layouts of every report line and every
// coefficient line of numerov.inp, parsed once into operations and walked
// against the items of one write statement.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/record_sink.h"

namespace brevon {

// One value of a write statement.
struct WriteItem {
  enum class Kind { Integer, Real, Text };
  WriteItem() : kind(Kind::Integer) {}
  WriteItem(std::int32_t value) : kind(Kind::Integer), integer(value) {}
  WriteItem(double value) : kind(Kind::Real), real(value) {}
  WriteItem(std::string_view value) : kind(Kind::Text), text(value) {}

  Kind kind;
  std::int32_t integer = 0;
  double real = 0.0;
  std::string_view text;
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

 private:
  std::vector<EditOp> ops_;
  std::size_t reversion_point_ = 0;
};

// One write statement: renders the items through the edit list and hands
// every finished record, in order, to the sink.
void write_statement(RecordSink& sink, const EditList& list, std::span<const WriteItem> items);
inline void write_statement(RecordSink& sink, const EditList& list,
                            std::initializer_list<WriteItem> items) {
  write_statement(sink, list, std::span<const WriteItem>(items.begin(), items.size()));
}

}  // namespace brevon
