// Reading a settings file from disk, kept apart from the .reg parser: the page reads no files,
// and its C library has no file system (scripts/web leaves this file out).
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "config/memory_registry.h"

namespace drellow {

bool MemoryRegistry::LoadRegFile(const std::string& path) {
  // Checked before opening: opening a pipe or a device could block, reading one never end.
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error) {
    loadError_ = "cannot open it: " + error.message();
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    loadError_ = std::filesystem::is_directory(status) ? "a directory, not a settings file"
                                                       : "not a regular file";
    return false;
  }
  const auto tooLarge = [this] {
    loadError_ = TooLargeError();
    return false;
  };
  const auto size = std::filesystem::file_size(path, error);
  if (!error && size > MaxRegFileSize) return tooLarge();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    loadError_ = "cannot open it: " + std::error_code(errno, std::generic_category()).message();
    return false;
  }
  // One byte beyond the cap tells a file that grew (or claims no size, as /proc's do) from one
  // that fits.
  std::string text(MaxRegFileSize + 1, '\0');
  const std::size_t read = std::fread(text.data(), 1, text.size(), file);
  const bool failed = std::ferror(file) != 0;
  const int readError = errno;
  std::fclose(file);
  if (failed) {
    loadError_ = "cannot read it: " + std::error_code(readError, std::generic_category()).message();
    return false;
  }
  if (read > MaxRegFileSize) return tooLarge();
  text.resize(read);
  text.shrink_to_fit();
  return LoadRegText(text);
}

}  // namespace drellow
