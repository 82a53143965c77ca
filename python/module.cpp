// The extension module brevon._brevon: the program's own code for the Python
// package brevon, which gives it its Python face (numpy arrays in and out,
// keyword options, results with attributes).
#include <pybind11/pybind11.h>

#include "python/deck_bindings.h"
#include "python/run_bindings.h"

PYBIND11_MODULE(_brevon, module) {
  module.doc() = "The C++ code of the Python package brevon (use the package, not this module).";
  module.attr("__version__") = BREVON_VERSION;
  brevon::python::bind_deck(module);
  brevon::python::bind_run(module);
}
