// The extension module brevon._brevon: the program's own code for the Python
// package brevon, which gives it its Python face (numpy arrays in and out,
// keyword options, results with attributes).
#include <pybind11/pybind11.h>

#include <memory>

#include "python/deck_bindings.h"
#include "python/fp_environment.h"
#include "python/run_bindings.h"
#include "python/scan_bindings.h"
#include "spectro/constant_set.h"

PYBIND11_MODULE(_brevon, module) {
  module.doc() = "The C++ code of the Python package brevon (use the package, not this module).";
  module.attr("__version__") = BREVON_VERSION;
  // The package's functions do their Python part inside one of these too:
  // the interpreter's own float parsing and printing raise flags as well.
  namespace py = pybind11;
  using brevon::python::CommandFpEnvironment;
  py::class_<CommandFpEnvironment>(module, "CommandFpEnvironment",
                                "A context that computes in the command's floating-point environment and puts the caller's back.")
      .def(py::init<>())
      .def("__enter__", [](CommandFpEnvironment& kept) -> CommandFpEnvironment& { return kept; })
      .def("__exit__", [](CommandFpEnvironment& kept, py::args) {
        kept.restore();
        return false;
      });
  // The table of the seven constants, whose keys the results' constants,
  // recommended values and degree-scan rows use.
  py::list constants;
  for (const brevon::ConstantInfo& info : brevon::kConstants) {
    py::dict row;
    row["key"] = info.key;
    row["name"] = info.name;
    row["symbol"] = info.symbol;
    row["unit"] = info.unit;
    row["printed_decimals"] = info.printed_decimals < 0 ? py::object(py::none()) : py::int_(info.printed_decimals);
    row["lowest_degree"] = info.lowest_degree;
    constants.append(row);
  }
  module.attr("constants") = constants;
  brevon::python::bind_deck(module);
  brevon::python::bind_run(module);
  brevon::python::bind_scan(module);
}
