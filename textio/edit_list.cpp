#include "textio/edit_list.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "textio/fields.h"

namespace brevon {
namespace {

// An edit list that does not follow the notation, or items that do not fit
// it, can only come from the program's own layouts: stop at once, loudly.
[[noreturn]] void layout_fault(std::string_view what, std::string_view layout) {
  std::fprintf(stderr, "\r\nprogram fault: %.*s in edit list %.*s\r\n", static_cast<int>(what.size()),
               what.data(), static_cast<int>(layout.size()), layout.data());
  std::abort();
}

EditOp make_op(EditOp::Kind kind, int count = 0) {
  EditOp op{};
  op.kind = kind;
  op.count = count;
  return op;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // edit-list := '(' item { [','] item } ')' ; blanks outside literals ignored.
  std::vector<EditOp> parse_outer() {
    skip_blanks();
    if (!take('(')) layout_fault("missing '('", text_);
    std::vector<EditOp> ops;
    parse_items(ops);
    return ops;
  }

 private:
  // Parses items up to and including the ')' that closes the current level.
  void parse_items(std::vector<EditOp>& ops) {
    while (true) {
      skip_blanks();
      if (at_end()) layout_fault("missing ')'", text_);
      if (take(')')) return;
      if (take(',')) continue;
      parse_item(ops);
    }
  }

  // item := literal | '/' | [n]'X' | [sign]k'P' | [r]'(' items ')' | 'I'w | 'F'w.d | 'E'w.d | 'A'w
  void parse_item(std::vector<EditOp>& ops) {
    char c = peek();
    if (c == '\'') return parse_literal(ops);
    if (c == '/') {
      ++pos_;
      ops.push_back(make_op(EditOp::Kind::Slash));
      return;
    }
    bool negative = false;
    bool has_number = false;
    const bool signed_number = c == '+' || c == '-';
    if (signed_number) {
      negative = c == '-';
      ++pos_;
      skip_blanks();
    }
    int number = 0;
    if (std::isdigit(static_cast<unsigned char>(peek()))) {
      number = parse_unsigned();
      has_number = true;
    }
    if (negative) number = -number;
    skip_blanks();
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
    ++pos_;
    // Only a scale factor takes a sign; counts of skips and groups are at least 1.
    if (signed_number && letter != 'P') layout_fault("sign before a descriptor other than P", text_);
    switch (letter) {
      case 'X':
        if (has_number && number < 1) layout_fault("skip count below 1", text_);
        ops.push_back(make_op(EditOp::Kind::Skip, has_number ? number : 1));
        return;
      case 'P':
        if (!has_number) layout_fault("scale factor without a value", text_);
        ops.push_back(make_op(EditOp::Kind::Scale, number));
        return;
      case '(': {
        int repetitions = has_number ? number : 1;
        if (repetitions < 1) layout_fault("group repeat count below 1", text_);
        if (++depth_ > kMaxGroupDepth) layout_fault("groups nested too deep", text_);
        std::size_t begin = ops.size();
        ops.push_back(make_op(EditOp::Kind::GroupBegin, repetitions));
        parse_items(ops);
        ops.push_back(make_op(EditOp::Kind::GroupEnd));
        --depth_;
        ops[begin].partner = static_cast<int>(ops.size() - 1);
        ops.back().partner = static_cast<int>(begin);
        return;
      }
      default:
        break;
    }
    if (has_number) layout_fault("repeat count on a data descriptor", text_);
    parse_data(letter, ops);
  }

  void parse_data(char letter, std::vector<EditOp>& ops) {
    EditOp op = make_op(EditOp::Kind::IntegerField);
    switch (letter) {
      case 'I': op.kind = EditOp::Kind::IntegerField; break;
      case 'F': op.kind = EditOp::Kind::FixedField; break;
      case 'E': op.kind = EditOp::Kind::ExponentField; break;
      case 'A': op.kind = EditOp::Kind::CharacterField; break;
      default: layout_fault("unknown descriptor", text_);
    }
    skip_blanks();
    if (!std::isdigit(static_cast<unsigned char>(peek()))) layout_fault("field without width", text_);
    op.width = parse_unsigned();
    if (op.width < 1) layout_fault("field width 0", text_);
    if (op.kind == EditOp::Kind::FixedField || op.kind == EditOp::Kind::ExponentField) {
      skip_blanks();
      if (!take('.')) layout_fault("real field without decimals", text_);
      skip_blanks();
      if (!std::isdigit(static_cast<unsigned char>(peek()))) layout_fault("real field without decimals", text_);
      op.decimals = parse_unsigned();
    }
    ops.push_back(op);
  }

  // literal := "'" { char | "''" } "'"
  void parse_literal(std::vector<EditOp>& ops) {
    ++pos_;
    std::string text;
    while (true) {
      if (at_end()) layout_fault("unterminated literal", text_);
      char c = text_[pos_++];
      if (c == '\'') {
        if (!at_end() && text_[pos_] == '\'') {
          ++pos_;
        } else {
          break;
        }
      }
      text += c;
    }
    EditOp op = make_op(EditOp::Kind::Literal);
    op.text = std::move(text);
    ops.push_back(std::move(op));
  }

  int parse_unsigned() {
    int value = 0;
    while (true) {
      skip_blanks();
      if (!std::isdigit(static_cast<unsigned char>(peek()))) return value;
      value = value * 10 + (text_[pos_++] - '0');
      if (value > 100000) layout_fault("number too large", text_);
    }
  }

  void skip_blanks() {
    while (!at_end() && text_[pos_] == ' ') ++pos_;
  }
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[pos_]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;  // groups open at the current place, the outer parentheses not counted
};

// The walking state of one write statement over its (immutable) edit list.
class Cursor {
 public:
  Cursor(RecordSink& sink, const EditList& list) : sink_(sink), ops_(list.ops()), list_(list) {
    record_.clear();
  }

