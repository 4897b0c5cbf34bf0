#include "platform/system_library_path.h"

namespace drellow {

std::string SystemLibraryPath(const std::string& systemDirectory, const std::string& name) {
  if (systemDirectory.empty()) return {};
  std::string path = systemDirectory;
  if (path.back() != '\\') path += '\\';
  return path + name;
}

ProgramCommand ExplorerCommand(const std::string& windowsDirectory, const std::string& address) {
  ProgramCommand command;
  command.program = SystemLibraryPath(windowsDirectory, "explorer.exe");
  if (command.program.empty()) return command;
  // Quoted: the directory may hold blanks.
  command.commandLine = "\"" + command.program + "\" " + address;
  return command;
}

}  // namespace drellow
