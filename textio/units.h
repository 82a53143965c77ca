// The units of this run: 5, the deck on standard input; 6, the report on
// standard output; 3, numerov.inp in the working directory. Each is made on
// first use and lives for the whole run.
#pragma once

#include "textio/file_unit.h"
#include "textio/reader.h"
#include "textio/report_stream.h"

namespace brevon {

Reader& deck_unit();
ReportStream& report_unit();
FileUnit& numerov_unit();

// Whether standard input and standard output are both character devices, so
// that units 5 and 6 share one console; made once, at the first use.
bool shared_console();

}  // namespace brevon
