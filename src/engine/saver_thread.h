#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "config/engine_reader.h"
#include "config/katakana.h"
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
};

enum DropKind : std::uint8_t { dkEraser = 0, dkTracer = 3 };

class TSaverThread;

// Sees what the engine does, in order; the headless runner prints it as a trace.
class EngineObserver {
 public:
  virtual ~EngineObserver() = default;
  virtual void OnReset() {}
  virtual void OnClear() {}
  virtual void OnScroll(int /*column*/) {}
  virtual void OnPaint(int /*column*/, int /*row*/, std::uint8_t /*glyph*/, std::uint8_t /*kind*/) {}
};

// The rain engine: reads the settings store once, then draws one frame per DoFrame.
class TSaverThread : public TSaverBasics, public EngineSettings, public EngineSettingsTarget {
 public:
  static constexpr int GridColumns = 161;  // columns 0..160
  static constexpr int GridRows = 129;     // rows 0..128
  static constexpr int DropSlots = 257;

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

  // The rain grid: the glyph last written into each cell, a space when empty.
  std::array<std::array<std::uint8_t, 130>, 162> Chars{};
  std::array<bool, GridColumns> ColumnLive{};
  struct DropSlotArrays {
    std::array<std::uint8_t, 258> Column{};
    std::array<std::uint8_t, 258> Row{};
    std::array<std::uint8_t, 258> Kind{};
  } Drops;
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
  // A column's cells move down one row and it gets a new top cell; its pixels lag behind, one
  // more row counted in shifted_, until MoveShiftedColumns.
  void ShiftColumnCells(int column);
  // Brings the pixels of every shifted column up to its cells: one copy for neighbouring columns
  // shifted alike, then their new top cells.
  void MoveShiftedColumns();
  void RecordPaint(int column, int row, std::uint8_t glyph, std::uint8_t kind);

  EngineObserver* observer_;
  // The fonts are set up: from now on a new face chooses the katakana's font afresh.
  bool fontsChosen_ = false;
  GlyphCache glyphCache_;
  std::array<std::uint8_t, GridColumns> shifted_{};
};

}  // namespace drellow
