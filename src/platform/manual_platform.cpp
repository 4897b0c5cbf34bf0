#include "platform/manual_platform.h"

#include <chrono>

#include "platform/null_surface.h"

namespace drellow {

std::unique_ptr<Bitmap> ManualPlatform::MakeBitmap(int width, int height) {
  if (BitmapFactory) return BitmapFactory(width, height);
  return std::make_unique<NullBitmap>(width, height);
}

void ManualPlatform::SetCurrentThreadPriority(ThreadPriority priority) {
  std::lock_guard guard(lock_);
  priorities_.push_back(priority);
}

bool ManualPlatform::RunOnMainThread(const std::function<void()>& call) {
  MainThreadCall pending{&call, nullptr};
  Pending entry{&pending};
  std::unique_lock guard(lock_);
  if (!serving_) return false;
  queue_.push_back(&entry);
  changed_.notify_all();
  changed_.wait(guard, [&] { return entry.done || (!serving_ && !entry.running); });
  if (!entry.done) {
    std::erase(queue_, &entry);
    return false;
  }
  if (pending.error) std::rethrow_exception(pending.error);
  return true;
}

int ManualPlatform::Pump(int milliseconds) {
  std::unique_lock guard(lock_);
  changed_.wait_for(guard, std::chrono::milliseconds(milliseconds),
                    [&] { return !queue_.empty(); });
  // Only the calls pending now: engines that ask again at once would otherwise keep the pump
  // from ever returning.
  const std::size_t pending = queue_.size();
  int ran = 0;
  while (!queue_.empty() && static_cast<std::size_t>(ran) < pending) {
    Pending* entry = queue_.front();
    queue_.pop_front();
    entry->running = true;
    guard.unlock();
    entry->call->Run();
    guard.lock();
    entry->done = true;
    ++ran;
    changed_.notify_all();
  }
  return ran;
}

void ManualPlatform::StopServing() {
  std::lock_guard guard(lock_);
  serving_ = false;
  changed_.notify_all();
}

void ManualPlatform::Fatal(const std::string& message) {
  std::lock_guard guard(lock_);
  failures_.push_back(message);
}

std::vector<ThreadPriority> ManualPlatform::Priorities() const {
  std::lock_guard guard(lock_);
  return priorities_;
}

std::vector<std::string> ManualPlatform::Failures() const {
  std::lock_guard guard(lock_);
  return failures_;
}

}  // namespace drellow
