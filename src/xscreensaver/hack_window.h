#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <vector>

#include "config/memory_registry.h"
#include "engine/saver_basics.h"
#include "engine/tiled_rain.h"
#include "engine/trace_lines.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_engine_platform.h"
#include "platform/x11/x11_surface.h"
#include "xscreensaver/hack_options.h"

namespace drellow {

// The rain in one X window: the engines of its size (bands side by side on a wide one), one pacing
// thread for them, and the X event loop that runs their frames. Built again at once when the
// window's size changes; ended by a signal, by the window's end, or in a window of its own by a
// key or the window manager's close.
class HackWindow {
 public:
  // `window` exists; `ownWindow` when this program made it. `signals` is a descriptor that becomes
  // readable when the program is asked to end.
  HackWindow(Display* display, Window window, bool ownWindow, const HackOptions& options,
             MemoryRegistry& store, int signals);
  ~HackWindow();
  HackWindow(const HackWindow&) = delete;
  HackWindow& operator=(const HackWindow&) = delete;

  // Runs until asked to end; then stops the engines and frees what it made in the server.
  void Run();
  // The hash of the trace, for -trace-hash.
  unsigned long long TraceHashValue() const { return hash_.Value(); }

 private:
  void Start(int width, int height);
  void Stop();
  // On the loop's thread, asked for by the pacing thread.
  void Frame();
  void HandleEvent(const XEvent& event);
  void DrawFps();

  Display* display_;
  Window window_;
  bool ownWindow_;
  const HackOptions& options_;
  MemoryRegistry& store_;
  int signals_;
  Atom deleteWindow_;

  X11Display x11_;
  X11EnginePlatform platform_;
  X11Surface canvas_;
  TraceHash hash_;
  TraceLines trace_;

  int width_ = 0;
  int height_ = 0;
  // The size the window has now, when it differs from the engines' one.
  int wantedWidth_ = 0;
  int wantedHeight_ = 0;
  // The size of the window's screen, against which a preview's size is told.
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  bool toldNoKatakana_ = false;
  std::unique_ptr<TiledRain> rain_;
  EngineRef pacer_;
  // Every pacing thread started, so none is left running when the program ends.
  std::vector<EngineRef> pacers_;
  long long frames_ = 0;
  bool ending_ = false;
  // A window of its own is drawn on once the window manager has let it be shown.
  bool mapped_ = true;

  // -fps: frames and processor time since the last reading.
  std::chrono::steady_clock::time_point fpsSince_{};
  double fpsCpuSince_ = 0;
  long long fpsFrames_ = 0;
  char fpsText_[2][32] = {{}, {}};
};

}  // namespace drellow
