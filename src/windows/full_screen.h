#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/engine_display.h"
#include "engine/saver_basics.h"
#include "platform/drawing_surface.h"
#include "platform/tile_surface.h"
#include "platform/win32/gdi_canvas.h"
#include "platform/win32/monitors.h"
#include "platform/win32/window.h"

namespace drellow {

class SaverSession;

// The running engines of one monitor's form: one for a monitor no wider than the grid, one per
// band for a wider one. Asked and told as one.
class BandEngines {
 public:
  explicit operator bool() const { return !engines_.empty(); }
  void Add(EngineRef engine) { engines_.push_back(std::move(engine)); }
  const std::vector<EngineRef>& All() const { return engines_; }
  // Sets every engine's stop request and forgets them; does not wait.
  void Terminate() {
    for (const EngineRef& engine : engines_) engine.Terminate();
    engines_.clear();
  }
  void SetPaused(bool paused) const {
    for (const EngineRef& engine : engines_) engine.SetPaused(paused);
  }

 private:
  std::vector<EngineRef> engines_;
};

// The window of ModeSaver over one monitor: a borderless topmost popup without an owner. It lends
// its canvas to one rain engine laid out for that monitor (on a monitor wider than the grid, to
// one engine per band, each on its part of the canvas) and hands every input to its session,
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

  // The side in pixels of the cells an engine will lay out on `display`; the real one is
  // StoredCellSide. Tests pass their own.
  using CellSideOf = int (*)(const EngineDisplay& display);
  // From the settings store in the registry, read as the engine reads it.
  static int StoredCellSide(const EngineDisplay& display);

  // Hands out the window's device context; the real one is GetDC. Tests pass one that fails.
  using DcGetter = HDC(WINAPI*)(HWND);

  // Creates the window (hidden) and runs FormCreate over `monitor`. When its window or device
  // context cannot be had, the form is Failed and starts nothing. A form that does not `rain`
  // stays black and runs no engine, but hands on its input like any other.
  TfrmFullScreen(SaverSession& session, const Monitor& monitor, const EngineStarter& startEngine,
                 DcGetter getDc, CellSideOf cellSide = StoredCellSide, bool rain = true);
  ~TfrmFullScreen() override;

  bool Failed() const { return dc_ == nullptr; }
  bool Rains() const { return rain_; }
  // The monitor this form covers, in virtual-screen coordinates, and the display its engine has.
  const RECT& Bounds() const { return bounds_; }
  const EngineDisplay& Display() const { return display_; }

  // Event handlers.
  void FormCreate(const Monitor& monitor);
  void FormShow();
  void FormPaint(HDC dc, const RECT& area);
  void FormMouseDown();
  void FormMouseMove();
  void FormMouseUp();
  void Timer1Timer();

  // Tells the engines to stop and forgets them.
  void StopEngine();

  // The running engines, one per band; empty before the first show and once told to stop.
  BandEngines Engine;
  // The bands of the monitor, side by side, in the form's coordinates: the whole monitor when it is
  // no wider than the grid.
  const std::vector<Rect>& Bands() const { return bands_; }

 private:
  static void RegisterFormClass();
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;

  SaverSession& session_;
  const EngineStarter& startEngine_;
  DcGetter getDc_;
  CellSideOf cellSide_;
  bool rain_ = true;
  RECT bounds_{};
  EngineDisplay display_;
  // The class has CS_OWNDC: this DC is the window's own for its whole life and is never released.
  HDC dc_ = nullptr;
  std::unique_ptr<GdiCanvas> canvas_;
  std::vector<Rect> bands_;
  // Each band's part of the canvas; none when one engine covers the whole monitor.
  std::vector<std::unique_ptr<TileSurface>> bandSurfaces_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace drellow
