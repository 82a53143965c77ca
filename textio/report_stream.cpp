#include "textio/report_stream.h"

#include <cstring>
#include <string>

#include "textio/os_write.h"  // write_error_number
#include "textio/run_error.h"

namespace brevon {
namespace {

// The bytes in front of a record for its carriage-control character.
std::string_view control_prefix(char control, bool line_open) {
  switch (control) {
    case '0':
      return line_open ? "\r\n\r\n" : "\r\n";
    case '1':
      return "\r\n\f\r \r";  // page eject
    case '+':
      return "\r";  // overprint
    default:
      return line_open ? "\r\n" : "";
  }
}

}  // namespace

// Inline: the record written from emit itself, one function fewer to return
// through after the system call.
inline void ReportStream::write_bytes(std::string_view bytes) {
  const int fd = sink_.descriptor();
  const int error = fd >= 0 ? write_all(fd, bytes.data(), bytes.size()) : sink_.write(bytes);
  if (error != 0) throw make_error(write_error_number(error), kWriteConsole, write_error_message(error));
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
