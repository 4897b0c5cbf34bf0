#include "xscreensaver/hack_window.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

#include "config/katakana.h"
#include "engine/frame_pacer.h"

namespace drellow {

namespace {

// The one window of the process, for the error handler: an error about it means it is gone.
Window watchedWindow = 0;
bool windowGone = false;

int OnXError(Display*, XErrorEvent* error) {
  // Drawing into a window that its owner has just destroyed: the hack's work is over. Any other
  // error costs at most a few cells of one frame; the rain goes on.
  if (error->resourceid == watchedWindow &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    windowGone = true;
  }
  return 0;
}

[[noreturn]] int OnXIoError(Display*) {
  // The server has gone, and with it everything the hack drew on: nothing to report.
  _exit(0);
}

// A window of a preview's size gets the small cells of the Windows preview: at most 400 x 300, or
// at most two thirds of its screen's width and height (xscreensaver's settings pane is 665 x 373,
// MATE's 480 x 300). A saver's window fills a monitor, and a monitor beside or above another still
// has the screen's full height or width.
constexpr int PreviewWidth = 400;
constexpr int PreviewHeight = 300;

bool IsPreviewSize(int width, int height, int screenWidth, int screenHeight) {
  if (width <= PreviewWidth && height <= PreviewHeight) return true;
  return width * 3 <= screenWidth * 2 && height * 3 <= screenHeight * 2;
}

double ProcessSeconds() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

}  // namespace

HackWindow::HackWindow(Display* display, Window window, bool ownWindow, const HackOptions& options,
                       MemoryRegistry& store, int signals)
    : display_(display),
      window_(window),
      ownWindow_(ownWindow),
      options_(options),
      store_(store),
      signals_(signals),
      deleteWindow_(XInternAtom(display, "WM_DELETE_WINDOW", False)),
      x11_(display, window),
      platform_(x11_),
      canvas_(x11_, window, 0, 0),
      trace_([this](std::string_view line) {
        if (options_.TraceHash) hash_.Add(line);
        if (options_.Trace) std::fwrite(line.data(), 1, line.size(), stdout);
      }) {
  mapped_ = !ownWindow_;
  watchedWindow = window_;
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIoError);
  platform_.SeedTime = options_.Seed;
  platform_.FixedTime = options_.Time;
  // Its size and its end; in a window of its own also the keys and the window manager's close.
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, window_, &attributes);
  long events = attributes.your_event_mask | StructureNotifyMask;
  if (ownWindow_) events |= KeyPressMask;
  XSelectInput(display_, window_, events);
  wantedWidth_ = attributes.width;
  wantedHeight_ = attributes.height;
  screenWidth_ = WidthOfScreen(attributes.screen);
  screenHeight_ = HeightOfScreen(attributes.screen);
}

HackWindow::~HackWindow() {
  Stop();
  platform_.Calls().StopServing();
  for (const EngineRef& pacer : pacers_) {
    // A pacing thread sleeps at most one frame's delay before it sees the stop.
    if (!pacer.WaitFinished(2000)) {
      std::fprintf(stderr, "drellow: a pacing thread did not end\n");
      _exit(1);
    }
  }
  watchedWindow = 0;
}

void HackWindow::Start(int width, int height) {
  width_ = width;
  height_ = height;
  canvas_.Resize(width, height);
  canvas_.SetBrushStyle(BrushStyle::Solid);
  canvas_.SetBrushColor(0x000000);
  canvas_.FillRect(Rect{0, 0, width, height});
  MemoryRegistryKey store(store_);
  const EngineDisplay display{width, height, x11_.PixelsPerInch(),
                              IsPreviewSize(width, height, screenWidth_, screenHeight_)};
  const bool tracing = options_.Trace || options_.TraceHash;
  rain_ = std::make_unique<TiledRain>(
      platform_, canvas_, display, store, tracing ? &trace_ : nullptr,
      [&](const Rect& tile, bool several) {
        if (tracing && several) trace_.Tile(tile);
      },
      [&](TSaverThread& engine) {
        if (tracing) trace_.Setup(engine);
      });
  TSaverThread& first = rain_->First();
  if (first.Settings().Katakana && first.KatakanaFont.empty() && !toldNoKatakana_) {
    std::fprintf(stderr, "drellow: %s\n", std::string(NoKatakanaNote).c_str());
    toldNoKatakana_ = true;
  }
  pacer_ = TSaverBasics::Launch<FramePacer>(platform_, &canvas_, Rect{0, 0, width, height},
                                            std::function<void()>([this] { Frame(); }),
                                            first.FrameDelay, first.Priority());
}

