#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/engine_reader.h"
#include "config/katakana.h"
#include "engine/clock_face.h"
#include "engine/engine_display.h"
#include "engine/glyph_cache.h"
#include "engine/saver_basics.h"
#include "platform/registry_key.h"

namespace drellow {

// Paint kinds of a cell (their colours are in the cell painter).
enum PaintKind : std::uint8_t {
  pkBlank = 0,
  pkFaded = 1,
  pkTrail = 2,
  pkHead = 3,
  pkShock = 4,
  pkShockErase = 5,
  // The time written in the rain: a lit cell of its digits, and a cell of their dark margin.
  pkClock = 6,
  pkClockMargin = 7,
};

enum DropKind : std::uint8_t { dkEraser = 0, dkTracer = 3 };

class TSaverThread;

// The glyph last written into each cell of a grid, column by column: 162 columns of 130 cells, one
// spare of each beyond the grid's, and longer columns for a taller grid.
class CellColumns {
 public:
  CellColumns(int columns, int rowsWithSpare)
      : stride_(static_cast<std::size_t>(rowsWithSpare)),
        cells_(std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(columns) * stride_)) {}
  std::span<std::uint8_t> operator[](std::size_t column) {
    return {cells_.get() + column * stride_, stride_};
  }
  std::span<const std::uint8_t> operator[](std::size_t column) const {
    return {cells_.get() + column * stride_, stride_};
  }

 private:
  std::size_t stride_;
  std::unique_ptr<std::uint8_t[]> cells_;
};

// Sees what the engine does, in order; the headless runner prints it as a trace.
class EngineObserver {
 public:
  virtual ~EngineObserver() = default;
  virtual void OnReset() {}
  virtual void OnClear() {}
  virtual void OnScroll(int /*column*/) {}
  virtual void OnPaint(int /*column*/, int /*row*/, std::uint8_t /*glyph*/, std::uint8_t /*kind*/) {
  }
  // The clock shows a new time, before it paints it.
  virtual void OnTime(std::string_view /*shown*/) {}
};

// The rain engine: reads the settings store once, then draws one frame per DoFrame.
class TSaverThread : public TSaverBasics, public EngineSettings, public EngineSettingsTarget {
 public:
  static constexpr int GridColumns = 161;  // columns 0..160
  static constexpr int GridRows = 129;     // rows 0..128
  static constexpr int DropSlots = 257;
  // A display taller than GridRows cells gets a grid as tall as it is, up to this many rows.
  static constexpr int TallestGridRows = 8192;

  TSaverThread(EnginePlatform& platform, DrawingSurface* canvas, const Rect& area,
               const EngineDisplay& display, RegistryKey& store,
               EngineObserver* observer = nullptr);
  ~TSaverThread() override;

  // EngineSettingsTarget
  EngineSettings& Settings() override { return *this; }
  void SetFrameDelay(int milliseconds) override { FrameDelay = milliseconds; }
  void SetFontName(const std::string& name) override;
  void SetFontBold(bool bold) override;
  void SetMirror(bool mirror) override;

  void DoFrame() override;

  // Frame steps and their parts, public so tests can drive them one by one.
  void ResetGrid();
  void MutateCells(int count);
  void ScrollColumns(int count);
  void ScrollColumn(int column);
  void AddDrop(int rate, DropKind kind);
  void StepDrops();
  void StepShock();
  void BuildCharset();
  std::uint8_t PickGlyph();
  // Paints a cell from the glyph cache: one copy, or one fill for a blank.
  void PaintCell(int column, int row, std::uint8_t glyph, std::uint8_t kind);
  // The last part of a frame step with Clock on: the time read, and every cell of the digits and
  // their margin that the frame touched painted again.
  void KeepClock();
  // The clock's face in monitor cells; none with Clock off or on a display too small for it.
  const std::optional<ClockFace>& Face() const { return clock_; }
  // The band's first column on its monitor.
  int MonitorColumn() const { return clockColumn0_; }

  // The display the engine lays out for, its density made usable.
  const EngineDisplay Display;

  // For tests: every cell drawn afresh through the glyph bitmaps and every column scrolled on its
  // own, the plain way the glyph cache and the batched scrolls must match pixel for pixel.
  bool PlainDrawing = false;

  // Derived and working state. CellSize is the cell's side in pixels on this display; FontSize
  // stays in points, which the glyph bitmap turns into pixels at the display's density.
  int FontSize = 0;
  // Row of the glyph bitmap where a glyph's box starts, above the cell, in pixels.
  int GlyphTop = 0;
  int MaxCol = 0;
  int MaxRow = 0;
  int ShockChance = 0;
  bool CustomActive = false;
  std::string Charset;
  std::unique_ptr<Bitmap> GlyphBitmap;
  std::unique_ptr<Bitmap> MirrorBitmap;
  // The face the half-width katakana are drawn in, chosen at construction while Katakana is on:
  // the chosen font when it has them, else the fallback; empty when they are left out.
  std::string KatakanaFont;
  // Where the katakana are drawn when they come from the fallback font; null otherwise (the
  // glyph bitmap draws them).
  std::unique_ptr<Bitmap> KatakanaBitmap;
  bool NeedsClear = false;

