#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/engine_platform.h"

namespace drellow {

// Calls carried from pacing threads to a thread that runs an event loop around poll(): a caller
// queues its call, wakes the loop through a descriptor the loop polls beside its others, and waits
// until the loop has run it. Once the loop has stopped serving, calls are refused at once, and
// so is any still waiting.
class MainThreadQueue {
 public:
  MainThreadQueue();
  ~MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  // For the loop's poll(): readable while calls wait.
  int WakeDescriptor() const { return wake_; }

  // Any thread but the loop's: false when the loop no longer serves calls (`call` has not run).
  // What `call` throws is rethrown here.
  bool Call(const std::function<void()>& call);

  // The loop's thread: runs every call waiting now, in order.
  void Serve();
  // The loop's thread, when its loop ends: refuses every call from now on.
  void StopServing();

 private:
  struct Pending {
    MainThreadCall* call;
    bool done = false;
  };

  int wake_ = -1;
  std::mutex lock_;
  std::condition_variable done_;
  std::deque<Pending*> queue_;
  bool serving_ = true;
};

}  // namespace drellow
