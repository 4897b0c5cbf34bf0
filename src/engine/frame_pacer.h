#pragma once

#include <functional>
#include <utility>

#include "engine/saver_basics.h"

namespace drellow {

// One pacing thread for a whole set of engines (the bands of a screen): it asks the main thread
// for `frame`, which runs their frames in tile order as drellow-sim --tiled runs them, so a seed
// gives the same rain on every run. The engines themselves start no thread.
class FramePacer : public TSaverBasics {
 public:
  FramePacer(EnginePlatform& platform, DrawingSurface* canvas, const Rect& area,
             std::function<void()> frame, int frameDelay, ThreadPriority priority)
      : TSaverBasics(platform, canvas, area), frame_(std::move(frame)) {
    FrameDelay = frameDelay;
    SetPriority(priority);
  }
  void DoFrame() override { frame_(); }

 private:
  std::function<void()> frame_;
};

}  // namespace drellow
