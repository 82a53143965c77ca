/*
 * Checks FileUnit against real files: each test works in its own temporary directory, drives open,
 * emit and close, then compares the bytes on disk or the RunError caught by raised_by. Tests that
 * lower a process limit or give up root run the unit in an EXPECT_EXIT child, which reports by
 * exit code, while the parent inspects the file the child left behind. Child code 0 means the
 * expected error appeared, 2 a different one, and 3 that the user could not be switched.
 */
#include "textio/file_unit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "textio/test_support.h"

namespace brevon {
namespace {

using test_support::raised_by;

class FileUnitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name into this array, so it must be writable. It creates the
    // directory with mode 0700, which is widened below because children running as another user
    // must be able to search it.
    char pattern[] = "/tmp/file-unit-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ::chmod(dir_.c_str(), 0777);
    path_ = dir_ + "/numerov.inp";
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

  // Binary mode keeps CR LF visible. A missing file also reads as an empty string, so exists() is
  // needed to tell the two apart.
  std::string contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The temporary stream closes at the end of the statement, so the bytes are in the file before a
  // unit opens it.
  void put(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }
  bool exists() const { return ::access(path_.c_str(), F_OK) == 0; }

  std::string dir_;
  std::string path_;
};

TEST_F(FileUnitTest, CreatesAMissingFileWithCrLfRecords) {
  FileUnit unit(path_);
  unit.open();
  unit.emit(" J0", false);
  unit.emit("", false);
  unit.close();
  EXPECT_EQ(contents(), " J0\r\n\r\n");
}

TEST_F(FileUnitTest, ReusedFileIsCutAtTheFirstWriteOnly) {
  put("old content, longer than the new one\r\n");
  FileUnit unit(path_);
  unit.open();
  unit.close();
  EXPECT_EQ(contents(), "old content, longer than the new one\r\n") << "an open without writes keeps the file";
  unit.open();
  // Without the cut, these five bytes would only overwrite the start of the old line and leave its
  // tail.
  unit.emit("new", false);
  unit.close();
  EXPECT_EQ(contents(), "new\r\n");
}

TEST_F(FileUnitTest, BufferReachesTheFileInBlocksOf1024Bytes) {
  FileUnit unit(path_);
  unit.open();
  std::string record(98, 'x');  // 100 bytes with CR LF
  for (int i = 0; i < 10; ++i) unit.emit(record, false);
  EXPECT_EQ(contents(), "") << "1000 bytes stay in the buffer";
  // The eleventh record's first 24 bytes fill the buffer and its 25th forces the flush, leaving 76
  // bytes for close to write: 1024 + 76 = 1100.
  unit.emit(record, false);
  EXPECT_EQ(contents().size(), 1024u) << "the 1025th byte writes out the full buffer";
  unit.close();
  EXPECT_EQ(contents().size(), 1100u);
}

TEST_F(FileUnitTest, EndOfRunCloseWritesOutTheBuffer) {
  FileUnit unit(path_);
  unit.open();
  unit.emit("pending", false);
  EXPECT_FALSE(unit.close_at_end_of_run().has_value());
  EXPECT_EQ(contents(), "pending\r\n");
  EXPECT_FALSE(unit.close_at_end_of_run().has_value()) << "closing an unconnected unit does nothing";
}

TEST_F(FileUnitTest, OpenFailuresAreNumbered) {
  FileUnit missing_dir(dir_ + "/no/such/dir/numerov.inp");
  const RunError error = raised_by([&] { missing_dir.open(); });
  EXPECT_EQ(error.number, "F6416");
  EXPECT_EQ(error.context, ": OPEN(numerov.inp)");
  EXPECT_EQ(open_error_number(EACCES), "F6414");
  EXPECT_EQ(open_error_number(EEXIST), "F6415");
  EXPECT_EQ(open_error_number(EMFILE), "F6417");
  EXPECT_EQ(open_error_number(EINVAL), "F6412");
  EXPECT_EQ(open_error_number(ENAMETOOLONG), "F6412");
}

TEST_F(FileUnitTest, FailedWriteLeavesWhatWasWrittenAndNothingOfTheOldContent) {
  put(std::string(3000, 'x'));
  // The limit and the ignored signal stay in the child. Of its 2000 bytes, the first 1024 go out
  // during emit; close then has 976 left, of which 476 fit below the limit.
  EXPECT_EXIT(
      {
        // Writes beyond 1500 bytes fail with EFBIG (the signal is ignored).
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {};
        limit.rlim_cur = limit.rlim_max = 1500;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        FileUnit unit(path_);
        unit.open();
        for (int i = 0; i < 20; ++i) unit.emit(std::string(98, 'n'), false);
        const RunError error = raised_by([&] { unit.close(); });
        std::_Exit(error.number == "F6421" && error.message == "File too large" ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  std::string record = std::string(98, 'n') + "\r\n";
  std::string expected;
  for (int i = 0; i < 15; ++i) expected += record;
  EXPECT_EQ(contents(), expected) << "the first 1500 bytes of the new content, as if cut first";
}

// Permission bits stop nothing for root: these run as an ordinary user in a
// child process.
void become_nobody() {
  // The user id goes last, because giving up root first would take away the right to change the
  // groups.
  if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(3);
}

TEST_F(FileUnitTest, ReadOnlyFileFailsAtTheFirstWriteAndKeepsItsContent) {
  put("kept\r\n");
  ::chmod(path_.c_str(), 0444);
  EXPECT_EXIT(
      {
        become_nobody();
        FileUnit unit(path_);
        unit.open();  // connected for reading only
        const RunError error = raised_by([&] { unit.emit("new", false); });
        std::_Exit(error.number == "F6421" && error.context == ": WRITE(numerov.inp)" ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(contents(), "kept\r\n");
}

TEST_F(FileUnitTest, ADirectoryOfTheNameIsRefusedAtTheFirstWriteAsADirectory) {
  ASSERT_EQ(::mkdir(path_.c_str(), 0755), 0);
  FileUnit unit(path_);
  // The read-write attempt fails with EISDIR even for root, so no child process is needed; the
  // read-only attempt then succeeds.
  unit.open();  // a directory opens for reading only
  const RunError error = raised_by([&] { unit.emit("new", false); });
  EXPECT_EQ(error.number, "F6421");
  EXPECT_EQ(error.context, ": WRITE(numerov.inp)");
  EXPECT_EQ(error.message, "access denied: Is a directory");
  // The refused record never reached the buffer, so this close has nothing to write.
  EXPECT_FALSE(unit.close_at_end_of_run().has_value());
}

TEST_F(FileUnitTest, UnwritableDirectoryFailsTheOpen) {
  ::chmod(dir_.c_str(), 0555);
  // Creating a file needs write permission on its directory, so all three access modes fail with
  // EACCES.
  EXPECT_EXIT(
      {
        become_nobody();
        FileUnit unit(path_);
        std::_Exit(raised_by([&] { unit.open(); }).number == "F6414" ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(exists());
}

}  // namespace
}  // namespace brevon
