// A process whose engine fails inside a frame step: the failure must end it with exit code 1.
// With the argument "saver" the engine runs under the full-screen saver form, as /s runs it.
#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "engine/saver_basics.h"
#include "platform/win32/engine_platform_win32.h"
#include "platform/win32/gdi_canvas.h"
#include "windows/saver_session.h"
#include "windows/startup/run_process.h"

namespace {

// Fails on its tenth frame, once the form it draws on has been up for a while.
class FailingEngine : public drellow::TSaverBasics {
 public:
  FailingEngine(drellow::DrawingSurface* canvas, const drellow::Rect& area)
      : TSaverBasics(drellow::Win32EnginePlatform::Instance(), canvas, area) {
    FrameDelay = 20;
  }
  void DoFrame() override {
    if (++frames_ >= 10) throw std::runtime_error("frame step failed on purpose");
  }

 private:
  int frames_ = 0;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  using namespace drellow;
  auto& platform = Win32EnginePlatform::Instance();
  if (std::strstr(commandLine, "saver") != nullptr) {
    StartDecision decision;
    decision.RunMode = ModeSaver;
    Activities activities;
    activities.FullScreen = [] {
      RunFullScreen([](DrawingSurface* canvas, const Rect& area, const EngineDisplay&) {
        return TSaverBasics::Launch<FailingEngine>(canvas, area);
      });
    };
    return RunProcess(decision, activities);
  }
  (void)platform;
  GdiBitmap surface(8, 8);
  TSaverBasics::Launch<FailingEngine>(&surface, Rect{0, 0, 8, 8});
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
