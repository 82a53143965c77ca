// The units of one run: 5, the deck; 6, the report; 3, numerov.inp; and
// standard error for the error reports, warnings and notes. A command-line
// run connects them to standard input, standard output, standard error and
// the file in the working directory; a run inside a host program to memory.
#pragma once

#include <string>

#include "textio/byte_sink.h"
#include "textio/file_unit.h"
#include "textio/reader.h"
#include "textio/report_stream.h"

namespace brevon {

// Where a run's units are connected. The source and the sinks outlive the
// units.
struct UnitConnections {
  ByteSource& deck;
  ByteSink& report;
  ByteSink& standard_error;
  std::string numerov_path = "numerov.inp";
  FileUnit::Target numerov_target = FileUnit::Target::kFile;
  // Units 5 and 6 share one interactive console.
  bool shared_console = false;
};

class Units {
 public:
  explicit Units(const UnitConnections& connections);
  Units(const Units&) = delete;
  Units& operator=(const Units&) = delete;

  Reader& deck() { return deck_; }
  ReportStream& report() { return report_; }
  FileUnit& numerov() { return numerov_; }
  // Standard error; what fails there is not reported anywhere.
  void write_standard_error(std::string_view bytes) { (void)standard_error_.write(bytes); }

 private:
  ReportStream report_;
  Reader deck_;
  FileUnit numerov_;
  ByteSink& standard_error_;
};

// Whether standard input and standard output are both character devices, so
// that units 5 and 6 share one console.
bool standard_streams_share_a_console();

}  // namespace brevon
