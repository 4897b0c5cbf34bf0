#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/engine_rig.h"

namespace drellow {
namespace {

using Clock = std::chrono::steady_clock;

// What one engine did; outlives the engine, which frees itself on its pacing thread. The counters
// here and the overlap count are relaxed: they must not order the engines' threads with each
// other, or ThreadSanitizer would see no race where there is one.
struct Seen {
  std::atomic<int> frames{0};
  std::atomic<int> elsewhere{0};  // frames that ran on another thread than the main one
};

// A real engine that counts its frames and the thread each runs on.
class CountedEngine : public TSaverThread {
 public:
  CountedEngine(EnginePlatform& platform, DrawingSurface* canvas, const EngineDisplay& display,
                RegistryKey& store, Seen& seen, std::atomic<int>& inFrame,
                std::atomic<bool>& overlapped, std::thread::id mainThread)
      : TSaverThread(platform, canvas, Rect{0, 0, display.Width, display.Height}, display, store),
        seen_(seen),
        inFrame_(inFrame),
        overlapped_(overlapped),
        mainThread_(mainThread) {}

  void DoFrame() override {
    constexpr auto relaxed = std::memory_order_relaxed;
    if (inFrame_.fetch_add(1, relaxed) != 0) overlapped_.store(true, relaxed);
    if (std::this_thread::get_id() != mainThread_) seen_.elsewhere.fetch_add(1, relaxed);
    TSaverThread::DoFrame();
    seen_.frames.fetch_add(1, relaxed);
    inFrame_.fetch_sub(1, relaxed);
  }

 private:
  Seen& seen_;
  std::atomic<int>& inFrame_;
  std::atomic<bool>& overlapped_;
  std::thread::id mainThread_;
};

// Serves frame requests on this thread, the main thread, until `done` or the time runs out (a
// bound that only catches a hang).
template <class Done>
bool PumpUntil(ManualPlatform& platform, Done done, int milliseconds = 20000) {
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (Clock::now() >= end) return false;
    platform.Pump(5);
  }
  return true;
}

void PumpFor(ManualPlatform& platform, int milliseconds) {
  PumpUntil(
      platform, [] { return false; }, milliseconds);
}

// The saver's shape natively: several real engines, one per monitor or tile, each with its own
// pacing thread, while one main thread serves every frame through blocking calls, as the
// message-only window does on Windows; the display watch pauses and resumes them and the session
// stops them while they run. Under ThreadSanitizer (native-tsan) this is where a frame or a
// generator draw made on a pacing thread shows as a data race.
TEST(EnginesOnThreads, FramesRunOneAtATimeOnTheMainThreadWhilePausedResumedAndStopped) {
  struct Monitor {
    EngineDisplay display;
    int speed;
  };
  const std::array<Monitor, 4> monitors = {{
      {{1024, 768, 96, false}, 3},  // the primary, frames back to back
      {{1280, 1024, 120, false}, 3},
      {{800, 600, 144, false}, 2},  // paced at 10 ms
      {{640, 512, 96, false}, 3},   // one tile of a monitor larger than the grid
  }};
  const std::thread::id mainThread = std::this_thread::get_id();
  ManualPlatform platform;
  platform.BitmapFactory = [](int w, int h) { return std::make_unique<RasterSurface>(w, h); };
  std::atomic<int> inFrame{0};
  std::atomic<bool> overlapped{false};
  std::array<Seen, monitors.size()> seen;
  std::vector<std::unique_ptr<RasterSurface>> surfaces;
  std::vector<EngineRef> engines;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const Monitor& m = monitors[i];
    MemoryRegistry registry;
    test::StoreBusy(registry);
    test::Store(registry, "Speed", m.speed);
    MemoryRegistryKey key(registry);
    surfaces.push_back(std::make_unique<RasterSurface>(m.display.Width, m.display.Height));
    engines.push_back(TSaverBasics::Launch<CountedEngine>(
        platform, surfaces.back().get(), m.display, key, seen[i], inFrame, overlapped, mainThread));
  }
  const auto framesOf = [&](std::size_t i) {
    return seen[i].frames.load(std::memory_order_relaxed);
  };
  const auto allPast = [&](const std::array<int, monitors.size()>& counts, int more) {
    for (std::size_t i = 0; i < counts.size(); ++i) {
      if (framesOf(i) < counts[i] + more) return false;
    }
    return true;
  };
  std::array<int, monitors.size()> counts{};
  ASSERT_TRUE(PumpUntil(platform, [&] { return allPast(counts, 20); })) << "the engines run";

  // The first and third monitor go dark: a request made before the pause is still served.
  for (std::size_t i : {0u, 2u}) engines[i].SetPaused(true);
  PumpFor(platform, 100);
  const int pausedFirst = framesOf(0), pausedThird = framesOf(2), runningSecond = framesOf(1);
  PumpFor(platform, 300);
  EXPECT_EQ(framesOf(0), pausedFirst) << "frames while paused";
  EXPECT_EQ(framesOf(2), pausedThird) << "frames while paused";
  EXPECT_GT(framesOf(1), runningSecond) << "a monitor left on stopped";

  // Back on, paused and resumed again quickly, as a flickering display would.
  for (int flicker = 0; flicker < 20; ++flicker) {
    for (EngineRef& engine : engines) engine.SetPaused(flicker % 2 == 0);
    PumpFor(platform, 5);
  }
  for (EngineRef& engine : engines) engine.SetPaused(false);
  for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = framesOf(i);
  ASSERT_TRUE(PumpUntil(platform, [&] { return allPast(counts, 10); })) << "the engines resume";

  // One engine ends while paused, the others while running; the main thread serves what is
  // still pending until every pacing thread has freed its engine.
  engines[3].SetPaused(true);
  for (EngineRef& engine : engines) engine.Terminate();
  const bool ended = PumpUntil(platform, [&] {
    for (const EngineRef& engine : engines) {
      if (!engine.WaitFinished(0)) return false;
    }
    return true;
  });
  ASSERT_TRUE(ended) << "every engine ends";
  EXPECT_FALSE(overlapped.load(std::memory_order_relaxed)) << "two frames ran at once";
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].elsewhere.load(std::memory_order_relaxed), 0)
        << "engine " << i << " ran frames off the main thread";
  }
}

}  // namespace
}  // namespace drellow
