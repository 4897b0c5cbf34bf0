#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>

#include "platform/damage_list.h"
#include "platform/pixel_surface.h"

namespace drellow {

// One XRGB8888 buffer in shared memory, the format every compositor offers. It is busy from its
// commit until the compositor releases it, and keeps what it has missed since it was last filled
// (`Stale`), so a buffer used again takes only the cells that changed meanwhile.
class ShmBuffer {
 public:
  // Null when the memory or the buffer cannot be had.
  static std::unique_ptr<ShmBuffer> Make(wl_shm* shm, int width, int height);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  wl_buffer* Handle() const { return buffer_; }
  bool Busy() const { return busy_; }
  void SetBusy() { busy_ = true; }
  DamageList& Stale() { return stale_; }

  // Brings the stale rectangles over from `screen` (of the same size, in PixelOrder::Bgra) and
  // forgets them.
  void CopyStale(const PixelSurface& screen);

 private:
  ShmBuffer(int width, int height) : width_(width), stale_(width, height) {}
  static void Released(void* data, wl_buffer* buffer);

  int width_;
  std::size_t bytes_ = 0;
  std::uint32_t* pixels_ = nullptr;
  wl_buffer* buffer_ = nullptr;
  bool busy_ = false;
  DamageList stale_;
};

}  // namespace drellow
