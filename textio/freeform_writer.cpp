#include "textio/freeform_writer.h"

#include <string>

#include "textio/fields.h"

namespace brevon {
namespace {

constexpr int kRecordRoom = 79;   // columns after the leading blank
constexpr int kDoubleColumns = 24;

class FreeformRecord {
 public:
  explicit FreeformRecord(RecordSink& sink) : sink_(sink) {}

  // A character item starts a record with its one leading blank and is
  // otherwise joined to what stands before it.
  void put_text(std::string_view text) {
    while (static_cast<int>(text.size()) >= room_left_) {
      place(text.substr(0, static_cast<std::size_t>(room_left_)));
      text.remove_prefix(static_cast<std::size_t>(room_left_));
      end_record();
      pending_blanks_ = 1;
      room_left_ = kRecordRoom;
    }
    place(text);
    room_left_ -= static_cast<int>(text.size());
    value_written_ = false;
  }

  // A double ends at the right edge of its 24-column field, with one more
  // separating column after another double.
  void put_double(double value) {
    std::string text = freeform_double_text(value);
    int columns = kDoubleColumns + (value_written_ ? 1 : 0);
    value_written_ = true;
    pending_blanks_ += columns - static_cast<int>(text.size());
    if (pending_blanks_ < 0) pending_blanks_ = 0;
    if (columns >= room_left_) {
      end_record();
      room_left_ = kRecordRoom;
    }
    place(text);
    room_left_ -= columns;
  }

  void end_record() {
    sink_.emit(record_, false);
    record_.clear();
  }

 private:
  void place(std::string_view text) {
    record_.append(static_cast<std::size_t>(pending_blanks_), ' ');
    pending_blanks_ = 0;
    record_ += text;
  }

  RecordSink& sink_;
  std::string record_;
  int pending_blanks_ = 1;  // the record's leading blank
  int room_left_ = kRecordRoom;
  bool value_written_ = false;
};

}  // namespace

void write_freeform(RecordSink& sink, std::initializer_list<FreeformItem> items) {
  FreeformRecord record(sink);
  for (const FreeformItem& item : items) {
    if (const auto* text = std::get_if<std::string_view>(&item)) {
      record.put_text(*text);
    } else {
      record.put_double(std::get<double>(item));
    }
  }
  record.end_record();
}

}  // namespace brevon
