// Writing bytes to a file descriptor, with the operating system's failures
// sorted into the error numbers of a write statement.
#pragma once

#include <cstddef>
#include <string_view>

namespace brevon {

// Writes all of `bytes`, retrying interrupted and partial writes. Returns 0,
// or the errno of the failure.
int write_all(int fd, const char* bytes, std::size_t length);

// The error number of a failed write: F6422 when the device is full, F6421
// for every other failure (access denied, a lock, an I/O error, a size limit).
std::string_view write_error_number(int error);

// The message of a failed write: the catalogue's text for access denied and
// a full device, else the operating system's own reason ("Input/output error").
std::string write_error_message(int error);

}  // namespace brevon
