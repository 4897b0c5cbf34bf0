#pragma once

#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/memory_registry.h"
#include "engine/saver_basics.h"
#include "engine/tiled_rain.h"
#include "engine/trace_lines.h"
#include "fractional-scale-v1-client-protocol.h"
#include "platform/damage_list.h"
#include "platform/pixel_surface.h"
#include "platform/wayland/freetype_text.h"
#include "platform/wayland/layer_shell.h"
#include "platform/wayland/shm_buffer.h"
#include "platform/wayland/wayland_engine_platform.h"
#include "viewporter-client-protocol.h"
#include "wayland/saver_input.h"
#include "wayland/wayland_options.h"
#include "xdg-shell-client-protocol.h"

namespace drellow {

class WaylandClient;

// One surface and its rain: a layer surface on one output, or the full-screen window. Its engines
// keep their own pace; the compositor's frame callbacks only say when a frame may be shown, and
// while none comes (the surface is covered, the output off) no frames are made. A new size or
// scale gives it a new grid.
class SurfaceRain {
 public:
  // `output` is null for the window, which the compositor places.
  SurfaceRain(WaylandClient& client, std::string name, wl_output* output, int outputScale);
  ~SurfaceRain();
  SurfaceRain(const SurfaceRain&) = delete;
  SurfaceRain& operator=(const SurfaceRain&) = delete;

  const std::string& Name() const { return name_; }
  wl_surface* Surface() const { return surface_; }
  // The integer scale of the output it is on (layer surfaces) or of those it has entered.
  void SetOutputScale(int scale);
  // Rebuilt at once after a burst of events, if they changed its size or scale.
  void Update();
  // The frames made on the grid it has now, and that grid's trace hash.
  long long Frames() const { return frames_; }
  unsigned long long Hash() const { return hash_.Value(); }
  int BufferWidth() const { return bufferWidth_; }
  int BufferHeight() const { return bufferHeight_; }
  bool Closed() const { return closed_; }
  // Its engines run on a grid of the size and scale it was last given, or it is closed.
  bool Raining() const { return closed_ || (rain_ && configured_); }

 private:
  void Start();
  void Stop();
  void Frame();
  void Present();
  int Scale120() const;

  static void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                             std::uint32_t width, std::uint32_t height);
  static void LayerClosed(void* data, zwlr_layer_surface_v1* layer);
  static void XdgConfigure(void* data, xdg_surface* surface, std::uint32_t serial);
  static void ToplevelConfigure(void* data, xdg_toplevel* toplevel, std::int32_t width,
                                std::int32_t height, wl_array* states);
  static void ToplevelClose(void* data, xdg_toplevel* toplevel);
  static void PreferredScale(void* data, wp_fractional_scale_v1* scale, std::uint32_t scale120);
  static void FrameDone(void* data, wl_callback* callback, std::uint32_t time);
  static void Enter(void* data, wl_surface* surface, wl_output* output);
  static void Leave(void* data, wl_surface* surface, wl_output* output);

  WaylandClient& client_;
  std::string name_;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  wp_fractional_scale_v1* fractional_ = nullptr;
  wl_callback* frameCallback_ = nullptr;
  std::chrono::steady_clock::time_point committedAt_{};

  // What the compositor asked for, and what the grid was made for.
  bool configured_ = false;
  bool closed_ = false;
  int logicalWidth_ = 0, logicalHeight_ = 0;
  int outputScale_ = 1;
  int preferred120_ = 0;
  std::vector<wl_output*> entered_;
  int bufferWidth_ = 0, bufferHeight_ = 0, builtScale120_ = 0;

  std::unique_ptr<PixelSurface> screen_;
  DamageList changes_;
  DamageList pending_;
  std::vector<std::unique_ptr<ShmBuffer>> buffers_;
  std::unique_ptr<TiledRain> rain_;
  EngineRef pacer_;
  // The generator's state of this surface's rain between its frames: each surface rains as
  // drellow-sim rains alone at its size and seed.
  std::uint32_t randSeed_ = 0;
  long long frames_ = 0;
  TraceHash hash_;
  TraceLines trace_;
};

// The connection to the compositor, its globals, outputs and seats, and the poll loop over the
// display, the signals and the frames the pacing threads ask for.
class WaylandClient {
 public:
  WaylandClient(wl_display* display, const WaylandOptions& options, MemoryRegistry& store,
                int signals);
  ~WaylandClient();
  WaylandClient(const WaylandClient&) = delete;
  WaylandClient& operator=(const WaylandClient&) = delete;

  // Runs until asked to end; false with `error` set when the compositor lacks what the mode needs.
  bool Run(std::string& error);
  // Each surface's name, the size in pixels of its present grid and that grid's trace hash, for
  // -trace-hash.
  std::vector<std::string> HashLines() const;

  // For the surfaces.
  const WaylandOptions& Options() const { return options_; }
  MemoryRegistry& Store() { return store_; }
  WaylandEnginePlatform& Platform() { return platform_; }
  TextRasterizer& Text() { return text_; }
  wl_compositor* Compositor() const { return compositor_; }
  wl_shm* Shm() const { return shm_; }
  zwlr_layer_shell_v1* LayerShell() const { return layerShell_; }
  xdg_wm_base* WmBase() const { return wmBase_; }
  wp_viewporter* Viewporter() const { return viewporter_; }
  wp_fractional_scale_manager_v1* FractionalScale() const { return fractionalScale_; }
  int ScaleOf(wl_output* output) const;
  void Retire(const EngineRef& pacer);
  // Once per run: the katakana asked for are left out, since no installed face has them.
  void TellOfKatakana(TSaverThread& engine);
  void End() { ending_ = true; }
  // After a surface's frame: with -frames, the end once every surface has made as many.
  void FrameMade();

 private:
  struct Output {
    std::uint32_t global = 0;
    wl_output* handle = nullptr;
    std::string name;
    int scale = 1;
    bool done = false;
    std::unique_ptr<SurfaceRain> rain;
  };
  struct Seat {
    WaylandClient* client = nullptr;
    std::uint32_t global = 0;
    wl_seat* handle = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    bool placed = false;
    wl_fixed_t x = 0, y = 0;
  };

  void Follow();
  bool Wanted(const Output& output) const;
  // Every output there is described, and each one wanted has its rain.
  bool Settled() const;
  // Input on a seat: ends the saver and the window as each of them ends.
  void Key();
  void Button(bool pressed);
  void Scroll();
  void Motion(Seat& seat, wl_fixed_t x, wl_fixed_t y);
  static long long Now();

  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void GlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
  static const wl_output_listener OutputListener;
  static const wl_seat_listener SeatListener;
  static const wl_pointer_listener PointerListener;
  static const wl_keyboard_listener KeyboardListener;

  wl_display* display_;
  const WaylandOptions& options_;
  MemoryRegistry& store_;
  int signals_;
  FreeTypeText text_;
  WaylandEnginePlatform platform_;
  SaverInput input_;

  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  xdg_wm_base* wmBase_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  wp_fractional_scale_manager_v1* fractionalScale_ = nullptr;
  bool globalsKnown_ = false;
  std::map<std::uint32_t, std::unique_ptr<Output>> outputs_;
  std::vector<std::unique_ptr<Seat>> seats_;
  std::unique_ptr<SurfaceRain> window_;
  // Every pacing thread started, so none is left running when the program ends.
  std::vector<EngineRef> pacers_;
  bool ending_ = false;
  bool toldNoKatakana_ = false;
};

}  // namespace drellow
