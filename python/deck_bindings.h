// The deck maker's part of the extension module.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace brevon::python {

void bind_deck(pybind11::module_& module);

// Arrays are read as the scan file of their points, one "distance energy"
// line each in the shortest text that reads back as the same double: the
// same reading, checks and sentences as a file's, line K for the K-th point.
// A value no such file can hold is refused first (ValueError), in the same
// words, and so are arrays of two lengths.
std::string scan_text_of_arrays(const std::vector<double>& distances, const std::vector<double>& energies,
                                const std::string& source);

}  // namespace brevon::python
