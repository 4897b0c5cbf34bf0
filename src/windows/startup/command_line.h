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

// The start-up decision: made once from the command line, then handed to the activity it picks.
struct StartDecision {
  std::int32_t RunMode = 0;
  // The second argument as a 32-bit window handle; 0 when absent or not a number.
  std::int32_t ParentWindow = 0;
  // The window in front at start, recorded for ModeConfigureChild and ModeSaver only.
  WindowHandle StartForeground = nullptr;
};

// The arguments after the program's path, split as the runtime does: blanks and control
// characters separate arguments; double quotes group characters, blanks included, and vanish.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The decision for the arguments (program path excluded).
StartDecision ParseCommandLine(const std::vector<std::string>& args,
                               const std::function<WindowHandle()>& foregroundWindow);
// ParentWindow from the second argument; 0 when it is not a number.
std::int32_t ParseParentWindow(const std::vector<std::string>& args);
// The runtime's string-to-integer conversion: leading blanks, then a signed decimal of magnitude
// at most 2147483647, or '$' and at most FFFFFFFF in hexadecimal. False for anything else.
bool StrToInt32(const std::string& text, std::int32_t& value);

// The four activities the main block chooses between, each given the part of the decision it
// needs, and the front-window setter it uses after the saver; replaced by recorders in tests.
struct Activities {
  std::function<void()> FullScreen;
  // The dialog's owner: StartForeground, null without one.
  std::function<void(WindowHandle owner)> Config;
  std::function<void(std::int32_t parentWindow)> Preview;
  std::function<void(std::int32_t parentWindow)> ChangePassword;
  std::function<void(WindowHandle)> SetForeground;
};

// Runs exactly one activity for the decision's RunMode; the process then ends with exit code 0.
void Dispatch(const StartDecision& decision, const Activities& activities);

}  // namespace drellow
