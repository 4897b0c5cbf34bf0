/*
 * Checks how an engine's pacing thread and the thread that draws work together. The pacing thread
 * asks for a frame, and the test thread, in the role of the main thread, serves the request by
 * pumping the ManualPlatform, which runs DoFrame there. PacedEngine reports what happens into an
 * Observed owned by the test, since the engine may be gone by the time the results are read. Tests
 * launch, pump until enough frames ran, call Terminate and go on pumping until WaitFinished
 * succeeds, because a request still pending holds up the engine's end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/saver_basics.h"
#include "platform/manual_platform.h"
#include "platform/null_surface.h"

namespace drellow {
namespace {

using Clock = std::chrono::steady_clock;

// What a test engine saw; lives outside the engine, which frees itself.
struct Observed {
  // Counted before onFrame is called, so a frame that throws is included.
  std::atomic<int> frames{0};
  // The number of DoFrame calls now in progress, which must never exceed one.
  std::atomic<int> inFrame{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> afterRun{false};
  // Not atomic, so read it only once no frame can be running, as after WaitFinished.
  std::thread::id frameThread;
  // Called with the frame's number, counting from 1. It may throw or end the engine from inside
  // the frame.
  std::function<void(int)> onFrame;
};

// Holds a reference to the Observed, which therefore has to outlive the engine. The tests declare
// it before they launch.
class PacedEngine : public TSaverBasics {
 public:
  PacedEngine(EnginePlatform& platform, DrawingSurface* canvas, int frameDelay, Observed& seen,
              ThreadPriority priority = ThreadPriority::Normal)
      : TSaverBasics(platform, canvas, Rect{0, 0, 100, 60}), seen_(seen) {
    FrameDelay = frameDelay;
    SetPriority(priority);
  }

  void DoFrame() override {
    // fetch_add returns the count before the addition, so anything but 0 means another frame had
    // not finished yet. If onFrame throws, the matching fetch_sub is skipped and a later frame
    // would be reported as overlapping.
    if (seen_.inFrame.fetch_add(1) != 0) seen_.overlapped = true;
    seen_.frameThread = std::this_thread::get_id();
    const int n = ++seen_.frames;
    if (seen_.onFrame) seen_.onFrame(n);
    seen_.inFrame.fetch_sub(1);
  }

 protected:
  void AfterRun() override { seen_.afterRun = true; }

 private:
  Observed& seen_;
};

// Pumps frame requests on this thread until `done` or the time runs out.
template <class Done>
void PumpUntil(ManualPlatform& platform, Done done, int milliseconds = 3000) {
  // The condition is checked before each pump, so nothing is pumped if it already holds. Running
  // out of time is not reported, so callers check the outcome themselves. A condition that stays
  // false makes this pump for the full time.
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done() && Clock::now() < end) platform.Pump(5);
}

TEST(SaverBasics, BaseConstructionKeepsAreaHeightAndStartsWithFrameDelayOne) {
  ManualPlatform platform;
  NullBitmap surface;
  // Built directly rather than launched, so only the constructor is under test. The height is
  // bottom minus top: 95 - 20 = 75.
  TSaverBasics basics(platform, &surface, Rect{10, 20, 110, 95});
  EXPECT_EQ(basics.AreaHeight, 75);
  EXPECT_EQ(basics.FrameDelay, 1);
  EXPECT_EQ(basics.Canvas, &surface);
}

// The pacing thread only asks for frames. That they run on this thread is what lets drawing stay
// on a single thread.
TEST(SaverBasics, FramesRunOnlyOnThePumpingThreadAndNeverOverlap) {
  ManualPlatform platform;
  NullBitmap surface;
  Observed seen;
  EngineRef engine = TSaverBasics::Launch<PacedEngine>(platform, &surface, 0, seen);
  PumpUntil(platform, [&] { return seen.frames >= 50; });
  engine.Terminate();
  // Pumping has to go on after Terminate, because the pacing thread may be waiting for its request
  // to be served. WaitFinished(0) only polls.
  PumpUntil(platform, [&] { return engine.WaitFinished(0); });
  ASSERT_TRUE(engine.WaitFinished(2000));
  EXPECT_GE(seen.frames, 50);
  EXPECT_EQ(seen.frameThread, std::this_thread::get_id());
  EXPECT_FALSE(seen.overlapped);
  EXPECT_TRUE(seen.afterRun);
}

TEST(SaverBasics, NoFrameRunsWhileNobodyPumps) {
  ManualPlatform platform;
  NullBitmap surface;
  Observed seen;
  EngineRef engine = TSaverBasics::Launch<PacedEngine>(platform, &surface, 0, seen);
  // Long enough for the engine to ask for its first frame, which must wait until somebody pumps.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(seen.frames, 0);
  engine.Terminate();
  // The pending request is still served once the main thread pumps; then the loop ends.
  PumpUntil(platform, [&] { return engine.WaitFinished(0); });
  // Exactly one: Terminate does not withdraw a request already made, and no new one follows it.
  EXPECT_EQ(seen.frames, 1);
}

TEST(SaverBasics, TerminateDuringTheSleepEndsWithoutAnotherFrame) {
  ManualPlatform platform;
  NullBitmap surface;
  Observed seen;
  // The delay of 300 ms is far longer than the step from the first frame to Terminate, so the call
  // lands inside the sleep.
  EngineRef engine = TSaverBasics::Launch<PacedEngine>(platform, &surface, 300, seen);
  PumpUntil(platform, [&] { return seen.frames >= 1; });
  const auto terminatedAt = Clock::now();
  engine.Terminate();
  PumpUntil(platform, [&] { return engine.WaitFinished(0); });
  EXPECT_EQ(seen.frames, 1);
  EXPECT_TRUE(seen.afterRun);
  // The loop noticed the request only once the sleep was over.
  EXPECT_GE(Clock::now() - terminatedAt, std::chrono::milliseconds(200));
}

TEST(SaverBasics, TerminateWhileAFrameIsPendingRunsThatFrameThenSleepsAndEnds) {
  ManualPlatform platform;
  NullBitmap surface;
  Observed seen;
  EngineRef engine = TSaverBasics::Launch<PacedEngine>(platform, &surface, 250, seen);
  // Set after the launch, since it needs the engine reference. That is possible because no frame
  // runs before the first pump below.
  seen.onFrame = [&](int) { engine.Terminate(); };
  const auto start = Clock::now();
  PumpUntil(platform, [&] { return engine.WaitFinished(0); });
  EXPECT_EQ(seen.frames, 1);
  // Ending from within the frame does not skip the delay after it. The bound is 50 ms below the
  // 250 ms delay to leave room for timing.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
}

TEST(SaverBasics, APausedEngineAsksForNoFramesAndGoesOnWhenResumed) {
  ManualPlatform platform;
  NullBitmap surface;
  Observed seen;
  EngineRef engine = TSaverBasics::Launch<PacedEngine>(platform, &surface, 5, seen);
  PumpUntil(platform, [&] { return seen.frames >= 5; });
  engine.SetPaused(true);
  // A request already made before the pause is still served.
  PumpUntil(platform, [] { return false; }, 100);
  const int paused = seen.frames;
  // With a delay of 5 ms, 400 ms would be time for dozens of frames, so an unchanged count shows
  // that the engine rests.
  PumpUntil(platform, [] { return false; }, 400);
  EXPECT_EQ(seen.frames, paused) << "frames ran while paused";

  engine.SetPaused(false);
  // Counts from the paused total, so frames drawn before the pause cannot satisfy it.
  PumpUntil(platform, [&] { return seen.frames >= paused + 5; });
  EXPECT_GE(seen.frames, paused + 5) << "no frames after resuming";
  engine.Terminate();
  PumpUntil(platform, [&] { return engine.WaitFinished(0); });
  EXPECT_TRUE(engine.WaitFinished(0));
  EXPECT_TRUE(seen.afterRun);
}

// Pausing and ending in either order: the engine ends promptly, without another frame.
TEST(SaverBasics, PauseAndTerminateInEitherOrderEndPromptly) {
  for (const bool pauseFirst : {true, false}) {
    SCOPED_TRACE(pauseFirst ? "terminate while paused" : "pause while terminating");
    ManualPlatform platform;
    NullBitmap surface;
    Observed seen;
    EngineRef engine = TSaverBasics::Launch<PacedEngine>(platform, &surface, 50, seen);
    PumpUntil(platform, [&] { return seen.frames >= 1; });
    if (pauseFirst) {
      engine.SetPaused(true);
      // Pumps well beyond the 50 ms delay, so the engine is truly resting when Terminate arrives
      // and has to be woken by it.
      PumpUntil(platform, [] { return false; }, 200);
    }
    const int frames = seen.frames;
    const auto terminatedAt = Clock::now();
    engine.Terminate();
    // The other order: a pause set after Terminate must not hold the loop back from ending.
    if (!pauseFirst) engine.SetPaused(true);
    PumpUntil(platform, [&] { return engine.WaitFinished(0); });
    ASSERT_TRUE(engine.WaitFinished(0));
    // Wide: only a wait that nothing would end is caught.
    EXPECT_LT(Clock::now() - terminatedAt, std::chrono::milliseconds(1500));
    EXPECT_EQ(seen.frames, frames);
    EXPECT_TRUE(seen.afterRun);
  }
}

TEST(SaverBasics, FrameDelayZeroRunsFramesBackToBack) {
  ManualPlatform platform;
  NullBitmap surface;
  Observed seen;
  EngineRef engine = TSaverBasics::Launch<PacedEngine>(platform, &surface, 0, seen);
  const auto start = Clock::now();
  PumpUntil(platform, [&] { return seen.frames >= 500; });
  EXPECT_GE(seen.frames, 500);
  // 500 frames in 2500 ms leave 5 ms for each, so a sleep of that length between frames would
  // break the bound.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));
  engine.Terminate();
  PumpUntil(platform, [&] { return engine.WaitFinished(0); });
}

TEST(SaverBasics, NullCanvasRunsNoFrameCallsAfterRunAndEnds) {
  ManualPlatform platform;
  Observed seen;
  EngineRef engine = TSaverBasics::Launch<PacedEngine>(platform, nullptr, 0, seen);
  // Waits without pumping, which works only because an engine without a canvas never asks for a
  // frame.
  ASSERT_TRUE(engine.WaitFinished(2000));
  EXPECT_EQ(platform.Pump(20), 0);
  EXPECT_EQ(seen.frames, 0);
  EXPECT_TRUE(seen.afterRun);
  // The owner may still ask the ended engine to stop.
  engine.Terminate();
}

TEST(SaverBasics, PriorityIsAppliedToThePacingThread) {
  // No surface is needed: with a null canvas the engine ends by itself, but it still sets its
  // priority first. The comparison also demands that it is set exactly once.
  ManualPlatform platform;
  Observed seen;
  EngineRef engine =
      TSaverBasics::Launch<PacedEngine>(platform, nullptr, 0, seen, ThreadPriority::Idle);
  ASSERT_TRUE(engine.WaitFinished(2000));
  EXPECT_EQ(platform.Priorities(), std::vector<ThreadPriority>{ThreadPriority::Idle});
}

// The exception starts in DoFrame on the pumping thread but must end the pacing thread, with its
// message recorded by the platform. Pumping itself must not throw.
TEST(SaverBasics, FailureInAFrameReachesThePacingThreadAndSkipsAfterRun) {
  ManualPlatform platform;
  NullBitmap surface;
  Observed seen;
  seen.onFrame = [](int n) {
    if (n == 3) throw std::runtime_error("glyph bitmap lost");
  };
  EngineRef engine = TSaverBasics::Launch<PacedEngine>(platform, &surface, 0, seen);
  PumpUntil(platform, [&] { return engine.WaitFinished(0); });
  // The failing frame is counted, and none follows it.
  EXPECT_EQ(seen.frames, 3);
  EXPECT_EQ(platform.Failures(), std::vector<std::string>{"glyph bitmap lost"});
  EXPECT_FALSE(seen.afterRun);
}

TEST(SaverBasics, NoFrameRunsOnceTheMainThreadStopsServing) {
  ManualPlatform platform;
  NullBitmap surface;
  Observed seen;
  EngineRef engine = TSaverBasics::Launch<PacedEngine>(platform, &surface, 0, seen);
  PumpUntil(platform, [&] { return seen.frames >= 3; });
  platform.StopServing();
  // Neither Terminate nor a pump comes before this wait, so StopServing alone must release a
  // request that is pending and end the engine.
  ASSERT_TRUE(engine.WaitFinished(2000));
  const int frames = seen.frames;
  EXPECT_EQ(platform.Pump(20), 0);
  EXPECT_EQ(seen.frames, frames);
}

}  // namespace
}  // namespace drellow

namespace drellow {
namespace {

// StopFrames goes further than Terminate, which alone would let the pending request draw one more
// frame.
TEST(SaverBasics, AfterStopFramesAPendingRequestIsAnsweredWithoutDrawing) {
  ManualPlatform platform;
  NullBitmap surface;
  Observed seen;
  EngineRef engine = TSaverBasics::Launch<PacedEngine>(platform, &surface, 0, seen);
  PumpUntil(platform, [&] { return seen.frames >= 3; });
  // With no delay between frames the engine asks again at once, and nobody pumps during this
  // sleep.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the next request is pending
  const int frames = seen.frames;
  engine.Terminate();
  engine.StopFrames();
  PumpUntil(platform, [&] { return engine.WaitFinished(0); });
  EXPECT_TRUE(engine.WaitFinished(0));
  EXPECT_EQ(seen.frames, frames);
  EXPECT_TRUE(seen.afterRun);
}

}  // namespace
}  // namespace drellow

namespace drellow {
namespace {

TEST(SaverBasics, AMeasuredRunTimesEveryFrameDrawnAndNoneThatWasStopped) {
  ManualPlatform platform;
  NullBitmap surface;
  Observed seen;
  // sleep_for lasts at least the time asked for, which gives the lower bounds on the measured
  // times below.
  seen.onFrame = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(3)); };
  // Shared with the engine, so the figures can still be read after the engine has ended and freed
  // itself.
  auto stats = std::make_shared<FrameStats>();
  EngineRef engine = TSaverBasics::LaunchMeasured<PacedEngine>(stats, platform, &surface, 0, seen);
  PumpUntil(platform, [&] { return seen.frames >= 10; });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the next request is pending
  engine.Terminate();
  engine.StopFrames();
  PumpUntil(platform, [&] { return engine.WaitFinished(0); });
  ASSERT_TRUE(engine.WaitFinished(0));

  const FrameStats::Summary s = stats->Summarize();
  // The pending request was answered without drawing, so it must not count as a frame.
  EXPECT_EQ(s.frames, seen.frames);
  EXPECT_GE(s.doFrameMedianMs, 3.0);
  EXPECT_GE(s.doFrameMaxMs, s.doFrameP99Ms);
  EXPECT_GE(s.doFrameP99Ms, s.doFrameMedianMs);
  // The round trip holds the frame and the wait for the pump.
  EXPECT_GE(s.roundTripMedianMs, s.doFrameMedianMs);
  // Frames do not overlap, so the whole run takes at least 3 ms for each of them.
  EXPECT_GE(s.seconds, 0.003 * static_cast<double>(s.frames));
  EXPECT_NEAR(s.framesPerSecond, static_cast<double>(s.frames) / s.seconds, 1e-9);
  EXPECT_EQ(s.pausedSeconds, 0);
}

TEST(SaverBasics, AMeasuredRunCountsTheTimeItRested) {
  ManualPlatform platform;
  NullBitmap surface;
  Observed seen;
  auto stats = std::make_shared<FrameStats>();
  EngineRef engine = TSaverBasics::LaunchMeasured<PacedEngine>(stats, platform, &surface, 5, seen);
  PumpUntil(platform, [&] { return seen.frames >= 3; });
  engine.SetPaused(true);
  // Pumps on during the pause so that a request made before it is served and the engine can come
  // to rest.
  PumpUntil(platform, [] { return false; }, 300);
  engine.SetPaused(false);
  // Read after the pause, so the next wait needs three new frames.
  const int resumed = seen.frames;
  PumpUntil(platform, [&] { return seen.frames >= resumed + 3; });
  engine.Terminate();
  PumpUntil(platform, [&] { return engine.WaitFinished(0); });
  ASSERT_TRUE(engine.WaitFinished(0));
  const FrameStats::Summary s = stats->Summarize();
  // 100 ms less than the pause, because resting starts only once the current request and delay are
  // done.
  EXPECT_GE(s.pausedSeconds, 0.2);
  // Time at rest is part of the run's total time, not an addition to it.
  EXPECT_LE(s.pausedSeconds, s.seconds);
}

}  // namespace
}  // namespace drellow
