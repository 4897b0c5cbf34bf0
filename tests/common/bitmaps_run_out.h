#pragma once

#include <memory>
#include <vector>

#include "platform/engine_platform.h"

namespace drellow::test {

// An engine platform whose bitmaps run out, as a system's do when it is out of GDI objects or
// memory: it makes the first N through another platform and refuses every later one. Everything
// else it passes on.
class BitmapsRunOut : public EnginePlatform {
 public:
  BitmapsRunOut(EnginePlatform& inner, int bitmaps) : inner_(inner), left_(bitmaps) {}

  std::unique_ptr<Bitmap> MakeBitmap(int width, int height) override {
    Asked.push_back({width, height, left_ > 0});
    if (left_ <= 0) return nullptr;
    --left_;
    return inner_.MakeBitmap(width, height);
  }
  void SetCurrentThreadPriority(ThreadPriority priority) override {
    inner_.SetCurrentThreadPriority(priority);
  }
  std::uint32_t MillisecondsOfDay() override { return inner_.MillisecondsOfDay(); }
  WallTime LocalTime() override { return inner_.LocalTime(); }
  bool RunOnMainThread(const std::function<void()>& call) override {
    return inner_.RunOnMainThread(call);
  }
  void Fatal(const std::string& message) override { inner_.Fatal(message); }

  // The system has room again for this many more.
  void Allow(int bitmaps) { left_ = bitmaps; }

  struct Request {
    int width, height;
    bool made;
  };
  std::vector<Request> Asked;

 private:
  EnginePlatform& inner_;
  int left_;
};

}  // namespace drellow::test
