#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "config/settings_store.h"
#include "platform/win32/monitors.h"
#include "platform/win32/window.h"
#include "windows/display_watch.h"
#include "windows/full_screen.h"

namespace drellow {

// One run of the full-screen saver over every monitor. It owns what there is one of: the close
// request and the password question, the grace count and its timer, the display watch, the hidden
// cursor and the screen-saver flag; and one TfrmFullScreen per monitor. Input on any form ends
// the saver once for all: one password question, on the monitor of the input; every engine
// stopped, the flag cleared and the cursor shown once. A change of the monitors while the saver
// runs is taken as a close request, as a key press would be.
class SaverSession {
 public:
  static constexpr int FullGrace = 6;

  // The monitors to cover, the primary one first; the real list is ScreenMonitors. Tests pass
  // layouts the system cannot show.
  using MonitorList = std::function<std::vector<Monitor>()>;
  // The primary monitor as the screen metrics give it, at (0, 0), then every other monitor.
  static std::vector<Monitor> ScreenMonitors();

  // Which monitors rain, asked once per session; the real one is StoredMonitors. Tests pass
  // their own.
  using MonitorsSetting = MonitorChoice (*)();
  // From the settings store in the registry, read as an engine reads it.
  static MonitorChoice StoredMonitors();

  // Makes the primary monitor's form, then one for each other monitor: black and without an
  // engine when only the primary monitor rains. When the primary form's window or device context
  // cannot be had, the session is Failed: it hides no cursor, starts no timer and no engine, and
  // makes no other form. A monitor whose form cannot be made stays uncovered.
  explicit SaverSession(TfrmFullScreen::EngineStarter startEngine = TfrmFullScreen::StartRainEngine,
                        TfrmFullScreen::DcGetter getDc = GetDC,
                        const MonitorList& monitors = ScreenMonitors,
                        TfrmFullScreen::CellSideOf cellSide = TfrmFullScreen::StoredCellSide,
                        MonitorsSetting monitorsSetting = StoredMonitors);
  ~SaverSession();
  SaverSession(const SaverSession&) = delete;
  SaverSession& operator=(const SaverSession&) = delete;

  // Shows every form, the primary one last and active with the focus, and starts their engines.
  void Show();
  // The framework's close: FormClose, then the end of the message loop.
  void Close();
  bool Closed() const { return closed_; }
  bool Failed() const { return Primary().Failed(); }

  // The primary monitor's form, there even when it failed.
  TfrmFullScreen& Primary() const { return *forms_.front(); }
  // Every form, the primary one first.
  const std::vector<std::unique_ptr<TfrmFullScreen>>& Forms() const { return forms_; }

  // What the forms hand on. `from` is the form with the input, which owns the password question.
  void RequestClose(HWND from);
  void MouseActivity(HWND from);
  void Timer1Timer() { GraceCount = FullGrace; }
  void FormClose();
  void CloseSaver();
  // WM_DISPLAYCHANGE, heard by any form.
  void DisplayChanged(HWND from);
  // The display watch's notifications, heard by any form; true when `message` was one.
  bool WatchMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // Nobody can see the saver (display off, session away): its engines rest.
  bool Unseen() const { return watch_ && watch_->Unseen(); }

  // Mouse moves or releases still tolerated before a close request, on all monitors together.
  std::int32_t GraceCount = FullGrace;

 private:
  bool EnginesRunning() const;
  void StopEngines();

  TfrmFullScreen::EngineStarter startEngine_;
  TfrmFullScreen::CellSideOf cellSide_;
  MonitorList monitors_;
  // The monitors' rectangles when the forms were made, or when a change was last acted on.
  std::vector<RECT> layout_;
  std::vector<std::unique_ptr<TfrmFullScreen>> forms_;
  std::optional<Timer> timer1_;
  // While nobody can see the saver (display off, session away) its engines rest.
  std::optional<DisplayWatch> watch_;
  bool closed_ = false;
  // The password question is open: input on another form asks no second one.
  bool asking_ = false;
};

// ModeSaver: the saver session and its message loop; returns when the session has closed.
void RunFullScreen(const TfrmFullScreen::EngineStarter& startEngine);
// The same with the rain engine, timing its frames when DRELLOW_STATS names a file.
void RunFullScreen();

}  // namespace drellow
