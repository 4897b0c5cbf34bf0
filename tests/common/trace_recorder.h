#pragma once

#include <string>
#include <vector>

#include "engine/saver_thread.h"

namespace drellow::test {

// Keeps the engine's events as trace lines.
class TraceRecorder : public EngineObserver {
 public:
  struct Paint {
    int column, row;
    std::uint8_t glyph, kind;
    bool operator==(const Paint&) const = default;
  };

  void OnReset() override { lines.push_back("reset"); }
  void OnClear() override { lines.push_back("clear"); }
  void OnScroll(int column) override { lines.push_back("scroll " + std::to_string(column)); }
  void OnPaint(int column, int row, std::uint8_t glyph, std::uint8_t kind) override {
    paints.push_back({column, row, glyph, kind});
    lines.push_back("paint " + std::to_string(column) + " " + std::to_string(row) + " " +
                    std::to_string(glyph) + " " + std::to_string(kind));
  }
  int PaintsOfKind(std::uint8_t kind) const {
    int n = 0;
    for (const Paint& p : paints) n += p.kind == kind;
    return n;
  }
  void Clear() {
    lines.clear();
    paints.clear();
  }

  std::vector<std::string> lines;
  std::vector<Paint> paints;
};

}  // namespace drellow::test
