#pragma once

#include <windows.h>

#include <string>

namespace drellow {

// A library of the system directory, loaded at run time by its full path and freed when this
// goes out of scope. Nothing is loaded when the system directory cannot be had.
class SystemLibrary {
 public:
  explicit SystemLibrary(const std::string& name);
  ~SystemLibrary();
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;

  bool Loaded() const { return module_ != nullptr; }
  // The exported function `name` as a pointer of type Function, or null (also when not loaded).
  template <class Function>
  Function Entry(const char* name) const {
    // Through a plain function pointer type, which may be cast to any other without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(RawEntry(name)));
  }

  // GetSystemDirectoryA into a buffer of MAX_PATH characters; empty when the call fails or the
  // directory does not fit.
  static std::string SystemDirectory();

 private:
  FARPROC RawEntry(const char* name) const;

  HMODULE module_ = nullptr;
};

}  // namespace drellow
