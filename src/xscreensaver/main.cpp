// drellow, the xscreensaver hack: the rain of the Windows saver in an X window. The daemon starts
// it with -root and $XSCREENSAVER_WINDOW, its settings dialog with -window-id; -window opens a
// window of its own. SIGTERM, SIGINT or SIGHUP end it at once: it cleans up, then dies by that
// signal, as xscreensaver's own hacks do, so the daemon's log calls the end normal.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "config/memory_registry.h"
#include "platform/posix/end_signals.h"
#include "xscreensaver/hack_options.h"
#include "xscreensaver/hack_window.h"

namespace {

using namespace drellow;

// A window of its own where -geometry puts it, or why X cannot make it: sizes and places are 16
// bits on the wire.
std::optional<XRectangle> OwnWindowPlace(const HackOptions& options, std::string& error) {
  unsigned width = 1280, height = 720;
  int x = 0, y = 0;
  unsigned w = 0, h = 0;
  const int given =
      options.Geometry.empty() ? 0 : XParseGeometry(options.Geometry.c_str(), &x, &y, &w, &h);
  if ((given & WidthValue) != 0 && w > 0) width = w;
  if ((given & HeightValue) != 0 && h > 0) height = h;
  if (width > 65535 || height > 65535 || x < -32768 || x > 32767 || y < -32768 || y > 32767) {
    error = "-geometry " + options.Geometry +
            ": an X window is at most 65535 x 65535 pixels, at -32768 to 32767";
    return std::nullopt;
  }
  return XRectangle{static_cast<short>(x), static_cast<short>(y),
                    static_cast<unsigned short>(width), static_cast<unsigned short>(height)};
}

Window MakeOwnWindow(Display* display, const XRectangle& place) {
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  const Window window = XCreateWindow(display, RootWindow(display, screen), place.x, place.y,
                                      place.width, place.height, 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWBackPixel, &attributes);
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
  // First of all: a SIGTERM that comes while the hack starts ends it as promptly as a later one.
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
  const auto fail = [&](const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", program, why.c_str());
    XCloseDisplay(display);
    return 1;
  };

  Window window = 0;
  const bool ownWindow = options.Target == HackTarget::OwnWindow;
  if (options.Target == HackTarget::WindowId) {
    window = options.WindowId;
  } else if (options.Target == HackTarget::Root) {
    // Read before any thread starts; the same ids as -window-id's.
    const char* given = std::getenv("XSCREENSAVER_WINDOW");  // NOLINT(concurrency-mt-unsafe)
    if (given == nullptr || *given == '\0') {
      window = DefaultRootWindow(display);
    } else if (const auto id = WindowIdFromText(given)) {
      window = *id;
    } else {
      return fail(std::string("$XSCREENSAVER_WINDOW is no window id (") + WindowIdRule + "): \"" +
                  given + "\"");
    }
  } else {
    std::string error;
    const auto place = OwnWindowPlace(options, error);
    if (!place) return fail(error);
    window = MakeOwnWindow(display, *place);
  }
  // A window that does not exist (any more), or that nothing can be drawn in, is refused now.
  XWindowAttributes attributes{};
  const auto quiet = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const Status exists = XGetWindowAttributes(display, window, &attributes);
  XSetErrorHandler(quiet);
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", window);
  if (exists == 0) return fail(std::string("no window ") + id);
  if (attributes.c_class == InputOnly) {
    return fail(std::string("window ") + id + " is InputOnly: nothing can be drawn in it");
  }

  unsigned long long hash = 0;
  {
    HackWindow rain(display, window, ownWindow, options, store, signals);
    LoopWatchesEndSignals();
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
