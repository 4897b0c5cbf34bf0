#include "platform/win32/window.h"

namespace drellow {

namespace {

LRESULT CallDefault(Window::DefaultProcedure procedure, HWND window, UINT message, WPARAM wParam,
                    LPARAM lParam) {
  return procedure == Window::DefaultProcedure::Dialog
             ? DefDlgProcW(window, message, wParam, lParam)
             : DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

template <Window::DefaultProcedure procedure>
LRESULT CALLBACK Window::Route(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // Null when the window was made without Create: it then stays with the default procedure.
    auto* self =
        static_cast<Window*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (self != nullptr) {
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      self->handle_ = window;
      self->procedure_ = procedure;
    }
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return CallDefault(procedure, window, message, wParam, lParam);
  const LRESULT result = self->Message(message, wParam, lParam);
  if (message == WM_NCDESTROY) self->Detach();
  return result;
}

bool Window::RegisterWindowClass(WNDCLASSEXW description, DefaultProcedure procedure) {
  description.cbSize = sizeof description;
  description.lpfnWndProc = procedure == DefaultProcedure::Dialog ? Route<DefaultProcedure::Dialog>
                                                                  : Route<DefaultProcedure::Plain>;
  return RegisterClassExW(&description) != 0;
}

Window::~Window() {
  if (handle_ == nullptr) return;
  const HWND window = handle_;
  Detach();
  DestroyWindow(window);
}

HWND Window::Create(DWORD exStyle, const wchar_t* className, const wchar_t* caption, DWORD style,
                    int x, int y, int width, int height, HWND owner) {
  const HWND made = CreateWindowExW(exStyle, className, caption, style, x, y, width, height, owner,
                                    nullptr, GetModuleHandleW(nullptr), this);
  // A class of that name with another procedure never tied the window to this object.
  if (made != nullptr && handle_ == nullptr) DestroyWindow(made);
  return handle_;
}

void Window::Destroy() {
  if (handle_ != nullptr) DestroyWindow(handle_);
}

LRESULT Window::Default(UINT message, WPARAM wParam, LPARAM lParam) {
  return CallDefault(procedure_, handle_, message, wParam, lParam);
}

void Window::Detach() {
  SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
  handle_ = nullptr;
}

WindowClass::WindowClass(const WNDCLASSEXW& description, Window::DefaultProcedure procedure)
    : name_(description.lpszClassName),
      instance_(description.hInstance),
      registered_(Window::RegisterWindowClass(description, procedure)) {}

WindowClass::~WindowClass() {
  if (registered_) UnregisterClassW(name_.c_str(), instance_);
}

}  // namespace drellow
