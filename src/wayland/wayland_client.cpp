/*
 * Runs the rain on Wayland in one loop, Run, which waits on the compositor's connection, the
 * pacers' calls and the ending signals. Once the globals and outputs are known, Follow makes a
 * SurfaceRain for each wanted output, or a single one in window mode. Configure and scale events
 * merely record values; Update then rebuilds the engines when the buffer's size or scale has
 * changed. A pacer's tick reaches Frame, which draws into a PixelSurface, and Present copies the
 * result into a free shared-memory buffer and commits it. Pacers that were stopped are kept until
 * their threads have ended.
 */
#include "wayland/wayland_client.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "config/katakana.h"
#include "engine/frame_pacer.h"
#include "engine/random.h"
#include "platform/output_scale.h"
#include "platform/posix/end_signals.h"

namespace drellow {

namespace {

// The protocol versions this program knows; it binds each at the lower of its own and the
// compositor's (layer shell: KWin 5.27 offers 3, sway 1.7 offers 4).
constexpr std::uint32_t CompositorVersion = 4;  // damage_buffer
constexpr std::uint32_t LayerShellVersion = 4;
constexpr std::uint32_t OutputVersion = 4;  // the output's name
constexpr std::uint32_t SeatVersion = 7;

// While a frame callback is awaited for longer than this, no frames are made: the surface is not
// shown. Frames of any refresh rate come back well within it, so the rain keeps its own pace.
constexpr auto UnshownAfter = std::chrono::milliseconds(250);

// A window asked to pick its own size.
constexpr int WindowWidth = 1280, WindowHeight = 720;

// The linux input codes of mouse buttons start here; anything else is no button.
constexpr std::uint32_t ButtonCodes = 0x110;

// release is a request of version 3 on; before it the object is only forgotten here.
void ForgetOutput(wl_output* output) {
  if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output);
  } else {
    wl_output_destroy(output);
  }
}

// The cast is unchecked, so T must be the type that belongs to the interface passed in. With 3
// offered and 4 known here, the object is bound at 3.
template <class T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t ours) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, ours)));
}

}  // namespace

// ---- SurfaceRain ---------------------------------------------------------------------------

