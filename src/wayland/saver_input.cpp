#include "wayland/saver_input.h"

namespace drellow {

bool SaverInput::Activity(long long now) {
  // The refill is a timer of its own on Windows: its ticks fall every period from the start.
  const long long period = now > start_ ? (now - start_) / RefillMilliseconds : 0;
  if (period != period_) {
    period_ = period;
    grace_ = FullGrace;
  }
  if (grace_ > 0) {
    --grace_;
    return false;
  }
  return true;
}

}  // namespace drellow
