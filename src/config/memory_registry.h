#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry_key.h"
#include "platform/registry_value.h"

namespace drellow {

// An in-memory HKEY_CURRENT_USER as the ANSI registry functions see it: text data are bytes in the
// code page. Key paths and value names compare ignoring ASCII case, and keep the spelling they were
// created with. Used by the native tests and the headless runner; loads REGEDIT4 files.
class MemoryRegistry {
 public:
  MemoryRegistry();

  // Applies a REGEDIT4 or "Windows Registry Editor Version 5.00" file. Only HKEY_CURRENT_USER
  // sections are taken; other hives are skipped. On a syntax error nothing at all is applied.
  // Only a regular file is read, and none larger than MaxRegFileSize: a settings file may come
  // from anyone, and a device, a pipe or a huge file must not hold the program. (In
  // config/settings_file.cpp, which the page leaves out: it reads no files.)
  bool LoadRegFile(const std::string& path);
  bool LoadRegText(const std::string& text);
  // Why the last load failed ("line 12: key name longer than 255 characters"); empty after one
  // that succeeded.
  const std::string& LoadError() const { return loadError_; }

  // Far above any real settings file (the store is under 2 KB).
  static constexpr std::size_t MaxRegFileSize = 1 << 20;

  // What Windows allows: a key name of 255 characters, a tree 512 levels deep. Longer or deeper
  // paths are no keys.
  static constexpr std::size_t MaxKeyNameLength = 255;
  static constexpr std::size_t MaxKeyDepth = 512;

  // Creating a key creates its missing parents; deleting one deletes its subkeys. The hive's root
  // is the empty path and always exists.
  bool KeyExists(const std::string& path) const;
  void CreateKey(const std::string& path);
  void DeleteKey(const std::string& path);

  std::optional<RegistryValue> Find(const std::string& key, const std::string& name) const;
  // Creates the key if needed. A replaced value keeps its place among the key's values.
  void SetValue(const std::string& key, const std::string& name, RegistryValue value);
  void DeleteValue(const std::string& key, const std::string& name);
  // The key's value names in the order they were first created ("" is the default value).
  std::vector<std::string> ValueNames(const std::string& key) const;
  // The same keys, spelled the same, holding the same values in the same order; the failure knobs
  // and observations below are not compared.
  bool SameContents(const MemoryRegistry& other) const;

  // Failure knobs for tests: OpenExisting fails, OpenOrCreate fails, writes of a name fail.
  bool FailOpen = false;
  bool FailCreate = false;
  void FailWriteOf(const std::string& name);

  // Observations: keys open through MemoryRegistryKey now, and the names of every write accepted
  // through one, in order.
  int OpenKeyCount() const { return openKeys_; }
  const std::vector<std::string>& WriteLog() const { return writeLog_; }

 private:
  friend class MemoryRegistryKey;

  // Names map to their entries ignoring ASCII case; the map keeps the first spelling.
  struct FoldedLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  struct NamedValue {
    std::uint64_t order = 0;  // when the name was first set: the key's listing order
    RegistryValue value;
  };
  // A tree: each key holds only its own name (as its parent's map key), so memory follows the
  // names given, not the depth they are given at.
  struct Key {
    Key() = default;
    Key(const Key& other);  // a deep copy: a copied registry shares nothing
    Key& operator=(const Key& other);
    Key(Key&&) = default;
    Key& operator=(Key&&) = default;
    ~Key() = default;

    std::map<std::string, std::unique_ptr<Key>, FoldedLess> subkeys;
    std::map<std::string, NamedValue, FoldedLess> values;
    std::uint64_t nextOrder = 0;
  };

  static std::string TooLargeError();
  const Key* FindKey(std::string_view path) const;
  Key* FindKey(std::string_view path);
  // The key, created with its missing parents; null for a path that cannot be a key.
  Key* MakeKey(std::string_view path);
  static void SetValueIn(Key& key, const std::string& name, RegistryValue value);
  bool WriteFails(const std::string& name) const;

  Key root_;
  std::set<std::string> failingWrites_;           // folded names
  int openKeys_ = 0;
  std::vector<std::string> writeLog_;
  std::string loadError_;
};

// RegistryKey over a MemoryRegistry, with the read and write rules of RegistryKey. The registry
// must outlive the key. Opening while a key is open closes that one first.
class MemoryRegistryKey : public RegistryKey {
 public:
  explicit MemoryRegistryKey(MemoryRegistry& registry) : registry_(registry) {}
  ~MemoryRegistryKey() override { MemoryRegistryKey::Close(); }
  MemoryRegistryKey(const MemoryRegistryKey&) = delete;
  MemoryRegistryKey& operator=(const MemoryRegistryKey&) = delete;

  bool OpenExisting(const std::string& path) override;
  bool OpenOrCreate(const std::string& path) override;
  void Close() override;
  bool IsOpen() const { return open_; }

  std::optional<std::int32_t> ReadInteger(const std::string& name) override;
  std::optional<std::string> ReadText(const std::string& name) override;
  bool WriteInteger(const std::string& name, std::int32_t value) override;
  bool WriteText(const std::string& name, const std::string& text) override;

 private:
  bool Write(const std::string& name, RegistryValue value);

  MemoryRegistry& registry_;
  bool open_ = false;
  std::string path_;
};

}  // namespace drellow
