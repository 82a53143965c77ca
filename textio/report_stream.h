// Unit 6, the report on standard output: every record's first character is
// a carriage-control character, line ends are made here (CR LF), and each
// record is written at once.
#pragma once

#include <string>
#include <string_view>

#include "textio/byte_sink.h"
#include "textio/record_sink.h"

namespace brevon {

class ReportStream final : public RecordSink {
 public:
  // Writes to `sink`, which outlives the stream.
  explicit ReportStream(ByteSink& sink) : sink_(sink) {}
  // Writes to a file descriptor (standard output).
  explicit ReportStream(int fd) : own_sink_(fd), sink_(own_sink_) {}
  ReportStream(const ReportStream&) = delete;
  ReportStream& operator=(const ReportStream&) = delete;

  // Writes the record after the prefix its carriage-control character asks
  // for. Throws RunError F6421/F6422 ": WRITE(CON)" when the write fails.
  void emit(std::string_view text, bool starts_with_field) override;

  // A statement's records, each written as by emit, one write(2) a record,
  // from one loop: the prefix is put in front of each record in place. A
  // failed write ends the loop (the records after it are not written).
  void emit_records(StatementRecords& records) override;

  // A line of its own outside the record rules (the stop texts): the owed
  // line end first, then the text and CR LF.
  void write_stop_line(std::string_view text);

  // CR LF when a line is open (before a read on a shared console, and at the
  // end of run). Line open stays set.
  void close_open_line();

 private:
  void write_bytes(std::string_view bytes);
  [[noreturn]] static void fail_write(int error);

  FdSink own_sink_{-1};
  ByteSink& sink_;
  bool line_open_ = false;
  std::string record_bytes_;
};

}  // namespace brevon