SurfaceRain::SurfaceRain(WaylandClient& client, std::string name, wl_output* output,
                         int outputScale)
    : client_(client),
      name_(std::move(name)),
      outputScale_(std::max(outputScale, 1)),
      trace_([this](std::string_view line) {
        // The two options are independent: with both on, a line goes into the hash and to the
        // output.
        if (client_.Options().TraceHash) hash_.Add(line);
        if (client_.Options().Trace) std::fwrite(line.data(), 1, line.size(), stdout);
      }) {
  surface_ = wl_compositor_create_surface(client_.Compositor());
  // The listener tables are static because libwayland keeps a pointer to them, not a copy; a local
  // one would be gone when the first event arrives.
  static const wl_surface_listener surfaceListener = {.enter = Enter, .leave = Leave};
  wl_surface_add_listener(surface_, &surfaceListener, this);
  // The two work as a pair: the fractional scale tells how many pixels to draw, and the viewport
  // shows that buffer at the surface's logical size. With either missing, whole-number buffer
  // scales are used.
  if (client_.Viewporter() != nullptr && client_.FractionalScale() != nullptr) {
    viewport_ = wp_viewporter_get_viewport(client_.Viewporter(), surface_);
    fractional_ =
        wp_fractional_scale_manager_v1_get_fractional_scale(client_.FractionalScale(), surface_);
    static const wp_fractional_scale_v1_listener fractionalListener = {.preferred_scale =
                                                                           PreferredScale};
    wp_fractional_scale_v1_add_listener(fractional_, &fractionalListener, this);
  }
  const WaylandMode mode = client_.Options().Mode;
  if (mode == WaylandMode::Window) {
    xdgSurface_ = xdg_wm_base_get_xdg_surface(client_.WmBase(), surface_);
    static const xdg_surface_listener xdgListener = {.configure = XdgConfigure};
    xdg_surface_add_listener(xdgSurface_, &xdgListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    static const xdg_toplevel_listener toplevelListener = {
        .configure = ToplevelConfigure,
        .close = ToplevelClose,
        .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
        .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {}};
    xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
    xdg_toplevel_set_title(toplevel_, "Drellow");
    xdg_toplevel_set_app_id(toplevel_, "drellow");
    // With a null output the compositor chooses where the window goes.
    xdg_toplevel_set_fullscreen(toplevel_, output);
  } else {
    const bool saver = mode == WaylandMode::Saver;
    layer_ = zwlr_layer_shell_v1_get_layer_surface(
        client_.LayerShell(), surface_, output,
        saver ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
        saver ? "drellow-saver" : "drellow-wallpaper");
    static const zwlr_layer_surface_v1_listener layerListener = {.configure = LayerConfigure,
                                                                 .closed = LayerClosed};
    zwlr_layer_surface_v1_add_listener(layer_, &layerListener, this);
    zwlr_layer_surface_v1_set_anchor(
        layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // A size of 0 by 0 with all four edges anchored leaves the size to the compositor, which tells
    // it in the configure event.
    zwlr_layer_surface_v1_set_size(layer_, 0, 0);
    // The whole output, whatever panels reserve.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    // The saver takes the keyboard so that a key press can reach it and end it; the wallpaper
    // leaves the keyboard to other windows.
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, saver ? 1 : 0);
    if (!saver) {
      // A wallpaper takes no input: clicks reach the desktop's own handling of its background.
      wl_region* none = wl_compositor_create_region(client_.Compositor());
      wl_surface_set_input_region(surface_, none);
      wl_region_destroy(none);
    }
  }
  // The first commit carries no buffer: it asks for the size.
  wl_surface_commit(surface_);
}

SurfaceRain::~SurfaceRain() {
  // Comes first, while the client is still there to take the pacer. Further down, the toplevel
  // goes before its xdg_surface and both before the wl_surface, an order the protocol demands.
  Stop();
  buffers_.clear();
  if (frameCallback_ != nullptr) wl_callback_destroy(frameCallback_);
  if (fractional_ != nullptr) wp_fractional_scale_v1_destroy(fractional_);
  if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
  if (layer_ != nullptr) zwlr_layer_surface_v1_destroy(layer_);
  if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
  if (xdgSurface_ != nullptr) xdg_surface_destroy(xdgSurface_);
  wl_surface_destroy(surface_);
}

// The scale in 120ths, so a preferred scale of 180 means one and a half. The compositor's
// preference wins once it has come. Until then the output's whole-number scale serves, and a
// window takes the largest among the outputs it has entered, so that it is sharp on the finest of
// them.
int SurfaceRain::Scale120() const {
  if (fractional_ != nullptr && preferred120_ > 0) return preferred120_;
  int scale = outputScale_;
  if (toplevel_ != nullptr) {
    for (wl_output* output : entered_) scale = std::max(scale, client_.ScaleOf(output));
  }
  return std::max(scale, 1) * ScaleUnit;
}

void SurfaceRain::SetOutputScale(int scale) {
  // Just recorded: the next Update sees the difference through Scale120 and rebuilds.
  outputScale_ = std::max(scale, 1);
}

// Brings the buffers and engines in line with the size and scale last told. Follow calls it on
// each turn of the loop, so it returns early when nothing has changed. Before the first configure
// it must do nothing, since attaching a buffer that early is a protocol error.
void SurfaceRain::Update() {
  if (!configured_ || closed_) return;
  const int scale120 = Scale120();
  const int width = BufferSide(logicalWidth_, scale120);
  const int height = BufferSide(logicalHeight_, scale120);
  // The scale is compared too, because the engines' pixels per inch come from it: the same buffer
  // size at another scale still needs new engines.
  if (rain_ && width == bufferWidth_ && height == bufferHeight_ && scale120 == builtScale120_) {
    return;
  }
  // The old engines draw into screen_, which Start replaces, so they have to go first.
  Stop();
  bufferWidth_ = width;
  bufferHeight_ = height;
  builtScale120_ = scale120;
  if (viewport_ != nullptr) {
    // Buffers in output pixels, shown at the surface's size.
    wl_surface_set_buffer_scale(surface_, 1);
    wp_viewport_set_destination(viewport_, logicalWidth_, logicalHeight_);
  } else {
    // Without a viewport there is no fractional scale either, so scale120 is a whole multiple of
    // ScaleUnit and the division loses nothing.
    wl_surface_set_buffer_scale(surface_, scale120 / ScaleUnit);
  }
  // A side of 0 leaves the surface without rain until a later configure brings a real size.
  if (width > 0 && height > 0) Start();
}

// Builds everything anew for the current buffer size: screen, damage lists, engines and pacer. The
// hash and the frame count start over as well, so after a resize they cover the time since then
// and nothing before it.
void SurfaceRain::Start() {
  screen_ =
      std::make_unique<PixelSurface>(bufferWidth_, bufferHeight_, client_.Text(), PixelOrder::Bgra);
  changes_ = DamageList(bufferWidth_, bufferHeight_);
  pending_ = DamageList(bufferWidth_, bufferHeight_);
  // The first commit has to damage the whole surface, whatever the engines report as changed.
  pending_.AddWhole();
  screen_->ReportChanges(&changes_);
  // The old buffers have the old size; Present makes new ones when it needs them.
  buffers_.clear();
  hash_ = TraceHash();
  frames_ = 0;
  MemoryRegistryKey store(client_.Store());
  const EngineDisplay display{bufferWidth_, bufferHeight_, PixelsPerInchOfScale(builtScale120_),
                              false};
  const bool tracing = client_.Options().Trace || client_.Options().TraceHash;
  // As drellow-sim starts: the generator at its first state, seeded by each engine made.
  RandSeed = 0;
  rain_ = std::make_unique<TiledRain>(
      client_.Platform(), *screen_, display, store, tracing ? &trace_ : nullptr,
      [&](const Rect& tile, bool several) {
        if (tracing && several) trace_.Tile(tile);
      },
      [&](TSaverThread& engine) {
        if (tracing) trace_.Setup(engine);
      });
  // RandSeed is one global shared by all surfaces. Each surface keeps its own state here and Frame
  // puts it back before drawing, so frames made for other outputs in between do not disturb its
  // sequence.
  randSeed_ = RandSeed;
  TSaverThread& first = rain_->First();
  client_.TellOfKatakana(first);
  // A single pacer drives all the tiles, at the delay and priority of the first engine.
  pacer_ = TSaverBasics::Launch<FramePacer>(
      client_.Platform(), screen_.get(), Rect{0, 0, bufferWidth_, bufferHeight_},
      std::function<void()>([this] { Frame(); }), first.FrameDelay, first.Priority());
  // What the engines drew while they were made (the black screen) is shown at once: a layer
  // surface appears with its first buffer.
  changes_.Clear();
  // The changes dropped above are not lost: pending_ holds the whole surface already, and no
  // buffer exists yet that could have missed them.
  Present();
}

void SurfaceRain::Stop() {
  // A second call finds no pacer and does nothing, which the destructor relies on when LayerClosed
  // has already stopped the rain.
  if (!pacer_) return;
  // On the loop's thread, so no frame is running: none will run on the old engines from now on.
  pacer_.StopFrames();
  pacer_.Terminate();
  // The thread may still be on its way out after Terminate, so the client keeps the reference and
  // waits for it in its own destructor rather than holding up the loop here.
  client_.Retire(pacer_);
  pacer_ = EngineRef();
  rain_.reset();
}

// One tick of the pacer: draws a frame, records what it changed and offers it to Present. The
// engines are advanced even when Present cannot send yet, so the rain's speed does not depend on
// the output's refresh rate.
void SurfaceRain::Frame() {
  if (!rain_ || closed_) return;
  // A limit of 0 or less means no limit. A surface that has reached it stands still while the
  // others catch up.
  if (client_.Options().Frames > 0 && frames_ >= client_.Options().Frames) return;
  // For a shorter wait frames go on being made, and their changes gather in pending_. After a
  // longer one the rain pauses until FrameDone clears the callback.
  if (frameCallback_ != nullptr && std::chrono::steady_clock::now() - committedAt_ > UnshownAfter) {
    return;
  }
  ++frames_;
  const bool tracing = client_.Options().Trace || client_.Options().TraceHash;
  if (tracing) trace_.Frame(frames_);
  RandSeed = randSeed_;
  rain_->DoFrame();
  randSeed_ = RandSeed;
  // A buffer misses whatever is drawn while it is not the one being filled, so each keeps its own
  // list. If A shows frame 5 and B was sent with frame 6, A needs the changes of both 6 and 7 when
  // it carries frame 7. pending_ is separate: it holds what the compositor has not been told of
  // yet.
  for (const auto& buffer : buffers_) buffer->Stale().AddAll(changes_);
  pending_.AddAll(changes_);
  changes_.Clear();
  Present();
  // Comes last, as it compares the frame count raised above with the limit and may end the loop.
  client_.FrameMade();
}

// Sends the gathered changes to the compositor, with at most one commit per frame callback. Frame
// calls it after drawing and FrameDone when the compositor is ready again, so changes made during
// the wait go out together.
void SurfaceRain::Present() {
  if (frameCallback_ != nullptr || pending_.Empty() || !screen_) return;
  ShmBuffer* free = nullptr;
  for (const auto& buffer : buffers_) {
    if (!buffer->Busy()) {
      free = buffer.get();
      break;
    }
  }
  // Two or three buffers: one shown, one being filled, and one more while the compositor holds
  // on to the others.
  if (free == nullptr && buffers_.size() < 3) {
    auto made = ShmBuffer::Make(client_.Shm(), bufferWidth_, bufferHeight_);
    if (made == nullptr) return;
    free = made.get();
    buffers_.push_back(std::move(made));
  }
  // With no free buffer, pending_ stays as it is and a later call sends it.
  if (free == nullptr) return;
  free->CopyStale(*screen_);
  wl_surface_attach(surface_, free->Handle(), 0, 0);
  // The rectangles are in buffer pixels, which is what damage_buffer takes, so no scale is applied
  // to them.
  for (const Rect& rect : pending_.Rects()) {
    wl_surface_damage_buffer(surface_, rect.Left, rect.Top, rect.Right - rect.Left,
                             rect.Bottom - rect.Top);
  }
  pending_.Clear();
  // The callback has to be requested before the commit, because it is part of the state that the
  // commit applies.
  frameCallback_ = wl_surface_frame(surface_);
  static const wl_callback_listener frameListener = {.done = FrameDone};
  wl_callback_add_listener(frameCallback_, &frameListener, this);
  wl_surface_commit(surface_);
  // The compositor may read the buffer from now on, so later calls must pass it over while it is
  // busy.
  free->SetBusy();
  committedAt_ = std::chrono::steady_clock::now();
}

// A callback fires once. It is destroyed and the member cleared before Present runs, as Present
// refuses to commit while one is set.
void SurfaceRain::FrameDone(void* data, wl_callback* callback, std::uint32_t) {
  auto* self = static_cast<SurfaceRain*>(data);
  wl_callback_destroy(callback);
  self->frameCallback_ = nullptr;
  self->Present();
}

// Acknowledges and records the size, nothing more. Follow runs after the events of a turn have
// been dispatched, so several configures in one batch lead to a single rebuild, for the last size.
void SurfaceRain::LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                                 std::uint32_t width, std::uint32_t height) {
  auto* self = static_cast<SurfaceRain*>(data);
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  self->logicalWidth_ = static_cast<int>(width);
  self->logicalHeight_ = static_cast<int>(height);
  self->configured_ = true;
}

