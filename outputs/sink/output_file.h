// A file that the run writes besides its legacy outputs, written line by line
// with write(2): every line is in the file once its write returns, so a run
// that stops early leaves whole lines only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brevon::outputs {

class OutputFile {
 public:
  // Creates the file (or cuts an existing one to nothing) into `file`.
  // Empty, or the reason ("cannot create out.json: Permission denied").
  static std::optional<std::string> create(const std::string& path, std::optional<OutputFile>& file);
  // Writes to a descriptor the caller opened; the file closes it.
  OutputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~OutputFile();
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes all the bytes. Empty, or the reason the output is lost
  // ("out.json: No space left on device").
  std::optional<std::string> write(std::string_view bytes);
  // Closes the file; a failure of the close is a lost output too.
  std::optional<std::string> close();

  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace brevon::outputs
