#include "platform/system_library_path.h"

namespace drellow {

std::string SystemLibraryPath(const std::string& systemDirectory, const std::string& name) {
  if (systemDirectory.empty()) return {};
  std::string path = systemDirectory;
  if (path.back() != '\\') path += '\\';
  return path + name;
}

}  // namespace drellow
