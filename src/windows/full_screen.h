#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

#include "engine/saver_basics.h"
#include "platform/drawing_surface.h"
#include "platform/win32/gdi_canvas.h"
#include "platform/win32/window.h"

namespace drellow {

// ModeSaver: the full-screen saver form and its message loop; returns when the form has closed.
void RunFullScreen();

// The window of ModeSaver: a borderless topmost popup over the primary screen, without an owner,
// with the cursor hidden. It lends its canvas to one rain engine and ends the saver on a key, a
// button or lasting mouse movement, asking for the screen-saver password first when the desktop
// settings require one.
class TfrmFullScreen : public Window {
 public:
  static constexpr int FullGrace = 6;
  static constexpr UINT_PTR Timer1Id = 1;
  static constexpr UINT Timer1Interval = 2000;

  // Starts an engine on the form's canvas; the real one is StartRainEngine. Tests pass their own.
  using EngineStarter = std::function<EngineRef(DrawingSurface* canvas, const Rect& area)>;
  // The rain engine (TSaverThread) over the settings store in the registry.
  static EngineRef StartRainEngine(DrawingSurface* canvas, const Rect& area);
  // The same engine, timing its frames into `frames` when that is not null.
  static EngineStarter MeasuredRainEngine(std::shared_ptr<FrameStats> frames);

  // Creates the window (hidden) and runs FormCreate.
  explicit TfrmFullScreen(EngineStarter startEngine = StartRainEngine);
  ~TfrmFullScreen() override;

  // Makes the window visible and active, then FormShow.
  void Show();
  // The framework's close: FormClose, then the end of the message loop.
  void Close();
  bool Closed() const { return closed_; }

  // Event handlers.
  void FormCreate();
  void FormShow();
  void FormPaint() {}
  void FormClose();
  void FormMouseDown() { RequestClose(); }
  void FormMouseMove() { MouseActivity(); }
  void FormMouseUp() { MouseActivity(); }
  void Timer1Timer() { GraceCount = FullGrace; }

  void RequestClose();
  void CloseSaver();
  void MouseActivity();

  // The running engine; empty before the first show and once it has been told to stop.
  EngineRef Engine;
  // Mouse moves or releases still tolerated before a close request.
  std::int32_t GraceCount = FullGrace;

 private:
  static void RegisterFormClass();
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
  void StopEngine();

  EngineStarter startEngine_;
  std::optional<Timer> timer1_;
  // The class has CS_OWNDC: this DC is the window's own for its whole life and is never released.
  HDC dc_ = nullptr;
  std::unique_ptr<GdiCanvas> canvas_;
  int width_ = 0;
  int height_ = 0;
  bool closed_ = false;
};

}  // namespace drellow
