#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "engine/engine_display.h"
#include "engine/saver_basics.h"
#include "platform/drawing_surface.h"
#include "platform/win32/gdi_canvas.h"
#include "platform/win32/monitors.h"
#include "platform/win32/window.h"

namespace drellow {

class SaverSession;

// The window of ModeSaver over one monitor: a borderless topmost popup without an owner. It lends
// its canvas to one rain engine laid out for that monitor and hands every input to its session,
// which decides for all monitors: the primary monitor's form is one of these like any other.
class TfrmFullScreen : public Window {
 public:
  // The session's timer, which ticks on the primary monitor's form.
  static constexpr UINT_PTR Timer1Id = 1;
  static constexpr UINT Timer1Interval = 2000;

  // Starts an engine on a form's canvas, laid out for the form's monitor; the real one is
  // StartRainEngine. Tests pass their own.
  using EngineStarter = std::function<EngineRef(DrawingSurface* canvas, const Rect& area,
                                                const EngineDisplay& display)>;
  // The rain engine (TSaverThread) over the settings store in the registry.
  static EngineRef StartRainEngine(DrawingSurface* canvas, const Rect& area,
                                   const EngineDisplay& display);
  // The same engine, timing its frames into `frames` when that is not null.
  static EngineStarter MeasuredRainEngine(std::shared_ptr<FrameStats> frames);

  // Hands out the window's device context; the real one is GetDC. Tests pass one that fails.
  using DcGetter = HDC(WINAPI*)(HWND);

  // Creates the window (hidden) and runs FormCreate over `monitor`. When its window or device
  // context cannot be had, the form is Failed and starts nothing.
  TfrmFullScreen(SaverSession& session, const Monitor& monitor, const EngineStarter& startEngine,
                 DcGetter getDc);
  ~TfrmFullScreen() override;

  bool Failed() const { return dc_ == nullptr; }
  // The monitor this form covers, in virtual-screen coordinates, and the display its engine has.
  const RECT& Bounds() const { return bounds_; }
  const EngineDisplay& Display() const { return display_; }

  // Event handlers.
  void FormCreate(const Monitor& monitor);
  void FormShow();
  void FormPaint() {}
  void FormMouseDown();
  void FormMouseMove();
  void FormMouseUp();
  void Timer1Timer();

  // Tells the engine to stop and forgets it.
  void StopEngine();

  // The running engine; empty before the first show and once it has been told to stop.
  EngineRef Engine;

 private:
  static void RegisterFormClass();
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;

  SaverSession& session_;
  const EngineStarter& startEngine_;
  DcGetter getDc_;
  RECT bounds_{};
  EngineDisplay display_;
  // The class has CS_OWNDC: this DC is the window's own for its whole life and is never released.
  HDC dc_ = nullptr;
  std::unique_ptr<GdiCanvas> canvas_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace drellow
