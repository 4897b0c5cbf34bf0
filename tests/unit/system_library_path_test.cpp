#include "platform/system_library_path.h"

#include <gtest/gtest.h>

#include <string>

namespace drellow {
namespace {

struct PathCase {
  std::string directory;
  std::string name;
  std::string path;
};

TEST(SystemLibraryPath, AppendsOneBackslashAndTheName) {
  const PathCase cases[] = {
      {"C:\\WINDOWS\\SYSTEM", "MPR.DLL", "C:\\WINDOWS\\SYSTEM\\MPR.DLL"},
      {"C:\\windows\\system32", "PASSWORD.CPL", "C:\\windows\\system32\\PASSWORD.CPL"},
      // A root directory already ends in a backslash and gets no second one.
      {"C:\\", "PASSWORD.CPL", "C:\\PASSWORD.CPL"},
      {"D:\\sys\\\\", "MPR.DLL", "D:\\sys\\\\MPR.DLL"},
      // Only a backslash counts as the separator.
      {"C:/WINDOWS/", "MPR.DLL", "C:/WINDOWS/\\MPR.DLL"},
      {"X", "MPR.DLL", "X\\MPR.DLL"},
      // No directory, nothing to load: not a path relative to the current directory.
      {"", "PASSWORD.CPL", ""},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(SystemLibraryPath(c.directory, c.name), c.path) << '"' << c.directory << '"';
  }
}

TEST(ExplorerCommand, RunsTheWindowsDirectorysExplorerByItsQuotedFullPath) {
  struct Case {
    std::string directory;
    std::string program;
    std::string commandLine;
  };
  const Case cases[] = {
      {"C:\\windows", "C:\\windows\\explorer.exe",
       "\"C:\\windows\\explorer.exe\" https://drellow.example.org/"},
      {"C:\\Program Files\\Win\\", "C:\\Program Files\\Win\\explorer.exe",
       "\"C:\\Program Files\\Win\\explorer.exe\" https://drellow.example.org/"},
      // Unknown directory: nothing runs, rather than whatever "explorer" the search path finds.
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const ProgramCommand command = ExplorerCommand(c.directory, "https://drellow.example.org/");
    EXPECT_EQ(command.program, c.program) << c.directory;
    EXPECT_EQ(command.commandLine, c.commandLine) << c.directory;
  }
}

}  // namespace
}  // namespace drellow