  // Performs control descriptors from the current place up to the next data
  // descriptor, reverting at the final ')': an item remains to be written.
  const EditOp& next_field() {
    while (true) {
      if (pc_ == ops_.size()) {
        if (!data_since_reversion_) layout_fault("items left over without a data descriptor", "");
        finish_record();
        pc_ = list_.reversion_point();
        data_since_reversion_ = false;
        continue;
      }
      const EditOp& op = ops_[pc_];
      if (op.is_data()) return op;
      perform_control(op);
    }
  }

  // The statement's end, once every item is written: performs the control
  // descriptors up to the next data descriptor or the final ')', and hands
  // over the last record.
  void finish() {
    while (pc_ < ops_.size() && !ops_[pc_].is_data()) perform_control(ops_[pc_]);
    finish_record();
  }

  // Writes the item's field straight into the record.
  void render(const EditOp& op, const WriteItem& item) {
    put_pending_blanks();
    const bool at_first_column = record_.empty();
    append_field(op, item);
    if (at_first_column && !record_.empty() && record_[0] != ' ') starts_with_field_ = true;
    data_since_reversion_ = true;
    ++pc_;
  }

 private:
  void finish_record() {
    sink_.emit(record_, starts_with_field_);
    record_.clear();
    pending_blanks_ = 0;
    starts_with_field_ = false;
  }

  void perform_control(const EditOp& op) {
    switch (op.kind) {
      case EditOp::Kind::Literal:
        put(op.text);
        break;
      case EditOp::Kind::Slash:
        finish_record();
        break;
      case EditOp::Kind::Skip:
        pending_blanks_ += op.count;
        break;
      case EditOp::Kind::Scale:
        scale_ = op.count;
        break;
      case EditOp::Kind::GroupBegin:
        groups_[open_groups_++] = {pc_, op.count};
        break;
      case EditOp::Kind::GroupEnd:
        if (--groups_[open_groups_ - 1].repetitions_left > 0) {
          pc_ = groups_[open_groups_ - 1].begin;  // ++pc_ below lands on the group's first descriptor
        } else {
          --open_groups_;
        }
        break;
      default:
        break;
    }
    ++pc_;
  }

  void append_field(const EditOp& op, const WriteItem& item) {
    using K = EditOp::Kind;
    using I = WriteItem::Kind;
    if (op.kind == K::IntegerField && item.kind == I::Integer) {
      append_integer_field(record_, item.integer, op.width);
    } else if (op.kind == K::FixedField && item.kind == I::Real) {
      append_fixed_field(record_, item.real, op.width, op.decimals, scale_);
    } else if (op.kind == K::ExponentField && item.kind == I::Real) {
      append_exponent_field(record_, item.real, op.width, op.decimals, scale_);
    } else if (op.kind == K::CharacterField && item.kind == I::Text) {
      append_character_field(record_, item.text, op.width);
    } else {
      layout_fault("item of the wrong kind for its field", "");
    }
  }

  // Pending skip blanks become blanks only when something follows them.
  void put_pending_blanks() {
    record_.append(static_cast<std::size_t>(pending_blanks_), ' ');
    pending_blanks_ = 0;
  }

  void put(std::string_view text) {
    put_pending_blanks();
    record_ += text;
  }

  struct OpenGroup {
    std::size_t begin;
    int repetitions_left;
  };

  RecordSink& sink_;
  const std::span<const EditOp> ops_;  // its size held, not recomputed at every step
  const EditList& list_;
  std::size_t pc_ = 0;
  std::string& record_ = sink_.statement_buffer();
  int pending_blanks_ = 0;
  int scale_ = 0;
  bool starts_with_field_ = false;
  bool data_since_reversion_ = false;
  // The open groups, innermost last: the parser keeps the nesting within
  // kMaxGroupDepth, so a walk needs no storage of its own.
  std::array<OpenGroup, kMaxGroupDepth> groups_{};
  std::size_t open_groups_ = 0;
};

}  // namespace

EditList::EditList(std::string_view text) {
  Parser parser(text);
  ops_ = parser.parse_outer();
  int depth = 0;
  for (std::size_t i = 0; i < ops_.size(); ++i) {
    if (ops_[i].kind == EditOp::Kind::GroupBegin) {
      if (depth == 0) reversion_point_ = i;
      ++depth;
    } else if (ops_[i].kind == EditOp::Kind::GroupEnd) {
      --depth;
    }
  }
}

void write_statement(RecordSink& sink, const EditList& list, std::span<const WriteItem> items) {
  Cursor cursor(sink, list);
  for (const WriteItem& item : items) cursor.render(cursor.next_field(), item);
  cursor.finish();
}

}  // namespace brevon
