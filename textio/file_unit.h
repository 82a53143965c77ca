// Unit 3, the vibrational-solver file numerov.inp: opened (created, or
// reused and cut at the first write), written through a 1024-byte buffer with
// CR LF after every record, and closed. In memory instead (a run inside a
// host program), the same bytes are kept in a string and no file is touched.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "textio/record_sink.h"
#include "textio/run_error.h"

namespace brevon {

class FileUnit final : public RecordSink {
 public:
  static constexpr std::size_t kBufferSize = 1024;

  // Where the bytes go: the file (`path`), the file and a copy in memory,
  // or memory only (`path` unused).
  enum class Target { kFile, kFileAndMemory, kMemory };

  explicit FileUnit(std::string path, Target target = Target::kFile) : name_(std::move(path)), target_(target) {}
  ~FileUnit() override;
  FileUnit(const FileUnit&) = delete;
  FileUnit& operator=(const FileUnit&) = delete;

  // Connects the unit. Throws RunError F6412..F6417 ": OPEN(numerov.inp)".
  void open();

  // Cuts an existing file at the first record, then buffers the record and
  // CR LF. Throws RunError F6421/F6422 ": WRITE(numerov.inp)"; a file
  // connected read-only (a read-only file, or a directory of that name) is
  // refused here, at the first write.
  void emit(std::string_view text, bool starts_with_field) override;

  // Writes out the buffer, closes the file and disconnects. Throws as emit.
  void close();

  // The close at the end of run: the same, but a failure is returned as the
  // error to report instead of thrown.
  std::optional<RunError> close_at_end_of_run();

  // With a copy in memory: the bytes the last connection wrote out so far,
  // what the file holds (from its cut on). Empty otherwise.
  const std::string& bytes() const { return bytes_; }

 private:
  void put_bytes(std::string_view bytes);
  void flush();
  [[noreturn]] void fail_write(int error) const;

  bool to_file() const { return target_ != Target::kMemory; }
  bool to_memory() const { return target_ != Target::kFile; }

  static constexpr int kMemoryConnection = -2;  // fd_ of a connection in memory

  std::string name_;
  Target target_;
  std::string bytes_;
  int fd_ = -1;
  bool read_only_ = false;
  bool directory_ = false;  // connected read-only because the name is a directory's
  bool cut_ = false;  // the earlier content is gone (or there was none)
  char buffer_[kBufferSize];
  std::size_t buffered_ = 0;
};

// The error number of a failed open, from the operating system's errno.
std::string_view open_error_number(int error);

}  // namespace brevon
