#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/engine_display.h"
#include "engine/saver_basics.h"
#include "platform/drawing_surface.h"
#include "platform/win32/gdi_canvas.h"
#include "platform/win32/window.h"
#include "windows/display_watch.h"

namespace drellow {


// The window of ModeSaver: a borderless topmost popup over the primary screen, without an owner,
// with the cursor hidden. It lends its canvas to one rain engine and ends the saver on a key, a
// button or lasting mouse movement, asking for the screen-saver password first when the desktop
// settings require one.
//
// Every other monitor gets a form of its own over its rectangle, with its own engine laid out for
// that monitor; the primary monitor's form makes them and leads them. Input on any of them goes to
// the leader, so the saver closes once for all: one password question, every engine stopped, the
// screen-saver flag cleared and the cursor shown once. A change of the monitors while the saver
// runs is taken as a close request, as a key press would be.
class TfrmFullScreen : public Window {
 public:
  static constexpr int FullGrace = 6;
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

  // The primary monitor's form: creates the window (hidden) and runs FormCreate, then makes a
  // form for each other monitor. When its window or device context cannot be had, the form is
  // Failed: it hides no cursor, starts no timer and no engine, and makes no other form.
  explicit TfrmFullScreen(EngineStarter startEngine = StartRainEngine, DcGetter getDc = GetDC);
  ~TfrmFullScreen() override;

  // Makes the window visible and active, then FormShow; the other monitors' forms are shown too.
  void Show();
  // The framework's close: FormClose, then the end of the message loop.
  void Close();
  bool Closed() const { return leader_.closed_; }
  bool Failed() const { return dc_ == nullptr; }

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

  // The other monitors' forms, led by this one; empty on one monitor and on theirs.
  const std::vector<std::unique_ptr<TfrmFullScreen>>& Others() const { return others_; }
  // The monitor this form covers, in virtual-screen coordinates, and the display its engine has.
  const RECT& Bounds() const { return bounds_; }
  const EngineDisplay& Display() const { return display_; }

  // The running engine; empty before the first show and once it has been told to stop.
  EngineRef Engine;
  // Mouse moves or releases still tolerated before a close request; the leader's counts for all.
  std::int32_t GraceCount = FullGrace;

 private:
  // Another monitor's form, led by `leader`.
  TfrmFullScreen(TfrmFullScreen& leader, const RECT& bounds, int pixelsPerInch);

  static void RegisterFormClass();
  void CreateWindowOver(const RECT& bounds);
  void MakeCanvas();
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The close request with the password question owned by `owner`, the form with the input.
  void RequestCloseFrom(HWND owner);
  void StopEngine();
  // True when the monitors are no longer the ones the forms cover.
  bool MonitorsChanged() const;

  TfrmFullScreen& leader_;
  std::vector<std::unique_ptr<TfrmFullScreen>> others_;
  RECT bounds_{};
  EngineDisplay display_;
  EngineStarter startEngine_;
  DcGetter getDc_;
  std::optional<Timer> timer1_;
  // While nobody can see the saver (display off, session away) its engine rests.
  std::optional<DisplayWatch> watch_;
  // The class has CS_OWNDC: this DC is the window's own for its whole life and is never released.
  HDC dc_ = nullptr;
  std::unique_ptr<GdiCanvas> canvas_;
  int width_ = 0;
  int height_ = 0;
  bool closed_ = false;
  // The password question is open: input on another monitor's form asks no second one.
  bool asking_ = false;
};

// ModeSaver: the full-screen saver form and its message loop; returns when the form has closed.
void RunFullScreen(const TfrmFullScreen::EngineStarter& startEngine);
// The same with the rain engine, timing its frames when DRELLOW_STATS names a file.
void RunFullScreen();

}  // namespace drellow
