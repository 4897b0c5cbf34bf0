#include "config/engine_reader.h"

namespace drellow {

// Apart from the reader: where the reader's calls can reach only the engine, the compiler has no
// second target to guess at them.
EngineSettings StoredEngineSettings(RegistryKey& store) {
  // Only the values are wanted: the font and the mirror have nothing to reach.
  class ValuesOnly : public EngineSettingsTarget {
   public:
    EngineSettings& Settings() override { return settings; }
    void SetFrameDelay(int) override {}
    void SetFontName(const std::string&) override {}
    void SetFontBold(bool) override {}
    void SetMirror(bool) override {}
    EngineSettings settings;
  } reader;
  // As in an engine: a store that cannot say counts as a first use.
  reader.settings.FirstUse = true;
  ReadEngineSettings(store, reader);
  return reader.settings;
}

int StoredCellSize(RegistryKey& store) { return TakenCellSize(StoredEngineSettings(store)); }

}  // namespace drellow
