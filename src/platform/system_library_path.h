#pragma once

#include <string>

namespace drellow {

// The full path of a library in the system directory: the directory, one backslash unless it
// already ends in one, then the name. Empty when the directory is empty: nothing is to be loaded.
std::string SystemLibraryPath(const std::string& systemDirectory, const std::string& name);

// A program started by its full path, and the command line it is given.
struct ProgramCommand {
  std::string program;
  std::string commandLine;
};

// Opens an address with the explorer.exe of the Windows directory, never one the search path would
// find first (such as one beside the screen saver). Nothing to run when the directory is empty.
ProgramCommand ExplorerCommand(const std::string& windowsDirectory, const std::string& address);

}  // namespace drellow
