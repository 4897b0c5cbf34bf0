#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace drellow {

using WindowHandle = void*;

enum RunModeValue : std::int32_t {
  ModeConfigure = 1,
  ModeConfigureChild = 2,
  ModeSaver = 3,
  ModePreview = 4,
  ModeChangePassword = 5,
};

// Decided once at start-up and only read afterwards.
extern std::int32_t RunMode;
extern std::int32_t ParentWindow;
extern WindowHandle StartForeground;

// The arguments after the program's path, split as the runtime does: blanks and control
// characters separate arguments; double quotes group characters, blanks included, and vanish.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Sets RunMode, ParentWindow and StartForeground from the arguments (program path excluded).
void ParseCommandLine(const std::vector<std::string>& args,
                      const std::function<WindowHandle()>& foregroundWindow);
// ParentWindow from the second argument; 0 when it is not a number.
void ParseParentWindow(const std::vector<std::string>& args);
// The runtime's string-to-integer conversion: leading blanks, then a signed decimal of magnitude
// at most 2147483647, or '$' and at most FFFFFFFF in hexadecimal. False for anything else.
bool StrToInt32(const std::string& text, std::int32_t& value);

// The four activities the main block chooses between, and the front-window setter it uses after
// the saver; replaced by recorders in tests.
struct Activities {
  std::function<void()> FullScreen;
  std::function<void()> Config;
  std::function<void()> Preview;
  std::function<void()> ChangePassword;
  std::function<void(WindowHandle)> SetForeground;
};

// Runs exactly one activity for RunMode; the process then ends with exit code 0.
void Dispatch(const Activities& activities);

}  // namespace drellow
