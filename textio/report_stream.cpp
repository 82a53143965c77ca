#include "textio/report_stream.h"

#include <array>
#include <cstring>
#include <string>

#include "textio/os_write.h"  // write_error_number
#include "textio/run_error.h"

namespace brevon {
namespace {

// The carriage-control rules: the bytes in front of a record, by its
// control character and by whether a line end is still owed.
enum Control { kOrdinary, kBlankLine, kPageEject, kOverprint, kControls };

constexpr Control control_of(char control) {
  switch (control) {
    case '0': return kBlankLine;
    case '1': return kPageEject;
    case '+': return kOverprint;
    default: return kOrdinary;
  }
}

// [control][line owed]
constexpr std::string_view kControlPrefix[kControls][2] = {
    {"", "\r\n"},
    {"\r\n", "\r\n\r\n"},
    {"\r\n\f\r \r", "\r\n\f\r \r"},  // page eject
    {"\r", "\r"},                    // overprint
};

std::string_view control_prefix(char control, bool line_open) {
  return kControlPrefix[control_of(control)][line_open ? 1 : 0];
}

}  // namespace

void ReportStream::fail_write(int error) {
  throw make_error(write_error_number(error), kWriteConsole, write_error_message(error));
}

// Inline: the record written from emit itself, one function fewer to return
// through after the system call.
inline void ReportStream::write_bytes(std::string_view bytes) {
  const int fd = sink_.descriptor();
  const int error = fd >= 0 ? write_all(fd, bytes.data(), bytes.size()) : sink_.write(bytes);
  if (error != 0) fail_write(error);
}

void ReportStream::emit(std::string_view text, bool starts_with_field) {
  // A full-width field in column 1 is data, shown whole on an ordinary line.
  const bool has_control = !starts_with_field && !text.empty();
  const std::string_view prefix = control_prefix(has_control ? text[0] : ' ', line_open_);
  const std::string_view body = has_control ? text.substr(1) : text;

  // The prefix and the body side by side for one write, in a buffer that
  // keeps its size once it has grown to the longest record.
  const std::size_t size = prefix.size() + body.size();
  if (record_bytes_.size() < size) record_bytes_.resize(size);
  std::memcpy(record_bytes_.data(), prefix.data(), prefix.size());
  if (!body.empty()) std::memcpy(record_bytes_.data() + prefix.size(), body.data(), body.size());
  write_bytes(std::string_view(record_bytes_.data(), size));
  line_open_ = true;
}

// A prefix at the end of a word of kRoomBefore bytes, so that it is put in
// front of a record by one copy of the whole word, which ends where the
// record's body begins.
struct PrefixWord {
  std::array<char, StatementRecords::kRoomBefore> bytes;
  std::size_t size;
};

constexpr PrefixWord prefix_word(std::string_view prefix) {
  PrefixWord word{};
  word.size = prefix.size();
  for (std::size_t i = 0; i < prefix.size(); ++i) word.bytes[word.bytes.size() - prefix.size() + i] = prefix[i];
  return word;
}

// The carriage-control prefixes as words, from the same rules as emit's.
constexpr auto kControlWords = [] {
  std::array<std::array<PrefixWord, 2>, kControls> words{};
  for (std::size_t c = 0; c < kControls; ++c) {
    for (std::size_t open = 0; open < 2; ++open) words[c][open] = prefix_word(kControlPrefix[c][open]);
  }
  return words;
}();

void ReportStream::emit_records(StatementRecords& records) {
  static_assert(StatementRecords::kRoomBefore >= 7, "room for the longest prefix, the page eject's, and more");
  const int fd = sink_.descriptor();
  for (std::size_t i = 0; i < records.size(); ++i) {
    char* const text = records.data(i);
    const std::size_t length = records.text(i).size();
    const bool has_control = !records.starts_with_field(i) && length > 0;
    const char control = has_control ? text[0] : ' ';
    const PrefixWord* word = &kControlWords[control_of(control)][line_open_ ? 1 : 0];
    // The body starts after the control character; the prefix goes in front.
    char* const body = has_control ? text + 1 : text;
    std::memcpy(body - word->bytes.size(), word->bytes.data(), word->bytes.size());
    char* const start = body - word->size;
    const std::size_t size = word->size + length - (has_control ? 1 : 0);
    const int error = fd >= 0 ? write_all(fd, start, size) : sink_.write(std::string_view(start, size));
    if (error != 0) fail_write(error);
    line_open_ = true;
  }
}

void ReportStream::write_stop_line(std::string_view text) {
  std::string bytes = line_open_ ? "\r\n" : "";
  bytes += text;
  bytes += "\r\n";
  write_bytes(bytes);
}

void ReportStream::close_open_line() {
  if (line_open_) write_bytes("\r\n");
}


}  // namespace brevon
