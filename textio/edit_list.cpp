#include "textio/edit_list.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// The unrolled operations of one pass, from `start` to the final ')': the
// groups walked through their repetitions, leaving the literals, slashes,
// skips, scale factors and data descriptors in the order a walk meets them.
std::vector<const EditOp*> unrolled_pass(const std::vector<EditOp>& ops, std::size_t start, std::string_view layout) {
  constexpr std::size_t kMaxUnrolled = 1 << 16;
  struct OpenGroup {
    std::size_t begin;
    int repetitions_left;
  };
  std::array<OpenGroup, kMaxGroupDepth> groups{};
  std::size_t open_groups = 0;
  std::vector<const EditOp*> flat;
  for (std::size_t pc = start; pc < ops.size(); ++pc) {
    const EditOp& op = ops[pc];
    if (op.kind == EditOp::Kind::GroupBegin) {
      groups[open_groups++] = {pc, op.count};
    } else if (op.kind == EditOp::Kind::GroupEnd) {
      if (--groups[open_groups - 1].repetitions_left > 0) {
        pc = groups[open_groups - 1].begin;  // the loop's ++pc lands on the group's first descriptor
      } else {
        --open_groups;
      }
    } else {
      flat.push_back(&op);
      if (flat.size() > kMaxUnrolled) layout_fault("groups repeated beyond any record", layout);
    }
  }
  return flat;
}

// One pass compiled into steps; the record's column is known at every step,
// as every field has its width.
void compile_pass(const std::vector<const EditOp*>& flat, WalkPlan& plan, std::vector<PlanStep>& steps,
                  bool& has_field) {
  std::string text;
  int pending_blanks = 0;
  std::size_t column = 0;
  int scale = PlanStep::kScaleKept;
  const auto step = [&](PlanStep::Kind kind) {
    PlanStep next;
    next.kind = kind;
    next.scale = scale;
    scale = PlanStep::kScaleKept;
    next.text = static_cast<std::uint32_t>(plan.pool.size());
    next.text_length = static_cast<std::uint32_t>(text.size());
    plan.pool += text;
    text.clear();
    return next;
  };
  for (const EditOp* op : flat) {
    switch (op->kind) {
      case EditOp::Kind::Literal:
        text.append(static_cast<std::size_t>(pending_blanks), ' ');
        text += op->text;
        column += static_cast<std::size_t>(pending_blanks) + op->text.size();
        pending_blanks = 0;
        break;
      case EditOp::Kind::Skip:
        pending_blanks += op->count;
        break;
      case EditOp::Kind::Scale:
        scale = op->count;
        break;
      case EditOp::Kind::Slash:
        steps.push_back(step(PlanStep::Kind::kRecordEnd));
        plan.longest_record = std::max(plan.longest_record, column);
        column = 0;
        pending_blanks = 0;
        break;
      default: {
        PlanStep field = step(PlanStep::Kind::kField);
        field.field = op->kind;
        field.width = op->width;
        field.decimals = op->decimals;
        field.blanks = static_cast<std::uint32_t>(pending_blanks);
        field.at_first_column = column == 0 && pending_blanks == 0;
        plan.pool.append(static_cast<std::size_t>(pending_blanks), ' ');
        column += static_cast<std::size_t>(pending_blanks + op->width);
        pending_blanks = 0;
        steps.push_back(field);
        has_field = true;
        break;
      }
    }
  }
  steps.push_back(step(PlanStep::Kind::kListEnd));
  plan.longest_record = std::max(plan.longest_record, column);
}

// Copies a step's text in whole blocks, the first whatever the length: the
// pool has room to read past its end, the record room to write past its
// longest length, and whatever a block writes past the text is overwritten
// next or lies past the end of the record.
constexpr std::size_t kTextBlock = 16;

void put_text(char* to, const char* from, std::size_t length) {
  std::memcpy(to, from, kTextBlock);
  for (std::size_t done = kTextBlock; done < length; done += kTextBlock) std::memcpy(to + done, from + done, kTextBlock);
}

// The item's field, `width` characters at `out`; false when the item is of
// the wrong kind for it.
bool put_field(char* out, const PlanStep& step, const WriteItem& item, int scale) {
  using K = EditOp::Kind;
  using I = WriteItem::Kind;
  switch (step.field) {
    case K::IntegerField:
      if (item.kind != I::Integer) return false;
      put_integer_field(out, item.integer, step.width);
      return true;
    case K::FixedField:
      if (item.kind != I::Real) return false;
      put_fixed_field(out, item.real, step.width, step.decimals, scale);
      return true;
    case K::ExponentField:
      if (item.kind != I::Real) return false;
      put_exponent_field(out, item.real, step.width, step.decimals, scale);
      return true;
    default:
      if (item.kind != I::Text) return false;
      put_character_field(out, item.text, step.width);
      return true;
  }
}

// A fault in the middle of a statement: the records it finished are handed
// over first, as each would have been on its own.
[[noreturn]] void statement_fault(RecordSink& sink, StatementRecords& records, std::string_view what) {
  sink.emit_records(records);
  layout_fault(what, "");
}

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
  compile_pass(unrolled_pass(ops_, 0, text), plan_, plan_.first_pass, plan_.first_has_field);
  compile_pass(unrolled_pass(ops_, reversion_point_, text), plan_, plan_.later_pass, plan_.later_has_field);
  plan_.pool.append(kTextBlock, ' ');
}

// The walk of the plan: every step's text, a record closed at each record
// end, the passes after the first from the reversion point, the scale factor
// carried from step to step (and from pass to pass, not from statement to
// statement). After the last item the walk goes on up to the next field or
// the end of the list, and the records go to the sink together.
void write_statement(RecordSink& sink, const EditList& list, std::span<const WriteItem> items) {
  const WalkPlan& plan = list.plan();
  const char* const pool = plan.pool.data();
  StatementRecords& records = sink.statement_records();
  records.clear();
  const PlanStep* step = plan.first_pass.data();
  bool pass_has_field = plan.first_has_field;
  char* record = records.open(plan.longest_record);
  std::size_t length = 0;
  bool starts_with_field = false;
  int scale = 0;
  const auto next_record = [&] {
    records.close(length, starts_with_field);
    record = records.open(plan.longest_record);
    length = 0;
    starts_with_field = false;
  };
  for (const WriteItem& item : items) {
    for (;;) {
      if (step->scale != PlanStep::kScaleKept) scale = step->scale;
      if (step->kind == PlanStep::Kind::kField) break;
      put_text(record + length, pool + step->text, step->text_length);
      length += step->text_length;
      if (step->kind == PlanStep::Kind::kListEnd) {
        if (!pass_has_field) statement_fault(sink, records, "items left over without a data descriptor");
        step = plan.later_pass.data();
        pass_has_field = plan.later_has_field;
      } else {
        ++step;
      }
      next_record();
    }
    put_text(record + length, pool + step->text, step->text_length + step->blanks);
    length += step->text_length + step->blanks;
    char* const field = record + length;
    if (!put_field(field, *step, item, scale)) statement_fault(sink, records, "item of the wrong kind for its field");
    if (step->at_first_column && field[0] != ' ') starts_with_field = true;
    length += static_cast<std::size_t>(step->width);
    ++step;
  }
  for (;; ++step) {
    put_text(record + length, pool + step->text, step->text_length);
    length += step->text_length;
    if (step->kind != PlanStep::Kind::kRecordEnd) break;
    next_record();
  }
  records.close(length, starts_with_field);
  sink.emit_records(records);
}

}  // namespace brevon
