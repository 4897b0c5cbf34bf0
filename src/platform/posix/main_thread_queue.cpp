#include "platform/posix/main_thread_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace drellow {

MainThreadQueue::MainThreadQueue() : wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

MainThreadQueue::~MainThreadQueue() {
  if (wake_ >= 0) close(wake_);
}

bool MainThreadQueue::Call(const std::function<void()>& call) {
  MainThreadCall carried{&call, nullptr};
  Pending pending{&carried};
  {
    std::unique_lock guard(lock_);
    if (!serving_) return false;
    queue_.push_back(&pending);
    const std::uint64_t one = 1;
    // A full counter still wakes the loop; nothing to do about a failed write.
    [[maybe_unused]] const auto written = write(wake_, &one, sizeof one);
    done_.wait(guard, [&] { return pending.done || !serving_; });
    if (!pending.done) {
      std::erase(queue_, &pending);
      return false;
    }
  }
  if (carried.error) std::rethrow_exception(carried.error);
  return true;
}

void MainThreadQueue::Serve() {
  std::uint64_t count = 0;
  [[maybe_unused]] const auto read_ = read(wake_, &count, sizeof count);
  std::unique_lock guard(lock_);
  while (!queue_.empty()) {
    Pending* next = queue_.front();
    queue_.pop_front();
    // The caller waits for `done`, so the call runs unlocked: it may take a while and must not
    // hold up other callers queueing theirs.
    guard.unlock();
    next->call->Run();
    guard.lock();
    next->done = true;
    // Told once the lock is free, so the caller it wakes does not wait for it at once.
    guard.unlock();
    done_.notify_all();
    guard.lock();
  }
}

void MainThreadQueue::StopServing() {
  std::lock_guard guard(lock_);
  serving_ = false;
  done_.notify_all();
}

}  // namespace drellow
