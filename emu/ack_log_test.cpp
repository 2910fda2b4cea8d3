// The acknowledgement log keeps every line when a signal without
// SA_RESTART (the program's Ctrl-C) arrives while it waits on a full pipe.
#include "emu/ack_log.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/session.h"

namespace rz::test {
namespace {

void on_signal(int) {}

TEST(AckLog, ASignalWhileTheLogWaitsOnAFullPipeLosesNoLine) {
  TempDir dir;
  const std::string fifo = dir / "ack.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int rd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(rd, 0);
  std::string error;
  auto log = AckLog::open(fifo, &error);
  ASSERT_TRUE(log) << error;
  // Fill the pipe so that the next line has to wait for the reader.
  int wr = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(wr, 0);
  const char junk[256] = {};
  size_t filled = 0;
  for (ssize_t n; (n = ::write(wr, junk, sizeof junk)) > 0;) filled += size_t(n);
  ::close(wr);

  struct sigaction sa {}, old{};
  sa.sa_handler = on_signal;
  sa.sa_flags = 0; // as the program's Ctrl-C: no restart
  ASSERT_EQ(::sigaction(SIGUSR1, &sa, &old), 0);
  const std::string want =
      "A W 34 1 0000000000001234 disk.img\n"
      "A W 35 1 0000000000005678 disk.img\n";
  const pthread_t writer = ::pthread_self();
  std::string got;
  std::thread reader([&] {
    // Interrupt the waiting write a few times, then drain the pipe.
    for (int k = 0; k < 5; ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ::pthread_kill(writer, SIGUSR1);
    }
    char buf[4096];
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.size() < filled + want.size() && std::chrono::steady_clock::now() < give_up) {
      ssize_t n = ::read(rd, buf, sizeof buf);
      if (n > 0) got.append(buf, size_t(n));
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  log->done('W', "disk.img", 34, 1, 0x1234);
  log->done('W', "disk.img", 35, 1, 0x5678);
  reader.join();
  ::sigaction(SIGUSR1, &old, nullptr);
  ::close(rd);
  ASSERT_GE(got.size(), filled);
  EXPECT_EQ(got.substr(filled), want);
}

} // namespace
} // namespace rz::test
