// The calls the hack's pacing threads carry to its event loop, with a real engine's pacing thread
// and a loop that polls the queue's descriptor as the X loop does (also under ThreadSanitizer).
#include "platform/posix/main_thread_queue.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "config/memory_registry.h"
#include "engine/saver_thread.h"
#include "platform/null_surface.h"

namespace drellow {
namespace {

class QueuePlatform : public EnginePlatform {
 public:
  std::unique_ptr<Bitmap> MakeBitmap(int width, int height) override {
    return std::make_unique<NullBitmap>(width, height);
  }
  void SetCurrentThreadPriority(ThreadPriority) override {}
  std::uint32_t MillisecondsOfDay() override { return 1; }
  WallTime LocalTime() override { return {}; }
  bool RunOnMainThread(const std::function<void()>& call) override { return Queue.Call(call); }
  void Fatal(const std::string& message) override { failure = message; }

  MainThreadQueue Queue;
  std::string failure;  // written on the pacing thread, read after it has ended
};

class CountFrames : public EngineObserver {
 public:
  void OnReset() override { ++resets; }
  int resets = 0;
};

// The loop: waits on the queue's descriptor and serves, until `done` says so or time runs out.
template <class Done>
bool ServeUntil(MainThreadQueue& queue, Done done, int milliseconds = 20000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    pollfd wait{queue.WakeDescriptor(), POLLIN, 0};
    if (poll(&wait, 1, 50) > 0) queue.Serve();
  }
  return true;
}

TEST(MainThreadQueue, RunsARealEnginesFramesOnTheLoopThread) {
  QueuePlatform platform;
  NullBitmap surface(640, 480);
  MemoryRegistry registry;
  MemoryRegistryKey store(registry);
  const std::thread::id loop = std::this_thread::get_id();
  int frames = 0;
  bool elsewhere = false;

  class Engine : public TSaverThread {
   public:
    Engine(EnginePlatform& p, DrawingSurface* s, MemoryRegistryKey& k, int& frames, bool& elsewhere,
           std::thread::id loop)
        : TSaverThread(p, s, Rect{0, 0, 640, 480}, EngineDisplay{640, 480}, k),
          frames_(frames),
          elsewhere_(elsewhere),
          loop_(loop) {
      FrameDelay = 0;
    }
    void DoFrame() override {
      if (std::this_thread::get_id() != loop_) elsewhere_ = true;
      TSaverThread::DoFrame();
      ++frames_;
    }

   private:
    int& frames_;
    bool& elsewhere_;
    std::thread::id loop_;
  };

  const EngineRef engine =
      TSaverBasics::Launch<Engine>(platform, &surface, store, frames, elsewhere, loop);
  ASSERT_TRUE(ServeUntil(platform.Queue, [&] { return frames >= 50; }));
  EXPECT_FALSE(elsewhere);
  // As the hack stops a window's engines: no more frames, then the stop, while still serving.
  engine.StopFrames();
  engine.Terminate();
  const int stoppedAt = frames;
  ASSERT_TRUE(ServeUntil(platform.Queue, [&] { return engine.WaitFinished(1); }));
  EXPECT_EQ(frames, stoppedAt);
  EXPECT_EQ(platform.failure, "");
}

TEST(MainThreadQueue, AWaitingCallIsRefusedWhenTheLoopEnds) {
  MainThreadQueue queue;
  std::atomic<int> answered{0};
  std::atomic<bool> ran{false};
  std::thread caller([&] {
    const bool served = queue.Call([&] { ran = true; });
    answered = served ? 1 : 2;
  });
  // The call is queued and the loop is woken, but the loop ends without serving it.
  pollfd wait{queue.WakeDescriptor(), POLLIN, 0};
  ASSERT_EQ(poll(&wait, 1, 20000), 1);
  queue.StopServing();
  caller.join();
  EXPECT_EQ(answered, 2);
  EXPECT_FALSE(ran);
  // And every call after it, at once.
  EXPECT_FALSE(queue.Call([&] { ran = true; }));
  EXPECT_FALSE(ran);
}

TEST(MainThreadQueue, WhatACallThrowsReachesItsCaller) {
  MainThreadQueue queue;
  std::atomic<bool> threw{false}, finished{false};
  std::thread caller([&] {
    try {
      queue.Call([] { throw std::runtime_error("frame failed"); });
    } catch (const std::runtime_error& e) {
      threw = std::string(e.what()) == "frame failed";
    }
    finished = true;
  });
  EXPECT_TRUE(ServeUntil(queue, [&] { return finished.load(); }));
  caller.join();
  EXPECT_TRUE(threw);
}

}  // namespace
}  // namespace drellow
