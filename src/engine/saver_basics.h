#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "engine/frame_stats.h"
#include "platform/drawing_surface.h"
#include "platform/engine_platform.h"

namespace drellow {

// What an engine and its owner share. It outlives the engine, so an owner may ask an engine that
// has already ended to stop without touching freed memory.
struct EngineState {
  std::atomic<bool> Terminated{false};
  // Set on the main thread once its loop has ended: a frame request still pending is then
  // answered without drawing, so the owner may free the surface at once.
  bool FramesStopped = false;
  std::mutex Lock;
  std::condition_variable Ended;
  bool Finished = false;
  // While set (under Lock), the pacing thread asks for no frames and waits on Wake.
  bool Paused = false;
  std::condition_variable Wake;
};

// The owner's plain reference to a running engine.
class EngineRef {
 public:
  EngineRef() = default;
  explicit EngineRef(std::shared_ptr<EngineState> state) : state_(std::move(state)) {}

  explicit operator bool() const { return state_ != nullptr; }
  // Sets the stop request; does not wait. A paused engine ends too.
  void Terminate() const;
  // While paused the engine asks for no frames and uses no processor time; on resuming it goes
  // on from where it was. Any thread.
  void SetPaused(bool paused) const;
  // Main thread only, after the loop that served the frames has ended: no frame step runs any
  // more, even one already requested.
  void StopFrames() const;
  // For tests and shutdown checks: waits until the engine's thread has finished and freed it.
  bool WaitFinished(int milliseconds) const;

 private:
  std::shared_ptr<EngineState> state_;
};

// The pacing thread. It never draws: once per frame it has the main thread run DoFrame, waits for
// it, sleeps FrameDelay milliseconds and repeats until terminated; then it destroys the engine.
class TSaverBasics {
 public:
  TSaverBasics(EnginePlatform& platform, DrawingSurface* canvas, const Rect& area);
  virtual ~TSaverBasics();
  TSaverBasics(const TSaverBasics&) = delete;
  TSaverBasics& operator=(const TSaverBasics&) = delete;

  // Starts the pacing thread of a fully constructed engine and hands ownership to it.
  template <class Engine, class... Args>
  static EngineRef Launch(Args&&... args) {
    return LaunchMeasured<Engine>(nullptr, std::forward<Args>(args)...);
  }
  // The same, timing every frame into `stats` when it is not null.
  template <class Engine, class... Args>
  static EngineRef LaunchMeasured(std::shared_ptr<FrameStats> stats, Args&&... args) {
    TSaverBasics* engine = new Engine(std::forward<Args>(args)...);
    engine->stats_ = std::move(stats);
    return engine->Start();
  }

  void SetPriority(ThreadPriority priority) { priority_ = priority; }
  ThreadPriority Priority() const { return priority_; }

  virtual void DoFrame() {}

  DrawingSurface* Canvas = nullptr;
  int AreaHeight = 0;
  int FrameDelay = 1;

 protected:
  virtual void AfterRun() {}
  EnginePlatform& Platform() { return platform_; }

 private:
  EngineRef Start();
  void Execute();

  EnginePlatform& platform_;
  std::shared_ptr<EngineState> state_;
  std::shared_ptr<FrameStats> stats_;
  ThreadPriority priority_ = ThreadPriority::Normal;
};

}  // namespace drellow
