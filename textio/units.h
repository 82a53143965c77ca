// The deck reader of this run: unit 5 on standard input.
#pragma once

#include "textio/reader.h"

namespace brevon {

Reader& deck_unit();

}  // namespace brevon
