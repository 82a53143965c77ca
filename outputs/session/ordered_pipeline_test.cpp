#include "outputs/session/ordered_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace brevon::outputs {
namespace {

using namespace std::chrono_literals;

struct Numbered {
  int number = 0;
  bool worked = false;
};

TEST(OrderedPipeline, DeliversInTheOrderHandedOverForAnyNumberOfThreads) {
  constexpr int kItems = 200;
  for (const int threads : {0, 1, 2, 8}) {
    SCOPED_TRACE(threads);
    std::vector<int> delivered;
    bool every_item_worked_before_delivery = true;
    {
      OrderedPipeline<Numbered> pipeline(
          threads, 16,
          [](Numbered& item) {
            // Now and then one item holds up those after it, which are done first.
            if (item.number % 10 == 0) std::this_thread::sleep_for(1ms);
            item.worked = true;
          },
          [&](Numbered& item) {
            every_item_worked_before_delivery &= item.worked;
            delivered.push_back(item.number);
          });
      EXPECT_LE(pipeline.threads(), threads);
      for (int k = 0; k < kItems; ++k) pipeline.submit(Numbered{k});
      pipeline.finish();
      EXPECT_EQ(delivered.size(), std::size_t{kItems}) << "finish returns after the last delivery";
    }
    std::vector<int> expected(kItems);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(delivered, expected);
    EXPECT_TRUE(every_item_worked_before_delivery);
  }
}

// The caller goes on while items are worked on, until `capacity` are in
// flight; then it waits, and goes on again once they are delivered.
TEST(OrderedPipeline, TheCallerWaitsOnlyWhenCapacityItemsAreInFlight) {
  constexpr std::size_t kCapacity = 6;
  std::mutex gate;
  gate.lock();  // holds every worker inside its first item
  std::atomic<int> delivered = 0;
  OrderedPipeline<int> pipeline(
      2, kCapacity,
      [&](int&) {
        gate.lock();
        gate.unlock();
      },
      [&](int&) { ++delivered; });
  for (std::size_t k = 0; k < kCapacity; ++k) pipeline.submit(0);  // returns at once: there is room

  std::atomic<bool> returned = false;
  std::thread caller([&] {
    pipeline.submit(0);
    returned = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(returned) << "a submit beyond the capacity waits";
  EXPECT_EQ(delivered, 0);
  gate.unlock();
  caller.join();
  EXPECT_TRUE(returned);
  pipeline.finish();
  EXPECT_EQ(delivered, static_cast<int>(kCapacity) + 1);
}

TEST(OrderedPipeline, NeverMoreThanCapacityInFlight) {
  constexpr std::size_t kCapacity = 5;
  std::atomic<int> in_flight = 0, most = 0;
  OrderedPipeline<int> pipeline(
      4, kCapacity, [](int& k) { std::this_thread::sleep_for(std::chrono::microseconds(k % 7 * 100)); },
      [&](int&) { --in_flight; });
  for (int k = 0; k < 300; ++k) {
    // Counted before the hand-over: an item is in flight from its submit.
    const int now = ++in_flight;
    most = std::max(most.load(), now);
    pipeline.submit(k);
  }
  pipeline.finish();
  EXPECT_EQ(in_flight, 0);
  EXPECT_LE(most, static_cast<int>(kCapacity) + 1);  // + 1: the one being handed over
}

TEST(OrderedPipeline, StartsAThreadOnlyWhenEveryThreadIsBusy) {
  std::mutex gate;
  gate.lock();
  OrderedPipeline<int> pipeline(
      8, 32,
      [&](int&) {
        gate.lock();
        gate.unlock();
      },
      [](int&) {});
  EXPECT_EQ(pipeline.threads(), 0) << "none before the first item";
  pipeline.submit(1);
  EXPECT_EQ(pipeline.threads(), 1);
  for (int k = 0; k < 20; ++k) pipeline.submit(k);
  EXPECT_EQ(pipeline.threads(), 8) << "every thread held: as many as allowed";
  gate.unlock();
  pipeline.finish();
}

// Items handed over one at a time, each after the one before is delivered:
// the one thread started takes them all up.
TEST(OrderedPipeline, AnIdleThreadTakesUpTheNextItem) {
  std::mutex guard;
  std::condition_variable delivered_one;
  int delivered = 0;
  OrderedPipeline<int> pipeline(
      8, 32, [](int&) {},
      [&](int&) {
        const std::lock_guard lock(guard);
        ++delivered;
        delivered_one.notify_all();
      });
  for (int k = 1; k <= 4; ++k) {
    pipeline.submit(k);
    std::unique_lock lock(guard);
    delivered_one.wait(lock, [&] { return delivered == k; });
    lock.unlock();
    // The worker goes back to waiting right after its delivery; give it
    // that moment, as a caller between two items does.
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_EQ(pipeline.threads(), 1);
  pipeline.finish();
}

// With no thread asked for, every item is worked on and delivered on the
// thread that submits it, before submit returns.
TEST(OrderedPipeline, WithoutThreadsItemsStayOnTheCallersThread) {
  std::vector<std::thread::id> seen;
  OrderedPipeline<int> pipeline(
      0, 4, [&](int&) { seen.push_back(std::this_thread::get_id()); },
      [&](int&) { seen.push_back(std::this_thread::get_id()); });
  for (int k = 0; k < 3; ++k) {
    pipeline.submit(k);
    EXPECT_EQ(seen.size(), 2u * (k + 1));
  }
  pipeline.finish();
  EXPECT_EQ(pipeline.threads(), 0);
  for (const std::thread::id& id : seen) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(OrderedPipeline, SubmitAfterFinishIsIgnoredAndFinishAgainDoesNothing) {
  for (const int threads : {0, 3}) {
    SCOPED_TRACE(threads);
    int delivered = 0;
    OrderedPipeline<int> pipeline(threads, 4, [](int&) {}, [&](int&) { ++delivered; });
    pipeline.submit(1);
    pipeline.finish();
    pipeline.submit(2);
    pipeline.finish();
    EXPECT_EQ(delivered, 1);
  }
}

#if defined(__GLIBC__)
// The workers run with every trap masked even when the thread that starts
// them has traps enabled (a new thread inherits its creator's environment).
TEST(OrderedPipeline, WorkersRunWithEveryTrapMasked) {
  std::vector<int> enabled_in_workers;
  std::mutex guard;
  std::thread starter([&] {
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    {
      OrderedPipeline<int> pipeline(
          4, 8,
          [&](int&) {
            volatile double zero = 0.0;
            volatile double quotient = 1.0 / zero;  // would end the test with SIGFPE if trapped
            (void)quotient;
            const std::lock_guard lock(guard);
            enabled_in_workers.push_back(fegetexcept());
          },
          [](int&) {});
      for (int k = 0; k < 16; ++k) pipeline.submit(k);
      pipeline.finish();
    }
    fedisableexcept(FE_ALL_EXCEPT);
  });
  starter.join();
  ASSERT_EQ(enabled_in_workers.size(), 16u);
  for (const int enabled : enabled_in_workers) EXPECT_EQ(enabled, 0);
}
#endif

}  // namespace
}  // namespace brevon::outputs