void SurfaceRain::LayerClosed(void* data, zwlr_layer_surface_v1*) {
  // The output went away, or the compositor will not show the surface any more.
  auto* self = static_cast<SurfaceRain*>(data);
  // Update and Frame return at once for a closed surface, and FrameMade does not wait for it, so
  // the remaining outputs can still bring the program to its frame limit.
  self->closed_ = true;
  self->Stop();
}

void SurfaceRain::ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width,
                                    std::int32_t height, wl_array*) {
  auto* self = static_cast<SurfaceRain*>(data);
  // A side of 0 leaves the choice to the program: the last known value is kept, else the default
  // is taken. After 1920 by 1080, a configure of 0 by 0 changes nothing; as the first one it gives
  // 1280 by 720.
  self->logicalWidth_ =
      width > 0 ? width : (self->logicalWidth_ > 0 ? self->logicalWidth_ : WindowWidth);
  self->logicalHeight_ =
      height > 0 ? height : (self->logicalHeight_ > 0 ? self->logicalHeight_ : WindowHeight);
}

void SurfaceRain::XdgConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  auto* self = static_cast<SurfaceRain*>(data);
  xdg_surface_ack_configure(surface, serial);
  // This event closes the group that ToplevelConfigure belongs to, so the size is complete by now
  // and Update may use it.
  self->configured_ = true;
}

