#pragma once

#include <memory>
#include <string>

#include "engine/frame_stats.h"

namespace drellow {

// The statistics of one saver or preview run, kept only when DRELLOW_STATS names a file; without
// it nothing is timed and nothing is written.
class RunStats {
 public:
  RunStats();

  // Where the engine times its frames; null when no statistics were asked for.
  const std::shared_ptr<FrameStats>& Frames() const { return frames_; }
  // Once the run's message loop has ended: the frames' figures and the process's CPU time.
  void Write() const;

 private:
  std::string path_;
  std::shared_ptr<FrameStats> frames_;
};

}  // namespace drellow
