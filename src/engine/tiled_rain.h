#pragma once

// The engines that cover one screen, laid out as the saver lays out a large monitor: one engine on
// the whole surface when the grid is wide enough, otherwise one per band (a tile of the full
// height) on its part of the surface.
// The one place the runners outside the saver (drellow-sim, the web page) ask for the layout.
#include <memory>
#include <vector>

#include "config/engine_reader.h"
#include "engine/saver_thread.h"
#include "engine/bands.h"
#include "platform/tile_surface.h"

namespace drellow {

// The rectangles the saver gives its engines on a screen of this display.
inline std::vector<Rect> ScreenLayout(const EngineDisplay& display, RegistryKey& store) {
  if (display.Preview) return {Rect{0, 0, display.Width, display.Height}};
  return BandLayout(display.Width, display.Height, CellSide(StoredCellSize(store), display));
}

class TiledRain {
 public:
  // `beforeEach` is told of each engine's tile before it is made, `afterEach` of the engine.
  template <class Before, class After>
  TiledRain(EnginePlatform& platform, DrawingSurface& whole, const EngineDisplay& display,
            RegistryKey& store, EngineObserver* observer, Before beforeEach, After afterEach) {
    tiles_ = ScreenLayout(display, store);
    for (const Rect& tile : tiles_) {
      DrawingSurface* surface = &whole;
      if (tiles_.size() > 1) {
        surfaces_.push_back(std::make_unique<TileSurface>(whole, tile));
        surface = surfaces_.back().get();
      }
      const int width = tile.Right - tile.Left, height = tile.Bottom - tile.Top;
      beforeEach(tile, tiles_.size() > 1);
      engines_.push_back(std::make_unique<TSaverThread>(
          platform, surface, Rect{0, 0, width, height},
          EngineDisplay{width, height, display.PixelsPerInch, display.Preview,
                        tiles_.size() > 1 ? display.Width : 0, tiles_.size() > 1 ? tile.Left : 0},
          store, observer));
      afterEach(*engines_.back());
    }
  }

  // One frame of every engine, in tile order.
  void DoFrame() {
    for (auto& engine : engines_) engine->DoFrame();
  }
  const std::vector<Rect>& Tiles() const { return tiles_; }
  TSaverThread& First() { return *engines_.front(); }

 private:
  std::vector<Rect> tiles_;
  std::vector<std::unique_ptr<TileSurface>> surfaces_;
  std::vector<std::unique_ptr<TSaverThread>> engines_;
};

}  // namespace drellow
