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

}  // namespace
}  // namespace drellow
