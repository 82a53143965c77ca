// brevon-scan's part of the extension module.
#pragma once

#include <pybind11/pybind11.h>

namespace brevon::python {

void bind_scan(pybind11::module_& module);

}  // namespace brevon::python
