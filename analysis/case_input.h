// A finished case as the analysis layer reads it: the run's own case record
// (a plain value), under the names the analysis has always used.
#pragma once

#include "spectro/case_record.h"

namespace brevon::analysis {

using Isotope = brevon::Isotope;
using ReportedConstants = brevon::SpectroscopicConstants;
using CaseInput = brevon::CaseRecord;

}  // namespace brevon::analysis
