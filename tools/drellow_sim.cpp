// Headless runner of the real engine: prints a trace of what it does, one event per line.
//   drellow-sim [--reg FILE] [--screen WxH] [--dpi N] [--preview] [--seed N] [--frames N]
//               [--tiled] [--settings] [--hash] [--time HH:MM] [--twelve-hour]
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "config/memory_registry.h"
#include "engine/saver_thread.h"
#include "engine/tiled_rain.h"
#include "engine/trace_lines.h"
#include "platform/manual_platform.h"
#include "platform/null_surface.h"

namespace {

using namespace drellow;

int Usage(const char* message) {
  std::fprintf(
      stderr,
      "drellow-sim: %s\nusage: drellow-sim [--reg FILE] [--screen WxH] [--dpi N] [--preview] "
      "[--seed N] [--frames N] [--tiled] [--settings] [--hash] [--time HH:MM] [--twelve-hour]\n",
      message);
  return 2;
}

bool ParseNumber(const std::string& text, long long low, long long high, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  std::string regFile;
  long long width = 1024, height = 768, dpi = 96, seed = 0, frames = 100;
  bool preview = false, tiled = false, settingsOnly = false, hashOnly = false;
  // What the clock shows when Clock is on: a fixed time, so its trace is the same on every run.
  WallTime time{12, 34, false};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--reg") {
      const char* v = value();
      if (!v) return Usage("--reg needs a file");
      regFile = v;
    } else if (arg == "--screen") {
      const char* v = value();
      const std::string size = v ? v : "";
      const auto x = size.find('x');
      if (x == std::string::npos || !ParseNumber(size.substr(0, x), 1, 100000, width) ||
          !ParseNumber(size.substr(x + 1), 1, 100000, height)) {
        return Usage("--screen needs WxH");
      }
    } else if (arg == "--dpi") {
      const char* v = value();
      // Any density: the engine itself takes one outside the usable range as 96.
      if (!v || !ParseNumber(v, 1, 2147483647, dpi)) return Usage("--dpi needs 1..2147483647");
    } else if (arg == "--preview") {
      preview = true;
    } else if (arg == "--tiled") {
      // Engines laid out as the saver lays them out on a large monitor, framed in turn.
      tiled = true;
    } else if (arg == "--settings") {
      // Only what the engine took from the store, then nothing else.
      settingsOnly = true;
    } else if (arg == "--hash") {
      // Only the FNV-1a hash of the trace, as the web page reports it.
      hashOnly = true;
    } else if (arg == "--time") {
      const char* v = value();
      const std::string text = v ? v : "";
      const auto colon = text.find(':');
      long long hour = 0, minute = 0;
      if (colon == std::string::npos || !ParseNumber(text.substr(0, colon), 0, 23, hour) ||
          !ParseNumber(text.substr(colon + 1), 0, 59, minute)) {
        return Usage("--time needs HH:MM, 00:00..23:59");
      }
      time.Hour = static_cast<int>(hour);
      time.Minute = static_cast<int>(minute);
    } else if (arg == "--twelve-hour") {
      // The hours as a user whose system writes them 1..12 reads them.
      time.TwelveHour = true;
    } else if (arg == "--seed") {
      const char* v = value();
      if (!v || !ParseNumber(v, 0, 0xFFFFFFFFLL, seed)) return Usage("--seed needs 0..4294967295");
    } else if (arg == "--frames") {
      const char* v = value();
      if (!v || !ParseNumber(v, 0, 100000000, frames)) return Usage("--frames needs a count");
    } else {
      return Usage(("unknown argument " + arg).c_str());
    }
  }

  MemoryRegistry registry;
  if (!regFile.empty() && !registry.LoadRegFile(regFile)) {
    return Usage((regFile + ": " + registry.LoadError()).c_str());
  }
  MemoryRegistryKey store(registry);

  ManualPlatform platform;
  platform.SeedTime = static_cast<std::uint32_t>(seed);
  platform.Time = time;
  NullBitmap surface(static_cast<int>(width), static_cast<int>(height));
  TraceHash hash;
  TraceLines trace([&](std::string_view line) {
    if (settingsOnly) return;
    if (hashOnly) {
      hash.Add(line);
    } else {
      std::fwrite(line.data(), 1, line.size(), stdout);
    }
  });
  TraceLines settings(
      [](std::string_view line) { std::fwrite(line.data(), 1, line.size(), stdout); });
  const EngineDisplay display{static_cast<int>(width), static_cast<int>(height),
                              static_cast<int>(dpi), preview};
  auto run = [&](auto& engine) {
    for (long long frame = 1; frame <= frames; ++frame) {
      trace.Frame(frame);
      engine.DoFrame();
    }
  };
  if (tiled) {
    TiledRain rain(
        platform, surface, display, store, &trace,
        [&](const Rect& tile, bool several) {
          if (several) trace.Tile(tile);
        },
        [&](TSaverThread& engine) { trace.Setup(engine); });
    if (settingsOnly) {
      settings.Settings(rain.First());
      return 0;
    }
    run(rain);
  } else {
    const Rect area{0, 0, static_cast<int>(width), static_cast<int>(height)};
    // Driven here frame by frame; the pacing thread is not started.
    TSaverThread engine(platform, &surface, area, display, store, &trace);
    if (settingsOnly) {
      settings.Settings(engine);
      return 0;
    }
    trace.Setup(engine);
    run(engine);
  }
  if (hashOnly) std::printf("%016llx\n", hash.Value());
  return 0;
}
