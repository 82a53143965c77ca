// The run's part of the extension module.
#pragma once

#include <pybind11/pybind11.h>

namespace brevon::python {

void bind_run(pybind11::module_& module);

}  // namespace brevon::python
