#include "textio/os_write.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

namespace brevon {
namespace {

// Bytes that show where each one came from: a write that started again from
// the beginning would repeat them.
std::string numbered_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return bytes;
}

std::string read_all(int fd) {
  std::string read_back;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    read_back.append(buffer, static_cast<std::size_t>(n));
  }
  return read_back;
}

// A pipe that takes less than the whole: the first write is partial, the
// next one finds the pipe full. What reached the pipe is the start of the
// bytes, once, and the failure is the system's.
TEST(WriteAll, APartialWriteGoesOnFromWhereItStoppedAndAFailureIsReturned) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  const std::string bytes = numbered_bytes(1 << 20);  // far beyond a pipe's capacity
  EXPECT_EQ(write_all(fds[1], bytes.data(), bytes.size()), EAGAIN);
  ::close(fds[1]);
  const std::string in_pipe = read_all(fds[0]);
  ::close(fds[0]);
  ASSERT_GT(in_pipe.size(), 0u);
  ASSERT_LT(in_pipe.size(), bytes.size());
  EXPECT_EQ(in_pipe, bytes.substr(0, in_pipe.size()));
}

void on_signal(int) {}

// Writes interrupted by a signal again and again (no SA_RESTART), some
// after part of their bytes, some before any: every byte arrives once, in
// order.
TEST(WriteAll, InterruptedWritesDeliverEveryByteOnce) {
  struct sigaction action {};
  action.sa_handler = on_signal;
  struct sigaction saved {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &saved), 0);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string bytes = numbered_bytes(4 << 20);
  std::atomic<bool> done{false};
  const pthread_t writer = ::pthread_self();
  std::thread interrupter([&] {
    while (!done.load()) {
      ::pthread_kill(writer, SIGUSR1);
      std::this_thread::yield();
    }
  });
  std::string read_back;
  std::thread reader([&] { read_back = read_all(fds[0]); });
  const int error = write_all(fds[1], bytes.data(), bytes.size());
  done = true;
  interrupter.join();
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  ::sigaction(SIGUSR1, &saved, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(read_back == bytes) << read_back.size() << " bytes read of " << bytes.size();
}

}  // namespace
}  // namespace brevon