void SurfaceRain::ToplevelClose(void* data, xdg_toplevel*) {
  static_cast<SurfaceRain*>(data)->client_.End();
}

void SurfaceRain::PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale120) {
  // Takes effect at the next Update, which finds that Scale120 no longer gives the scale the
  // engines were built for.
  static_cast<SurfaceRain*>(data)->preferred120_ = static_cast<int>(scale120);
}

void SurfaceRain::Enter(void* data, wl_surface*, wl_output* output) {
  auto* self = static_cast<SurfaceRain*>(data);
  if (std::find(self->entered_.begin(), self->entered_.end(), output) == self->entered_.end()) {
    self->entered_.push_back(output);
  }
}

void SurfaceRain::Leave(void* data, wl_surface*, wl_output* output) {
  std::erase(static_cast<SurfaceRain*>(data)->entered_, output);
}

// ---- WaylandClient -------------------------------------------------------------------------

const wl_output_listener WaylandClient::OutputListener = {
    .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t, const char*, const char*, std::int32_t) {},
    .mode = [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
    .done = [](void* data, wl_output*) { static_cast<Output*>(data)->done = true; },
    .scale = [](void* data, wl_output*,
                std::int32_t factor) { static_cast<Output*>(data)->scale = std::max(factor, 1); },
    .name = [](void* data, wl_output*,
               const char* name) { static_cast<Output*>(data)->name = name; },
    .description = [](void*, wl_output*, const char*) {},
};

