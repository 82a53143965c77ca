#include "outputs/sink/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textio/os_write.h"

namespace brevon::outputs {

std::optional<std::string> OutputFile::create(const std::string& path, std::optional<OutputFile>& file) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return "cannot create " + path + ": " + std::strerror(errno);
  file.emplace(fd, path);
  return std::nullopt;
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

OutputFile::OutputFile(OutputFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

std::optional<std::string> OutputFile::write(std::string_view bytes) {
  if (fd_ < 0) return path_ + ": the file is closed";
  if (const int error = write_all(fd_, bytes.data(), bytes.size())) return path_ + ": " + std::strerror(error);
  return std::nullopt;
}

std::optional<std::string> OutputFile::close() {
  if (fd_ < 0) return std::nullopt;
  const int fd = fd_;
  fd_ = -1;
  // A close that fails (EINTR included) may still have released the
  // descriptor: it is not retried, and its failure means lost data.
  if (::close(fd) != 0) return path_ + ": " + std::strerror(errno);
  return std::nullopt;
}

}  // namespace brevon::outputs
