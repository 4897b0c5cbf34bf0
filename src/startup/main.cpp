#include <windows.h>

#include "config/config_dialog.h"
#include "startup/command_line.h"
#include "startup/run_process.h"
#include "windows/change_password.h"
#include "windows/full_screen.h"
#include "windows/preview.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace drellow;
  // Decide first, before any window of the process exists.
  ParseCommandLine(SplitCommandLine(GetCommandLineA()),
                   [] { return static_cast<WindowHandle>(GetForegroundWindow()); });
  Activities activities;
  activities.FullScreen = [] { RunFullScreen(); };
  activities.Config = RunConfigDialog;
  activities.Preview = [] { RunPreview(); };
  activities.ChangePassword = RunChangePassword;
  activities.SetForeground = [](WindowHandle window) {
    SetForegroundWindow(static_cast<HWND>(window));
  };
  return RunProcess(activities);
}
