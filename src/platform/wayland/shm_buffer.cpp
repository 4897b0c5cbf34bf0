#include "platform/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace drellow {

std::unique_ptr<ShmBuffer> ShmBuffer::Make(wl_shm* shm, int width, int height) {
  if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return nullptr;
  std::unique_ptr<ShmBuffer> made(new ShmBuffer(width, height));
  const int stride = width * 4;
  made->bytes_ = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  const int fd = memfd_create("drellow-wayland", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, static_cast<off_t>(made->bytes_)) != 0) {
    close(fd);
    return nullptr;
  }
  void* memory = mmap(nullptr, made->bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  made->pixels_ = static_cast<std::uint32_t*>(memory);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(made->bytes_));
  made->buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the memory; the pool and the descriptor are no longer needed.
  wl_shm_pool_destroy(pool);
  close(fd);
  static const wl_buffer_listener listener = {.release = Released};
  wl_buffer_add_listener(made->buffer_, &listener, made.get());
  made->stale_.AddWhole();
  return made;
}

void ShmBuffer::Released(void* data, wl_buffer*) {
  static_cast<ShmBuffer*>(data)->busy_ = false;
}

ShmBuffer::~ShmBuffer() {
  if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
  if (pixels_ != nullptr) munmap(pixels_, bytes_);
}

void ShmBuffer::CopyStale(const PixelSurface& screen) {
  // The screen's words are XRGB8888 already, with the unused byte opaque: a compositor that copies
  // the buffer into an output with alpha (weston's pixman renderer) keeps it.
  const std::uint32_t* from = screen.Pixels();
  const auto stride = static_cast<std::size_t>(width_);
  for (const Rect& rect : stale_.Rects()) {
    const auto width = static_cast<std::size_t>(rect.Right - rect.Left);
    for (int y = rect.Top; y < rect.Bottom; ++y) {
      const std::size_t at =
          static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(rect.Left);
      std::memcpy(pixels_ + at, from + at, width * sizeof(std::uint32_t));
    }
  }
  stale_.Clear();
}

}  // namespace drellow
