#include <windows.h>

#include "windows/change_password.h"
#include "windows/config_dialog.h"
#include "windows/preview.h"
#include "windows/saver_session.h"
#include "windows/startup/command_line.h"
#include "windows/startup/run_process.h"

namespace {

// The command line carries window handles as 32-bit numbers; window handles fit in 32 bits.
HWND HandleFromNumber(std::int32_t number) {
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(number));
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace drellow;
  // Decide first, before any window of the process exists.
  const StartDecision decision = ParseCommandLine(SplitCommandLine(GetCommandLineA()), [] {
    return static_cast<WindowHandle>(GetForegroundWindow());
  });
  Activities activities;
  activities.FullScreen = [] { RunFullScreen(); };
  activities.Config = [](WindowHandle owner) { RunConfigDialog(static_cast<HWND>(owner)); };
  activities.Preview = [](std::int32_t parent) { RunPreview(HandleFromNumber(parent)); };
  activities.ChangePassword = [](std::int32_t parent) {
    RunChangePassword(HandleFromNumber(parent));
  };
  activities.SetForeground = [](WindowHandle window) {
    SetForegroundWindow(static_cast<HWND>(window));
  };
  return RunProcess(decision, activities);
}
