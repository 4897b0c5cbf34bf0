#pragma once

#include <string>

namespace drellow {

// The full path of a library in the system directory: the directory, one backslash unless it
// already ends in one, then the name. Empty when the directory is empty: nothing is to be loaded.
std::string SystemLibraryPath(const std::string& systemDirectory, const std::string& name);

}  // namespace drellow
