// The whole of an input file, as brevon-deck and brevon-scan read them.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace brevon::deck {

// The bytes of the file at `path` ("-" is `in`), or nullopt with the reason
// in `failure` ("cannot open: No such file or directory", "cannot read: ...").
std::optional<std::string> read_input_file(const std::string& path, std::FILE* in, std::string& failure);

}  // namespace brevon::deck
