// drellow, the xscreensaver hack: the rain of the Windows saver in an X window. The daemon starts
// it with -root and $XSCREENSAVER_WINDOW, its settings dialog with -window-id; -window opens a
// window of its own. SIGTERM, SIGINT or SIGHUP end it at once: it cleans up, then dies by that
// signal, as xscreensaver's own hacks do, so the daemon's log calls the end normal.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/memory_registry.h"
#include "platform/posix/end_signals.h"
#include "xscreensaver/hack_options.h"
#include "xscreensaver/hack_window.h"

namespace {

using namespace drellow;

// Decimal or 0x hexadecimal, as xscreensaver writes a window's id.
Window WindowFromText(const char* text) {
  char* end = nullptr;
  const unsigned long id = std::strtoul(text, &end, 0);
  return end != text && *end == '\0' ? id : 0;
}

Window MakeOwnWindow(Display* display, const HackOptions& options) {
  const int screen = DefaultScreen(display);
  unsigned width = 1280, height = 720;
  int x = 0, y = 0;
  unsigned w = 0, h = 0;
  const int given =
      options.Geometry.empty() ? 0 : XParseGeometry(options.Geometry.c_str(), &x, &y, &w, &h);
  if ((given & WidthValue) != 0 && w > 0) width = w;
  if ((given & HeightValue) != 0 && h > 0) height = h;
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  const Window window =
      XCreateWindow(display, RootWindow(display, screen), x, y, width, height, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWBackPixel, &attributes);
  XStoreName(display, window, "drellow");
  XClassHint hint{const_cast<char*>("drellow"), const_cast<char*>("Drellow")};
  XSetClassHint(display, window, &hint);
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &deleteWindow, 1);
  // Before it is shown, so the rain learns when it is.
  XSelectInput(display, window, StructureNotifyMask | KeyPressMask);
  XMapRaised(display, window);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  const char* program = "drellow";
  // First of all: a SIGTERM that comes while the hack starts ends it as cleanly as a later one.
  const int signals = WatchEndSignals();
  if (signals < 0) {
    std::fprintf(stderr, "%s: no pipe for signals\n", program);
    return 1;
  }
  const FlagResult flags = ParseHackFlags(std::vector<std::string>(argv + 1, argv + argc));
  if (flags.Help) {
    std::fputs(HackUsage(program).c_str(), stdout);
    return 0;
  }
  if (flags.Version) {
    std::printf("%s %s\n", program, DRELLOW_VERSION_TEXT);
    return 0;
  }
  if (!flags.Error.empty()) {
    std::fprintf(stderr, "%s: %s\n\n%s", program, flags.Error.c_str(), HackUsage(program).c_str());
    return 1;
  }
  const HackOptions& options = flags.Options;
  for (const std::string& warning : FlagWarnings(options)) {
    std::fprintf(stderr, "%s: %s\n", program, warning.c_str());
  }

  MemoryRegistry store;
  std::string error;
  if (!BuildSettingsStore(options, store, error)) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return 1;
  }

  Display* display = XOpenDisplay(options.Display.empty() ? nullptr : options.Display.c_str());
  if (display == nullptr) {
    std::fprintf(stderr, "%s: cannot open display \"%s\"\n", program,
                 XDisplayName(options.Display.empty() ? nullptr : options.Display.c_str()));
    return 1;
  }
  if (options.Synchronous) XSynchronize(display, True);

  Window window = 0;
  const bool ownWindow = options.Target == HackTarget::OwnWindow;
  if (options.Target == HackTarget::WindowId) {
    window = options.WindowId;
  } else if (options.Target == HackTarget::Root) {
    // Read before any thread starts.
    const char* given = std::getenv("XSCREENSAVER_WINDOW");  // NOLINT(concurrency-mt-unsafe)
    window =
        given != nullptr && *given != '\0' ? WindowFromText(given) : DefaultRootWindow(display);
    if (window == 0) {
      std::fprintf(stderr, "%s: $XSCREENSAVER_WINDOW is no window id: \"%s\"\n", program, given);
      return 1;
    }
  } else {
    window = MakeOwnWindow(display, options);
  }
  // A window that does not exist (any more) is refused now, before anything is drawn.
  XWindowAttributes attributes{};
  const auto quiet = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const Status exists = XGetWindowAttributes(display, window, &attributes);
  XSetErrorHandler(quiet);
  if (exists == 0) {
    std::fprintf(stderr, "%s: no window 0x%lx\n", program, window);
    return 1;
  }

  unsigned long long hash = 0;
  {
    HackWindow rain(display, window, ownWindow, options, store, signals);
    rain.Run();
    hash = rain.TraceHashValue();
  }
  if (ownWindow) XDestroyWindow(display, window);
  XCloseDisplay(display);
  if (options.TraceHash) std::printf("%016llx\n", hash);
  // Asked to end by a signal: end by it, as xscreensaver's own hacks do, now that everything is
  // cleaned up.
  std::fflush(stdout);
  EndBySignalIfAsked(signals);
  return 0;
}
