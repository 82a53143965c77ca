// Items handed over in order, worked on by a pool of threads several at a
// time, and delivered in the order they were handed over, each as soon as it
// and every item before it are worked on.
//
// `work` runs on the pool's threads, on several items at once; `deliver`
// runs on one thread at a time, in order (on whichever worker finished the
// item that was holding the others back), so whatever it writes needs no
// lock of its own. The caller of submit never works or delivers, except with
// no thread at all (none asked for, or none could be started), when each
// item is worked on and delivered at once on the caller's thread. A thread is
// started only when an item finds every thread started so far busy, so a run
// of one item starts one.
//
// At most `capacity` items are in flight (handed over and not yet
// delivered): submit waits while that many are, which keeps the memory flat
// however many items there are. finish waits until every item is delivered.
//
// Each worker masks every floating-point trap in its own floating-point
// environment (the environment is per thread), whatever the thread that
// started it has enabled.
//
// The one lock is held only to hand items between threads, never during
// `work` or `deliver`. finish may be called from a handler of a synchronous
// signal raised on the caller's thread outside submit and finish (a trap of
// its own arithmetic): that thread then holds none of the pipeline's state,
// and the workers need nothing from it to finish their items.
#pragma once

#include <cfenv>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace brevon::outputs {

template <typename Item>
class OrderedPipeline {
 public:
  using Step = std::function<void(Item&)>;

  // Up to `threads` workers (fewer when the system refuses more). `work` and
  // `deliver` must not throw; what they throw is dropped.
  OrderedPipeline(int threads, std::size_t capacity, Step work, Step deliver)
      : most_threads_(threads < 0 ? 0 : static_cast<std::size_t>(threads)),
        capacity_(capacity < 1 ? 1 : capacity),
        work_(std::move(work)),
        deliver_(std::move(deliver)) {}

  ~OrderedPipeline() { finish(); }

  OrderedPipeline(const OrderedPipeline&) = delete;
  OrderedPipeline& operator=(const OrderedPipeline&) = delete;

  // The threads started so far.
  int threads() const { return static_cast<int>(workers_.size()); }

  // Hands over the next item; waits while `capacity` items are in flight.
  // Ignored after finish.
  void submit(Item item) {
    if (finished_) return;
    if (no_threads_) {
      guarded(work_, item);
      guarded(deliver_, item);
      return;
    }
    std::unique_lock lock(mutex_);
    if (in_flight_.size() >= capacity_) {
      // Full: wait until half the room is free, so that the caller sleeps
      // and wakes once for a run of items rather than once for each.
      waiting_for_room_ = true;
      room_.wait(lock, [this] { return in_flight_.size() <= low_water() || stopping_; });
      waiting_for_room_ = false;
    }
    if (stopping_) return;
    in_flight_.push_back(Slot{std::move(item), false});
    if (idle_ > 0 || workers_.size() >= most_threads_) {
      work_ready_.notify_one();
      return;
    }
    lock.unlock();
    try {
      workers_.emplace_back([this] { work_loop(); });
    } catch (const std::system_error&) {
      if (!workers_.empty()) return;  // those started take it up
      // None at all: this item, the only one in flight, and all after it here.
      no_threads_ = true;
      Slot& slot = in_flight_.front();
      guarded(work_, slot.item);
      guarded(deliver_, slot.item);
      in_flight_.pop_front();
    }
  }

  // Waits until every item handed over is delivered and the workers have
  // ended. Called again, it does nothing.
  void finish() {
    {
      std::unique_lock lock(mutex_);
      if (finished_) return;
      stopping_ = true;
      work_ready_.notify_all();
      room_.notify_all();
      drained_.wait(lock, [this] { return in_flight_.empty(); });
      finished_ = true;
    }
    for (std::thread& worker : workers_) worker.join();
  }

 private:
  struct Slot {
    Item item;
    bool worked = false;
  };

  static void guarded(const Step& step, Item& item) {
    try {
      step(item);
    } catch (...) {
    }
  }

  static void mask_every_trap() {
    std::fesetenv(FE_DFL_ENV);  // the default environment: round to nearest, no flag raised
#if defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);  // and, whatever the default was built with, no trap
#endif
  }

  void work_loop() {
    mask_every_trap();
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      work_ready_.wait(lock, [this] { return next_to_work_ < first_number_ + in_flight_.size() || stopping_; });
      --idle_;
      if (next_to_work_ == first_number_ + in_flight_.size()) return;  // stopping, nothing left to take
      // A deque keeps its elements in place when others are added at the
      // back or taken from the front, so the slot stays valid unlocked.
      Slot& slot = in_flight_[next_to_work_ - first_number_];
      ++next_to_work_;
      lock.unlock();
      guarded(work_, slot.item);
      lock.lock();
      slot.worked = true;
      if (!delivering_) deliver_in_order(lock);
    }
  }

  // Delivers the front items while they are worked on; one thread at a time.
  void deliver_in_order(std::unique_lock<std::mutex>& lock) {
    delivering_ = true;
    while (!in_flight_.empty() && in_flight_.front().worked) {
      // Taken under the lock: a submit may be growing the deque meanwhile.
      Item& item = in_flight_.front().item;
      lock.unlock();
      guarded(deliver_, item);
      lock.lock();
      in_flight_.pop_front();
      ++first_number_;
      if (waiting_for_room_ && in_flight_.size() <= low_water()) room_.notify_one();
    }
    delivering_ = false;
    if (in_flight_.empty()) drained_.notify_all();
  }

  std::size_t low_water() const { return capacity_ / 2; }

  const std::size_t most_threads_;
  const std::size_t capacity_;
  const Step work_;
  const Step deliver_;

  std::mutex mutex_;
  std::condition_variable work_ready_;  // an item to work on, or the end
  std::condition_variable room_;        // in flight down to low_water() after the caller found it full
  std::condition_variable drained_;     // nothing in flight
  std::deque<Slot> in_flight_;          // handed over, not yet delivered, in order
  std::size_t first_number_ = 0;        // the number of in_flight_.front() among all items
  std::size_t next_to_work_ = 0;        // the number of the next item to take up
  bool delivering_ = false;
  bool waiting_for_room_ = false;
  bool stopping_ = false;
  bool finished_ = false;
  std::size_t idle_ = 0;               // workers waiting for an item
  // Touched only by the thread that submits (and finishes).
  std::vector<std::thread> workers_;
  bool no_threads_ = most_threads_ == 0;
};

}  // namespace brevon::outputs
