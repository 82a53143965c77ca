/*
 * Reads a whole input byte for byte, from a path or from the stream the caller passes, and reports
 * a failed open or read as text beside an empty optional.
 */
#include "deckmaker/input_file.h"

#include <cerrno>
#include <cstring>

namespace brevon::deck {
namespace {

std::optional<std::string> read_all(std::FILE* file, std::string& failure) {
  std::string text;
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  if (std::ferror(file)) {
    failure = std::string("cannot read: ") + std::strerror(errno);
    return std::nullopt;
  }
  return text;
}

}  // namespace

std::optional<std::string> read_input_file(const std::string& path, std::FILE* in, std::string& failure) {
  if (path == "-") return read_all(in, failure);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    failure = std::string("cannot open: ") + std::strerror(errno);
    return std::nullopt;
  }
  // read_all puts errno into words before fclose can change it. Only the file opened here is
  // closed; in stays open for the caller.
  std::optional<std::string> text = read_all(file, failure);
  std::fclose(file);
  return text;
}

}  // namespace brevon::deck