void HackWindow::Stop() {
  if (!pacer_) return;
  // On the loop's thread, so no frame is running: none will run on the old engines from now on.
  pacer_.StopFrames();
  pacer_.Terminate();
  // Those of earlier sizes that have ended need no waiting for at the end.
  std::erase_if(pacers_, [](const EngineRef& ended) { return ended.WaitFinished(0); });
  pacers_.push_back(pacer_);
  pacer_ = EngineRef();
  rain_.reset();
}

void HackWindow::Frame() {
  if (ending_ || !rain_) return;
  ++frames_;
  if (options_.Trace || options_.TraceHash) trace_.Frame(frames_);
  rain_->DoFrame();
  if (options_.Fps) DrawFps();
  if (options_.Frames > 0 && frames_ >= options_.Frames) ending_ = true;
}

void HackWindow::DrawFps() {
  const auto now = std::chrono::steady_clock::now();
  ++fpsFrames_;
  if (fpsSince_ == std::chrono::steady_clock::time_point{}) {
    fpsSince_ = now;
    fpsCpuSince_ = ProcessSeconds();
  }
  const double seconds = std::chrono::duration<double>(now - fpsSince_).count();
  if (seconds >= 1.0) {
    const double cpu = ProcessSeconds();
    std::snprintf(fpsText_[0], sizeof fpsText_[0], "FPS:  %.1f",
                  static_cast<double>(fpsFrames_) / seconds);
    std::snprintf(fpsText_[1], sizeof fpsText_[1], "Load: %.1f%%",
                  100.0 * (cpu - fpsCpuSince_) / seconds);
    fpsSince_ = now;
    fpsCpuSince_ = cpu;
    fpsFrames_ = 0;
  }
  if (fpsText_[0][0] == '\0') return;
  // In the bottom left corner, as xscreensaver's hacks show it, over a box of black.
  XftFont* font = x11_.Font("Monospace", 14, true);
  if (font == nullptr) return;
  const int line = font->ascent + font->descent;
  const int top = height_ - 2 * line - 8;
  canvas_.SetBrushStyle(BrushStyle::Solid);
  canvas_.SetBrushColor(0x000000);
  canvas_.FillRect(Rect{0, top - 4, 14 * font->max_advance_width, height_});
  canvas_.SetBrushStyle(BrushStyle::Clear);
  canvas_.SetFontName("Monospace");
  canvas_.SetPixelsPerInch(72);
  canvas_.SetFontSize(14);
  canvas_.SetFontBold(true);
  canvas_.SetFontColor(0xFFFFFF);
  canvas_.DrawText(6, top, fpsText_[0]);
  canvas_.DrawText(6, top + line, fpsText_[1]);
}

void HackWindow::HandleEvent(const XEvent& event) {
  switch (event.type) {
    case ConfigureNotify:
      if (event.xconfigure.window == window_) {
        wantedWidth_ = event.xconfigure.width;
        wantedHeight_ = event.xconfigure.height;
      }
      break;
    case MapNotify:
      if (event.xmap.window == window_) mapped_ = true;
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == window_) windowGone = true;
      break;
    case KeyPress:
      if (ownWindow_) ending_ = true;
      break;
    case ClientMessage:
      if (ownWindow_ && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) {
        ending_ = true;
      }
      break;
    default:
      break;
  }
}

void HackWindow::Run() {
  const int connection = ConnectionNumber(display_);
  while (!ending_ && !windowGone) {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      HandleEvent(event);
    }
    if (ending_ || windowGone) break;
    // Once the events of the moment are read: one rebuild for a burst of size changes.
    if (mapped_ && (wantedWidth_ != width_ || wantedHeight_ != height_ || !pacer_)) {
      Stop();
      if (wantedWidth_ > 0 && wantedHeight_ > 0) Start(wantedWidth_, wantedHeight_);
    }
    XFlush(display_);
    pollfd waits[3] = {{connection, POLLIN, 0},
                       {platform_.Calls().WakeDescriptor(), POLLIN, 0},
                       {signals_, POLLIN, 0}};
    if (poll(waits, 3, -1) < 0) continue;
    if (waits[2].revents != 0) break;
    if (waits[1].revents != 0) platform_.Calls().Serve();
    if ((waits[0].revents & (POLLERR | POLLHUP)) != 0) OnXIoError(display_);
  }
  ending_ = true;
  Stop();
  XSync(display_, False);
}

}  // namespace drellow
