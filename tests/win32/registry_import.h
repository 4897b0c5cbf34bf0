#pragma once

// Registry helpers for the Windows tests: scratch keys, and copying a parsed .reg key into the real
// registry value by value.
#include <string>

#include "config/memory_registry.h"

namespace drellow::test {

// Copies every value of `fromKey` in `registry` to HKEY_CURRENT_USER\`toKey` with RegSetValueExA,
// keeping each value's type and bytes exactly (so also the types regedit would not write as
// given). Creates `toKey` as needed. Subkeys are not copied. False, creating nothing, if
// `fromKey` does not exist; false if the registry refuses a step.
bool ImportKey(const MemoryRegistry& registry, const std::string& fromKey,
               const std::string& toKey);

// Deletes HKEY_CURRENT_USER\`path` with all its subkeys; true if it is gone afterwards.
bool DeleteKeyTree(const std::string& path);

// A key under HKEY_CURRENT_USER\Software\DrellowTest that no other test or process uses, created
// empty and deleted with everything under it when the object goes.
class ScratchKey {
 public:
  ScratchKey();
  ~ScratchKey();
  ScratchKey(const ScratchKey&) = delete;
  ScratchKey& operator=(const ScratchKey&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace drellow::test
