/*
 * Passes an FdSink's bytes to write_all and returns its result unchanged.
 */
#include "textio/byte_sink.h"

#include "textio/os_write.h"

namespace brevon {

int FdSink::write(std::string_view bytes) { return write_all(descriptor_, bytes.data(), bytes.size()); }

}  // namespace brevon
