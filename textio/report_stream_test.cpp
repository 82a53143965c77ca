#include "textio/report_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "textio/run_error.h"
#include "textio/test_support.h"

namespace brevon {
namespace {

// Keeps what it is given and counts its writes; the write numbered
// `fail_at` fails as on a full device.
class CountingSink final : public ByteSink {
 public:
  int write(std::string_view bytes) override {
    if (++writes == fail_at) return ENOSPC;
    this->bytes += bytes;
    return 0;
  }
  std::string bytes;
  int writes = 0;
  int fail_at = 0;
};

struct Record {
  std::string_view text;
  bool starts_with_field;
};

StatementRecords statement_of(const std::vector<Record>& records) {
  StatementRecords statement;
  for (const Record& record : records) {
    char* out = statement.open(record.text.size());
    record.text.copy(out, record.text.size());
    statement.close(record.text.size(), record.starts_with_field);
  }
  return statement;
}

struct CarriageControlCase {
  const char* record;
  bool starts_with_field;
  const char* when_line_open;
  const char* at_start_of_run;
};

TEST(ReportStreamTest, CarriageControlPrefixes) {
  const CarriageControlCase cases[] = {
      {" text", false, "\r\ntext", "text"},
      {"", false, "\r\n", ""},
      {"xyz", false, "\r\nyz", "yz"},
      {"0next", false, "\r\n\r\nnext", "\r\nnext"},
      {"1", false, "\r\n\f\r \r", "\r\n\f\r \r"},
      {"1 page", false, "\r\n\f\r \r page", "\r\n\f\r \r page"},
      {"+over", false, "\rover", "\rover"},
      // A full-width field in column 1 is shown whole on an ordinary line.
      {"1824000.0", true, "\r\n1824000.0", "1824000.0"},
      {"-1.50", true, "\r\n-1.50", "-1.50"},
      {"*****", true, "\r\n*****", "*****"},
  };
  // Each record runs on a new stream and again after an earlier record, because '0' and ordinary
  // records take an extra CR LF only when a line is open.
  for (const auto& c : cases) {
    test_support::CapturedFd first_run;
    ReportStream fresh(first_run.fd());
    fresh.emit(c.record, c.starts_with_field);
    EXPECT_EQ(first_run.contents(), c.at_start_of_run) << "record [" << c.record << "]";

    test_support::CapturedFd later;
    ReportStream open(later.fd());
    // A lone blank writes no bytes on a new stream but marks the line open, so the capture holds
    // just the bytes of the record under test.
    open.emit(" ", false);
    open.emit(c.record, c.starts_with_field);
    EXPECT_EQ(later.contents(), std::string("") + c.when_line_open) << "record [" << c.record << "]";
  }
}

// A statement's records handed over together: each with its prefix, one
// write a record, on a descriptor and on any other sink alike.
TEST(ReportStreamTest, RecordsOfAStatementAreWrittenOneWriteARecord) {
  const std::vector<Record> records = {{" text", false}, {"", false},      {"0next", false},     {"1", false},
                                       {"+over", false}, {"1824000.0", true}, {"xyz", false}};
  const std::string expected = "text\r\n\r\n\r\nnext\r\n\f\r \r\rover\r\n1824000.0\r\nyz";
  StatementRecords statement = statement_of(records);

  test_support::CapturedFd fd;
  ReportStream to_descriptor(fd.fd());
  to_descriptor.emit_records(statement);
  EXPECT_EQ(fd.contents(), expected);

  // The prefixes were put in front of the records in place: a second
  // statement of the same records (after a line left open) starts anew.
  CountingSink counted;
  ReportStream to_sink(counted);
  StatementRecords again = statement_of(records);
  to_sink.emit_records(again);
  EXPECT_EQ(counted.bytes, expected);
  EXPECT_EQ(counted.writes, 7);
}

// A failed write ends the statement's writes: the records before it are
// written, none after it is tried.
TEST(ReportStreamTest, AFailedWriteEndsTheStatementsWrites) {
  CountingSink counted;
  counted.fail_at = 2;
  ReportStream report(counted);
  StatementRecords statement = statement_of({{" one", false}, {" two", false}, {" three", false}});
  const RunError error = test_support::raised_by([&] { report.emit_records(statement); });
  EXPECT_EQ(error.number, "F6422");
  EXPECT_EQ(counted.bytes, "one");
  EXPECT_EQ(counted.writes, 2);
}

TEST(ReportStreamTest, StopLinesAndLineClose) {
  test_support::CapturedFd out;
  ReportStream report(out.fd());
  report.close_open_line();  // nothing is owed yet
  report.write_stop_line("Stop - Program terminated.");
  report.emit(" last", false);  // no line was open: no line end before it
  report.write_stop_line("Singular matrix in POLYFIT");
  // A stop line leaves the open-line state as it was, still set by " last", so this adds a second
  // CR LF after the text.
  report.close_open_line();
  EXPECT_EQ(out.contents(),
            "Stop - Program terminated.\r\nlast\r\nSingular matrix in POLYFIT\r\n\r\n");
}

TEST(ReportStreamTest, RefusedWritesAreReported) {
  // Linux's /dev/full opens normally but fails every write with ENOSPC, which must come out as
  // F6422.
  int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  ReportStream report(full);
  const RunError full_error = test_support::raised_by([&] { report.emit(" text", false); });
  EXPECT_EQ(full_error.number, "F6422");
  EXPECT_EQ(full_error.context, ": WRITE(CON)");
  ::close(full);

  test_support::CapturedFd read_only_target;
  // Reopening through /proc gives a separate read-only descriptor, so the write fails with EBADF.
  int read_only = ::open(("/proc/self/fd/" + std::to_string(read_only_target.fd())).c_str(), O_RDONLY);
  ASSERT_GE(read_only, 0);
  ReportStream refused(read_only);
  const RunError refused_error = test_support::raised_by([&] { refused.emit(" text", false); });
  EXPECT_EQ(refused_error.number, "F6421");
  EXPECT_NE(refused_error.message.find("Bad file descriptor"), std::string::npos) << refused_error.message;
  ::close(read_only);
}

}  // namespace
}  // namespace brevon
