#pragma once

#include <windows.h>

#include <string>

namespace drellow {

// Owns one window and hands each of its messages to Message. The window is tied to its object
// from WM_NCCREATE until WM_NCDESTROY; messages outside that span go to the default procedure.
class Window {
 public:
  // What handles the messages Message leaves alone: the plain default, or the system's dialog
  // procedure (default button, Enter and Esc, focus keeping), whose class needs DLGWINDOWEXTRA.
  enum class DefaultProcedure { Plain, Dialog };

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Registers a class whose window procedure routes to the windows' objects; the description's
  // size and procedure are filled in here. False when the class could not be registered.
  static bool RegisterWindowClass(WNDCLASSEXW description, DefaultProcedure procedure);

  // The window; null before Create and once the window has been destroyed.
  HWND Handle() const { return handle_; }

 protected:
  Window() = default;
  // Destroys a window still there. The derived object is gone by now, so the window's last
  // messages go to the default procedure.
  virtual ~Window();

  // Creates this object's window (once) of a class from RegisterWindowClass; the new window, or
  // null, also when the class of that name routes elsewhere. Messages from WM_NCCREATE on already
  // reach Message.
  HWND Create(DWORD exStyle, const wchar_t* className, const wchar_t* caption, DWORD style, int x,
              int y, int width, int height, HWND owner);
  // Destroys the window now, while its messages still reach Message.
  void Destroy();

  virtual LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // The default procedure of the window's class.
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  template <DefaultProcedure procedure>
  static LRESULT CALLBACK Route(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Detach();

  HWND handle_ = nullptr;
  DefaultProcedure procedure_ = DefaultProcedure::Plain;
};

// A window class from Window::RegisterWindowClass, unregistered when this goes out of scope.
class WindowClass {
 public:
  WindowClass(const WNDCLASSEXW& description, Window::DefaultProcedure procedure);
  ~WindowClass();
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;

  bool Registered() const { return registered_; }

 private:
  std::wstring name_;
  HINSTANCE instance_;
  bool registered_;
};

// A timer of a window: WM_TIMER with this id reaches the window every `interval` milliseconds
// while this lives.
class Timer {
 public:
  Timer(HWND window, UINT_PTR id, UINT interval) : window_(window), id_(id) {
    SetTimer(window, id, interval, nullptr);
  }
  ~Timer() { KillTimer(window_, id_); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

 private:
  HWND window_;
  UINT_PTR id_;
};

}  // namespace drellow