  // Rows of this engine's grid and its drop slots: GridRows and DropSlots on a display that fits
  // the grid; on a taller one, as many rows as the display has and two drop slots a row, so the
  // drops of a rate fill the whole height as they fill the original grid. Fixed at construction.
  int Rows = GridRows;
  int Slots = DropSlots;

  // The rain grid: the glyph last written into each cell, a space when empty.
  CellColumns Chars{GridColumns + 1, GridRows + 1};
  std::array<bool, GridColumns> ColumnLive{};
  struct DropSlotArrays {
    explicit DropSlotArrays(int slots)
        : Column(std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(slots) + 1)),
          Row(std::make_unique<std::uint16_t[]>(static_cast<std::size_t>(slots) + 1)),
          Kind(std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(slots) + 1)) {}
    std::unique_ptr<std::uint8_t[]> Column;
    // Wider than a byte: a tall grid has more than 256 rows.
    std::unique_ptr<std::uint16_t[]> Row;
    std::unique_ptr<std::uint8_t[]> Kind;
  } Drops{DropSlots};
  int LastDrop = -1;
  bool FlashPhase = false;
  int FlashClock = 0;

  // The shock ring.
  bool ShockGrowing = false;
  bool ShockErasing = false;
  int ShockRadius = 0;
  int EraseRadius = 0;
  int ShockCol = 0;
  int ShockRow = 0;

 private:
  void ApplyBuiltInDefaults();
  // Sets KatakanaFont (and KatakanaBitmap) from what the fonts have; needs the glyph bitmap.
  void ChooseKatakanaFont();
  // Whether a byte is drawn as a half-width katakana rather than in the ANSI code page.
  bool DrawnAsKatakana(std::uint8_t glyph) const {
    return !KatakanaFont.empty() && IsKatakanaByte(glyph);
  }
  void DrawRing(int halfSide, bool bright);
  void RemoveDrop(int slot);
  // Puts a glyph's cell image with its top-left corner at pixel (x, y), cut off at row `bottom`.
  void DrawCell(int x, int y, std::uint8_t glyph, std::uint8_t kind, int bottom);
  // Draws the cell image of a glyph in a kind's colour; returns the bitmap that holds it.
  Bitmap& DrawGlyphImage(std::uint8_t glyph, std::uint8_t kind);
  // The glyph just drawn in `ink` on the cell image gets its halo, as Glow says.
  void AddHalo(Bitmap& bitmap, Color ink, Color brightest);
  // A column's cells move down one row and it gets a new top cell; its pixels lag behind, one
  // more row counted in shifted_, until MoveShiftedColumns.
  void ShiftColumnCells(int column);
  // Brings the pixels of every shifted column up to its cells: one copy for neighbouring columns
  // shifted alike, then their new top cells.
  void MoveShiftedColumns();
  void RecordPaint(int column, int row, std::uint8_t glyph, std::uint8_t kind);
  // The clock's layout for this engine's place on its monitor; nothing with Clock off.
  void SetUpClock();
  // What a cell of this engine's grid holds of the clock.
  ClockCell ClockAt(int column, int row) const {
    return clock_ ? clock_->At(column + clockColumn0_, row) : ClockCell::Rain;
  }
  // Every cell of the clock is painted at the end of the frame step.
  void MarkClockDirty();
  // After columns [first, end) were scrolled `rows` rows: the clock's pixels moved with the rain's.
  // Its cells that now show something else are painted again at the frame's end, and the rain's
  // cells that now show a piece of the clock are given the rain's glyph back.
  void ClockScrolled(int first, int end, int rows);

  EngineObserver* observer_;
  std::optional<ClockFace> clock_;
  // The clock's area in this engine's cells, [left, right) x [top, bottom), cut to the grid.
  int clockColumn0_ = 0;
  int clockLeft_ = 0, clockRight_ = 0, clockTop_ = 0, clockBottom_ = 0;
  // Each cell of the area: what it shows of the clock, its glyph when lit, and whether the frame
  // has touched it since the clock last painted it.
  struct ClockSpot {
    ClockCell cell = ClockCell::Rain;
    std::uint8_t glyph = 0;  // none yet
    bool dirty = true;
  };
  std::unique_ptr<ClockSpot[]> clockSpots_;
  std::size_t clockSpotCount_ = 0;
  // The clock's glyphs change in place from a sequence of their own, so the rain under them draws
  // what it draws without the clock.
  std::uint32_t clockSeed_ = 0;
  int ClockRandom(int n) {
    clockSeed_ = clockSeed_ * 1664525u + 1013904223u;
    return static_cast<int>((clockSeed_ >> 8) % static_cast<std::uint32_t>(n));
  }
  bool keepingClock_ = false;
  // The fonts are set up: from now on a new face chooses the katakana's font afresh.
  bool fontsChosen_ = false;
  GlyphCache glyphCache_;
  // The cell image's pixels while its halo is made; kept so a new image allocates nothing.
  std::vector<Color> haloPixels_;
  // Up to MaxRow + 1 rows, more than a byte holds on a tall grid.
  std::array<std::uint16_t, GridColumns> shifted_{};
};

}  // namespace drellow