// The event brings the full set of capabilities each time, so a device is made when its bit first
// appears and destroyed when the bit is gone. When a mouse is unplugged, the keyboard bit comes
// alone: the pointer is destroyed and the keyboard stays as it is.
const wl_seat_listener WaylandClient::SeatListener = {
    .capabilities =
        [](void* data, wl_seat* handle, std::uint32_t capabilities) {
          auto* seat = static_cast<Seat*>(data);
          const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
          const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
          if (pointer && seat->pointer == nullptr) {
            seat->pointer = wl_seat_get_pointer(handle);
            wl_pointer_add_listener(seat->pointer, &PointerListener, seat);
          } else if (!pointer && seat->pointer != nullptr) {
            wl_pointer_destroy(seat->pointer);
            seat->pointer = nullptr;
          }
          if (keyboard && seat->keyboard == nullptr) {
            seat->keyboard = wl_seat_get_keyboard(handle);
            wl_keyboard_add_listener(seat->keyboard, &KeyboardListener, seat);
          } else if (!keyboard && seat->keyboard != nullptr) {
            wl_keyboard_destroy(seat->keyboard);
            seat->keyboard = nullptr;
          }
        },
    .name = [](void*, wl_seat*, const char*) {},
};

const wl_pointer_listener WaylandClient::PointerListener = {
    .enter =
        [](void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface*, wl_fixed_t x,
           wl_fixed_t y) {
          // The enter that comes when the surface appears under the pointer is no movement.
          auto* seat = static_cast<Seat*>(data);
          // Kept so that Motion can compare the next position with it.
          seat->x = x;
          seat->y = y;
          seat->placed = true;
          // The rain shows no cursor, as the Windows saver hides it.
          if (seat->client->options_.Mode != WaylandMode::Wallpaper) {
            // A null surface hides the cursor. The request needs the serial of this enter event,
            // so it has to be repeated each time the pointer enters.
            wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
          }
        },
    .leave = [](void* data, wl_pointer*, std::uint32_t,
                wl_surface*) { static_cast<Seat*>(data)->placed = false; },
    .motion =
        [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
          auto* seat = static_cast<Seat*>(data);
          seat->client->Motion(*seat, x, y);
        },
    .button =
        [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
           std::uint32_t state) {
          if (button < ButtonCodes) return;
          static_cast<Seat*>(data)->client->Button(state == WL_POINTER_BUTTON_STATE_PRESSED);
        },
    .axis = [](void* data, wl_pointer*, std::uint32_t, std::uint32_t,
               wl_fixed_t) { static_cast<Seat*>(data)->client->Scroll(); },
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

// The keymap is not needed, as one key counts like another, but its descriptor belongs to the
// receiver: without the close each keymap event would leak one. Releases are ignored, so letting
// go of the key that started the saver does not end it.
const wl_keyboard_listener WaylandClient::KeyboardListener = {
    .keymap = [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); },
    // Keys already down when the surface gets the keyboard are no new key.
    .enter = [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
    .leave = [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
    .key =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
           std::uint32_t state) {
          if (state == WL_KEYBOARD_KEY_STATE_PRESSED) static_cast<Seat*>(data)->client->Key();
        },
    .modifiers = [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                    std::uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

WaylandClient::WaylandClient(wl_display* display, const WaylandOptions& options,
                             MemoryRegistry& store, int signals)
    : display_(display),
      options_(options),
      store_(store),
      signals_(signals),
      platform_(text_),
      input_(Now()) {
  platform_.SeedTime = options_.Seed;
  platform_.FixedTime = options_.Time;
  registry_ = wl_display_get_registry(display_);
  static const wl_registry_listener registryListener = {.global = Global,
                                                        .global_remove = GlobalRemove};
  // No event arrives yet: Global is first called when Run reads the connection and dispatches.
  wl_registry_add_listener(registry_, &registryListener, this);
}

// Takes things down in the order they depend on each other. The rains go first, since stopping
// them puts their pacers on the list; then the pacing threads are waited for; then the seats and
// globals go, and the registry last.
WaylandClient::~WaylandClient() {
  window_.reset();
  for (auto& [global, output] : outputs_) {
    output->rain.reset();
    ForgetOutput(output->handle);
  }
  // Comes before the wait, because the loop that served the pacers' calls is no longer running.
  platform_.Calls().StopServing();
  for (const EngineRef& pacer : pacers_) {
    // A pacing thread sleeps at most one frame's delay before it sees the stop.
    if (!pacer.WaitFinished(2000)) {
      std::fprintf(stderr, "drellow-wayland: a pacing thread did not end\n");
      // Leaves without running destructors or exit handlers, as the thread still running could be
      // using what they would take down.
      _exit(1);
    }
  }
  for (auto& seat : seats_) {
    if (seat->pointer != nullptr) wl_pointer_destroy(seat->pointer);
    if (seat->keyboard != nullptr) wl_keyboard_destroy(seat->keyboard);
    wl_seat_destroy(seat->handle);
  }
  if (fractionalScale_ != nullptr) wp_fractional_scale_manager_v1_destroy(fractionalScale_);
  if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
  if (wmBase_ != nullptr) xdg_wm_base_destroy(wmBase_);
  if (layerShell_ != nullptr) zwlr_layer_shell_v1_destroy(layerShell_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  wl_registry_destroy(registry_);
  // The destroy requests lie in the connection's buffer until they are flushed, and main
  // disconnects right after this.
  wl_display_flush(display_);
}

// The steady clock, so that setting the system's time cannot stretch or cut short the saver's
// grace periods.
long long WaylandClient::Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Called for the globals present at the start and again for one that appears later, such as an
// output being plugged in. Kinds not named here are left unbound.
void WaylandClient::Global(void* data, wl_registry* registry, std::uint32_t name,
                           const char* interface, std::uint32_t version) {
  auto* self = static_cast<WaylandClient*>(data);
  const std::string_view kind = interface;
  // Each branch binds another global, however alike they look.
  // NOLINTBEGIN(bugprone-branch-clone)
  if (kind == wl_compositor_interface.name) {
    // An older compositor leaves the member null, which Run then reports as an error.
    if (version >= CompositorVersion) {
      self->compositor_ =
          Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, CompositorVersion);
    }
  } else if (kind == wl_shm_interface.name) {
    self->shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (kind == zwlr_layer_shell_v1_interface.name) {
    self->layerShell_ = Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface,
                                                  version, LayerShellVersion);
  } else if (kind == xdg_wm_base_interface.name) {
    self->wmBase_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 1);
    static const xdg_wm_base_listener wmBaseListener = {
        .ping = [](void*, xdg_wm_base* base, std::uint32_t serial) {
          // A client that does not answer is taken for hung by the compositor.
          xdg_wm_base_pong(base, serial);
        }};
    xdg_wm_base_add_listener(self->wmBase_, &wmBaseListener, self);
  } else if (kind == wp_viewporter_interface.name) {
    self->viewporter_ = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (kind == wp_fractional_scale_manager_v1_interface.name) {
    self->fractionalScale_ = Bind<wp_fractional_scale_manager_v1>(
        registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (kind == wl_output_interface.name) {
    auto output = std::make_unique<Output>();
    output->global = name;
    output->handle = Bind<wl_output>(registry, name, &wl_output_interface, version, OutputVersion);
    // Stands until the compositor sends a name, which it does from version 4 on. Below that, the
    // output with the global 37 goes by output-37, and that is the name Wanted compares.
    output->name = "output-" + std::to_string(name);
    // The listener gets the object's own address, which stays the same when the unique_ptr is
    // moved into the map below.
    wl_output_add_listener(output->handle, &OutputListener, output.get());
    self->outputs_[name] = std::move(output);
  } else if (kind == wl_seat_interface.name) {
    auto seat = std::make_unique<Seat>();
    seat->client = self;
    seat->global = name;
    seat->handle = Bind<wl_seat>(registry, name, &wl_seat_interface, version, SeatVersion);
    wl_seat_add_listener(seat->handle, &SeatListener, seat.get());
    self->seats_.push_back(std::move(seat));
  }
  // NOLINTEND(bugprone-branch-clone)
}

// The name can be that of an output or of a seat. Any other matches neither, and its object stays
// bound until the destructor.
void WaylandClient::GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  auto* self = static_cast<WaylandClient*>(data);
  const auto output = self->outputs_.find(name);
  if (output != self->outputs_.end()) {
    // The surface was made for this output, so it goes before the output does.
    output->second->rain.reset();
    ForgetOutput(output->second->handle);
    self->outputs_.erase(output);
    return;
  }
  std::erase_if(self->seats_, [&](const std::unique_ptr<Seat>& seat) {
    if (seat->global != name) return false;
    if (seat->pointer != nullptr) wl_pointer_destroy(seat->pointer);
    if (seat->keyboard != nullptr) wl_keyboard_destroy(seat->keyboard);
    wl_seat_destroy(seat->handle);
    return true;
  });
}

int WaylandClient::ScaleOf(wl_output* output) const {
  for (const auto& [global, known] : outputs_) {
    if (known->handle == output) return known->scale;
  }
  // An output that is not in the map counts as 1, which leaves a window's largest scale unchanged.
  return 1;
}

// Tells Run whether a wallpaper may leave the connection unread between frames. An output that is
// not wanted has to be fully described but needs no rain.
bool WaylandClient::Settled() const {
  if (!globalsKnown_) return false;
  for (const auto& [global, output] : outputs_) {
    if (!output->done) return false;
    if (Wanted(*output) && (!output->rain || !output->rain->Raining())) return false;
  }
  return true;
}

// An empty list wants all outputs; otherwise the name must match exactly. Callers check that the
// output is done first, as its name may still change before that.
bool WaylandClient::Wanted(const Output& output) const {
  return options_.Outputs.empty() || std::find(options_.Outputs.begin(), options_.Outputs.end(),
                                               output.name) != options_.Outputs.end();
}

void WaylandClient::TellOfKatakana(TSaverThread& engine) {
  // Start asks this for each surface and after each rebuild; the flag keeps the note to one line.
  if (!engine.Settings().Katakana || !engine.KatakanaFont.empty() || toldNoKatakana_) return;
  std::fprintf(stderr, "drellow-wayland: %s\n", std::string(NoKatakanaNote).c_str());
  toldNoKatakana_ = true;
}

// Each rebuild retires a pacer, so without this clearing the list would grow with every resize.
void WaylandClient::Retire(const EngineRef& pacer) {
  // Those that have ended need no waiting for at the end.
  std::erase_if(pacers_, [](const EngineRef& ended) { return ended.WaitFinished(0); });
  pacers_.push_back(pacer);
}

// Sets ending_ once no open surface is short of its frames: with a limit of 100, outputs at 100
// and 98 go on. It is called from within a surface's Frame, so it just sets the flag and leaves
// the destroying to the destructor.
void WaylandClient::FrameMade() {
  if (options_.Frames <= 0) return;
  bool all = true;
  const auto done = [&](const SurfaceRain* rain) {
    if (rain != nullptr && !rain->Closed() && rain->Frames() < options_.Frames) all = false;
  };
  done(window_.get());
  for (const auto& [global, output] : outputs_) done(output->rain.get());
  if (all) ending_ = true;
}

void WaylandClient::Key() {
  // A key ends the full-screen window as well as the saver, while buttons, scrolling and movement
  // end the saver alone.
  if (options_.Mode != WaylandMode::Wallpaper) ending_ = true;
}

void WaylandClient::Button(bool pressed) {
  if (options_.Mode != WaylandMode::Saver) return;
  // A press decides it before Activity is called, so only a release uses up grace.
  if (pressed || input_.Activity(Now())) ending_ = true;
}

void WaylandClient::Scroll() {
  if (options_.Mode == WaylandMode::Saver) ending_ = true;
}

void WaylandClient::Motion(Seat& seat, wl_fixed_t x, wl_fixed_t y) {
  // Some compositors repeat a motion at the same place, and that must not count. Without a known
  // position the event is taken as movement.
  const bool moved = !seat.placed || x != seat.x || y != seat.y;
  seat.x = x;
  seat.y = y;
  seat.placed = true;
  // moved is tested before Activity, because a call to Activity uses up one step of the grace.
  if (options_.Mode == WaylandMode::Saver && moved && input_.Activity(Now())) ending_ = true;
}

// Makes the surfaces that are missing and updates those there. It runs on each turn of the loop,
// so an output plugged in later gets its rain in the same way as the first ones.
void WaylandClient::Follow() {
  if (!globalsKnown_) return;
  if (options_.Mode == WaylandMode::Window) {
    if (!window_) {
      wl_output* on = nullptr;
      for (const auto& [global, output] : outputs_) {
        // Used only when outputs were named: the last wanted one found is taken. Without a list it
        // stays null and the compositor chooses.
        if (output->done && !options_.Outputs.empty() && Wanted(*output)) on = output->handle;
      }
      // The scale of 1 is a start; Scale120 raises it from the outputs the window enters.
      window_ = std::make_unique<SurfaceRain>(*this, "window", on, 1);
    }
    window_->Update();
    return;
  }
  for (auto& [global, output] : outputs_) {
    // The done event closes an output's description; before it the name and scale may be
    // incomplete.
    if (!output->done) continue;
    if (!output->rain && Wanted(*output)) {
      output->rain =
          std::make_unique<SurfaceRain>(*this, output->name, output->handle, output->scale);
    }
    if (output->rain) {
      // Set before Update, so that a new scale is acted on in the same turn.
      output->rain->SetOutputScale(output->scale);
      output->rain->Update();
    }
  }
}

bool WaylandClient::Run(std::string& error) {
  // The globals, then the outputs' descriptions, each known after a round trip made through the
  // loop below, so a signal is heard at every moment.
  int syncs = 0;
  wl_callback* sync = wl_display_sync(display_);
  static const wl_callback_listener syncListener = {
      .done = [](void* data, wl_callback* callback, std::uint32_t) {
        wl_callback_destroy(callback);
        ++*static_cast<int*>(data);
      }};
  wl_callback_add_listener(sync, &syncListener, &syncs);
  const int connection = wl_display_get_fd(display_);
  bool lost = false;
  // From here on the loop below hears the ending signals, so they end it after its clean-up.
  LoopWatchesEndSignals();
  while (!ending_) {
    // prepare_read refuses while events are still queued, so those are dispatched first. Once it
    // succeeds, it has to be matched by one read or one cancel, which is why the ways out below
    // cancel.
    while (wl_display_prepare_read(display_) != 0) {
      if (wl_display_dispatch_pending(display_) < 0) break;
    }
    short out = 0;
    if (wl_display_flush(display_) < 0) {
      // The socket is full: poll then also waits until it can take more, and the next turn flushes
      // the rest.
      if (errno == EAGAIN) {
        out = POLLOUT;
      } else {
        wl_display_cancel_read(display_);
        lost = true;
        break;
      }
    }
    // A wallpaper that rains on every output it wants takes no input: what the compositor says
    // (a frame shown, a buffer released, an output changed) is read when the next frame is asked
    // for, so the frames wake the program and the compositor's answers to them do not. A hang-up
    // is seen at once all the same.
    const bool eager = options_.Mode != WaylandMode::Wallpaper || !Settled();
    // poll reports POLLERR and POLLHUP even when no events were asked for, so a lost connection
    // wakes a wallpaper that is not reading.
    pollfd waits[3] = {{connection, static_cast<short>((eager ? POLLIN : 0) | out), 0},
                       {platform_.Calls().WakeDescriptor(), POLLIN, 0},
                       {signals_, POLLIN, 0}};
    // poll fails with EINTR when a signal's handler has run. The intended read is given back and
    // the turn starts over; a signal to end then shows on its descriptor.
    if (poll(waits, 3, -1) < 0) {
      wl_display_cancel_read(display_);
      continue;
    }
    if (!eager && waits[1].revents != 0) {
      // A pacer has woken the loop, so this is the moment to look at the connection too. A poll
      // that does not wait adds what is there, and the read below takes it in along with the
      // frame.
      pollfd now{connection, POLLIN, 0};
      if (poll(&now, 1, 0) > 0)
        waits[0].revents = static_cast<short>(waits[0].revents | now.revents);
    }
    if ((waits[0].revents & POLLIN) != 0) {
      if (wl_display_read_events(display_) < 0) {
        lost = true;
        break;
      }
    } else {
      wl_display_cancel_read(display_);
    }
    // With POLLIN set as well, the last events are still read first and the loss shows on a later
    // turn. Without it there is nothing left to read.
    if ((waits[0].revents & (POLLERR | POLLHUP)) != 0 && (waits[0].revents & POLLIN) == 0) {
      lost = true;
      break;
    }
    if (wl_display_dispatch_pending(display_) < 0) {
      lost = true;
      break;
    }
    // Ends the loop without an error: Run returns true, and main ends the process by the signal
    // after the clean-up.
    if (waits[2].revents != 0) break;
    if (syncs == 1 && !globalsKnown_) {
      // Every global is bound: what the mode needs is there or not.
      if (compositor_ == nullptr || shm_ == nullptr) {
        // Also the answer when wl_compositor is offered below version 4, since Global does not
        // bind it then.
        error = "the compositor offers no wl_compositor 4 or no wl_shm";
        return false;
      }
      // Saver and wallpaper both sit on the layer shell; only the window does without it.
      if (options_.Mode == WaylandMode::Window ? wmBase_ == nullptr : layerShell_ == nullptr) {
        error = options_.Mode == WaylandMode::Window
                    ? "the compositor offers no xdg_wm_base for a window"
                    : "the compositor offers no layer shell (zwlr_layer_shell_v1); try --window";
        return false;
      }
      // Then once more, for the outputs' names and scales.
      sync = wl_display_sync(display_);
      wl_callback_add_listener(sync, &syncListener, &syncs);
    }
    if (syncs == 2) globalsKnown_ = true;
    // The pacers' calls run here, on the loop's thread and after the listeners, so a frame and a
    // listener do not touch a surface at the same time.
    if (waits[1].revents != 0) platform_.Calls().Serve();
    Follow();
  }
  // The compositor gone: everything drawn went with it, and the program ends as after a signal,
  // as the hack ends when its X server goes.
  static_cast<void>(lost);
  return true;
}

// Gives one line for each surface, such as "DP-1 2560x1440 00c0ffee00c0ffee". The surfaces must
// still exist, so main asks for the lines before the client goes out of scope.
std::vector<std::string> WaylandClient::HashLines() const {
  std::vector<std::string> lines;
  const auto line = [&](const SurfaceRain* rain) {
    if (rain == nullptr) return;
    char hash[24];
    // Sixteen digits with leading zeros and the closing null take 17 of the 24 bytes.
    std::snprintf(hash, sizeof hash, "%016llx", rain->Hash());
    lines.push_back(rain->Name() + " " + std::to_string(rain->BufferWidth()) + "x" +
                    std::to_string(rain->BufferHeight()) + " " + hash);
  };
  line(window_.get());
  for (const auto& [global, output] : outputs_) line(output->rain.get());
  // Sorted by name, so that the result does not depend on the order in which the compositor
  // announced its outputs.
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace drellow
