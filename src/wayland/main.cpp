// drellow-wayland: the rain of the Windows saver on Wayland desktops. --wallpaper puts it on the
// background layer of every output until SIGTERM, --saver over everything until input (an idle
// daemon starts it), --window in a full-screen window. SIGTERM, SIGINT or SIGHUP end it at once:
// it cleans up, then dies by that signal, as the hack does.
#include <sys/stat.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "config/memory_registry.h"
#include "platform/posix/end_signals.h"
#include "wayland/wayland_client.h"
#include "wayland/wayland_options.h"

namespace {

using namespace drellow;

constexpr const char* Program = "drellow-wayland";

}  // namespace

int main(int argc, char** argv) {
  // First of all: a SIGTERM that comes while it starts ends it as cleanly as a later one.
  const int signals = WatchEndSignals();
  if (signals < 0) {
    std::fprintf(stderr, "%s: no pipe for signals\n", Program);
    return 1;
  }
  WaylandFlagResult flags = ParseWaylandFlags(std::vector<std::string>(argv + 1, argv + argc));
  if (flags.Help) {
    std::fputs(WaylandUsage(Program).c_str(), stdout);
    return 0;
  }
  if (flags.Version) {
    std::printf("%s %s\n", Program, DRELLOW_VERSION_TEXT);
    return 0;
  }
  if (!flags.Error.empty()) {
    std::fprintf(stderr, "%s: %s\n\n%s", Program, flags.Error.c_str(),
                 WaylandUsage(Program).c_str());
    return 1;
  }
  WaylandOptions& options = flags.Options;
  for (const std::string& warning : FlagWarnings(options)) {
    std::fprintf(stderr, "%s: %s\n", Program, warning.c_str());
  }
  if (options.SettingsFile.empty()) {
    // Read before any thread starts.
    const std::string file =
        DefaultSettingsFile(std::getenv("XDG_CONFIG_HOME"),  // NOLINT(concurrency-mt-unsafe)
                            std::getenv("HOME"));            // NOLINT(concurrency-mt-unsafe)
    struct stat info {};
    // Taken when it is there; anything there that is no readable settings file is refused below.
    if (!file.empty() && stat(file.c_str(), &info) == 0) options.SettingsFile = file;
  }

  MemoryRegistry store;
  std::string error;
  if (!BuildSettingsStore(options, store, error)) {
    std::fprintf(stderr, "%s: %s\n", Program, error.c_str());
    return 1;
  }

  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: cannot connect to a Wayland compositor: %s\n", Program,
                 std::error_code(errno, std::generic_category()).message().c_str());
    return 1;
  }
  std::vector<std::string> hashes;
  bool ran = false;
  {
    WaylandClient client(display, options, store, signals);
    ran = client.Run(error);
    hashes = client.HashLines();
  }
  wl_display_disconnect(display);
  if (!ran) {
    std::fprintf(stderr, "%s: %s\n", Program, error.c_str());
    return 1;
  }
  if (options.TraceHash) {
    for (const std::string& line : hashes) std::printf("%s\n", line.c_str());
  }
  // Asked to end by a signal: end by it now that everything is cleaned up.
  std::fflush(stdout);
  EndBySignalIfAsked(signals);
  return 0;
}
