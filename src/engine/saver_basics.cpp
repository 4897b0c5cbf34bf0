#include "engine/saver_basics.h"

#include <chrono>
#include <exception>
#include <thread>

namespace drellow {

void EngineRef::Terminate() const {
  if (!state_) return;
  // Under the lock, so a pacing thread about to wait on Wake cannot miss it.
  std::lock_guard lock(state_->Lock);
  state_->Terminated = true;
  state_->Wake.notify_all();
}

void EngineRef::SetPaused(bool paused) const {
  if (!state_) return;
  std::lock_guard lock(state_->Lock);
  state_->Paused = paused;
  state_->Wake.notify_all();
}

void EngineRef::StopFrames() const {
  if (state_) state_->FramesStopped = true;
}

bool EngineRef::WaitFinished(int milliseconds) const {
  if (!state_) return true;
  std::unique_lock lock(state_->Lock);
  return state_->Ended.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                [this] { return state_->Finished; });
}

TSaverBasics::TSaverBasics(EnginePlatform& platform, DrawingSurface* canvas, const Rect& area)
    : Canvas(canvas),
      AreaHeight(area.Bottom - area.Top),
      FrameDelay(1),
      platform_(platform),
      state_(std::make_shared<EngineState>()) {}

TSaverBasics::~TSaverBasics() = default;

EngineRef TSaverBasics::Start() {
  EngineRef ref(state_);
  std::thread([this] { Execute(); }).detach();
  return ref;
}

void TSaverBasics::Execute() {
  std::shared_ptr<EngineState> state = state_;
  platform_.SetCurrentThreadPriority(priority_);
  bool failed = false;
  try {
    if (Canvas != nullptr) {
      using Clock = FrameStats::Clock;
      FrameStats* const stats = stats_.get();
      // Set on the main thread; the blocking call hands them back to this one.
      Clock::duration took{};
      bool drawn = false;
      // Runs on the main thread, which is also the only writer of FramesStopped.
      const std::function<void()> frame = [this, &state, stats, &took, &drawn] {
        if (state->FramesStopped) return;
        if (stats == nullptr) {
          DoFrame();
          return;
        }
        const Clock::time_point start = Clock::now();
        DoFrame();
        took = Clock::now() - start;
        drawn = true;
      };
      while (!state->Terminated) {
        {
          std::unique_lock lock(state->Lock);
          const bool measureRest = state->Paused && stats != nullptr;
          const Clock::time_point restFrom = measureRest ? Clock::now() : Clock::time_point{};
          state->Wake.wait(lock, [&] { return !state->Paused || state->Terminated; });
          if (measureRest) stats->AddPause(Clock::now() - restFrom);
        }
        if (state->Terminated) break;
        // A main thread that no longer pumps serves no more frames; nothing is left to pace.
        if (stats == nullptr) {
          if (!platform_.RunOnMainThread(frame)) break;
        } else {
          drawn = false;
          const Clock::time_point requested = Clock::now();
          if (!platform_.RunOnMainThread(frame)) break;
          if (drawn) stats->AddFrame(requested, took, Clock::now());
        }
        if (FrameDelay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(FrameDelay));
      }
    }
  } catch (const std::exception& failure) {
    failed = true;
    platform_.Fatal(failure.what());
  } catch (...) {
    failed = true;
    platform_.Fatal("Unknown failure in a frame step");
  }
  // Only a test double's Fatal returns; the real one has ended the process.
  if (!failed) AfterRun();
  delete this;
  {
    std::lock_guard lock(state->Lock);
    state->Finished = true;
  }
  state->Ended.notify_all();
}

}  // namespace drellow
