#pragma once

namespace drellow {

// When input ends the saver, as the Windows saver decides it: a key, a button press or a scroll
// at once; pointer movement and button releases only when they go on. Those wear a grace of six
// down, refilled to six every two seconds whatever it was, so a nudge or a slow drift leaves the
// rain running and the seventh within one period ends it. Times in milliseconds of any clock.
class SaverInput {
 public:
  static constexpr int FullGrace = 6;
  static constexpr long long RefillMilliseconds = 2000;

  explicit SaverInput(long long startMilliseconds) : start_(startMilliseconds) {}

  // A motion of the pointer or a button's release at `now`: true when it ends the saver.
  bool Activity(long long now);

 private:
  long long start_;
  long long period_ = 0;
  int grace_ = FullGrace;
};

}  // namespace drellow
