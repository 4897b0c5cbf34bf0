// A process whose engine fails inside a frame step: the failure must end it with exit code 1.
#include <windows.h>

#include <stdexcept>

#include "engine/saver_basics.h"
#include "platform/win32/engine_platform_win32.h"
#include "platform/win32/gdi_canvas.h"

namespace {

class FailingEngine : public drellow::TSaverBasics {
 public:
  using TSaverBasics::TSaverBasics;
  void DoFrame() override { throw std::runtime_error("frame step failed on purpose"); }
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  auto& platform = drellow::Win32EnginePlatform::Instance();
  drellow::GdiBitmap surface(8, 8);
  drellow::TSaverBasics::Launch<FailingEngine>(platform, &surface, drellow::Rect{0, 0, 8, 8});
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
