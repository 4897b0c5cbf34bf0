#include "platform/win32/engine_platform_win32.h"

#include <string_view>

#include "platform/hour_form.h"
#include "platform/win32/fatal_error.h"
#include "platform/win32/gdi_canvas.h"

namespace drellow {

namespace {

constexpr UINT kRunCall = WM_APP + 1;
constexpr wchar_t kClassName[] = L"DrellowMainThreadCall";

LRESULT CALLBACK CallWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunCall) {
    auto* call = reinterpret_cast<MainThreadCall*>(lParam);
    call->Run();
    // A failed frame step ends the process: make way for its box before anything else can run
    // here, such as a key press that would end the saver with exit code 0.
    if (call->error) ExpectFatal();
    return 1;
  }
  if (message == ExpectFatalMessage) {
    ExpectFatal();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

Win32EnginePlatform::Win32EnginePlatform() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = CallWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassW(&windowClass);
  window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
}

Win32EnginePlatform::~Win32EnginePlatform() = default;

Win32EnginePlatform& Win32EnginePlatform::Instance() {
  // Deliberately never destroyed (see the class comment).
  static auto* instance = new Win32EnginePlatform();
  return *instance;
}

std::unique_ptr<Bitmap> Win32EnginePlatform::MakeBitmap(int width, int height) {
  auto bitmap = std::make_unique<GdiBitmap>(width, height);
  if (!bitmap->Valid()) return nullptr;
  return bitmap;
}

void Win32EnginePlatform::SetCurrentThreadPriority(ThreadPriority priority) {
  SetThreadPriority(GetCurrentThread(), priority == ThreadPriority::Idle ? THREAD_PRIORITY_IDLE
                                                                         : THREAD_PRIORITY_NORMAL);
}

std::uint32_t Win32EnginePlatform::MillisecondsOfDay() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  return ((static_cast<std::uint32_t>(now.wHour) * 60 + now.wMinute) * 60 + now.wSecond) * 1000 +
         now.wMilliseconds;
}

WallTime Win32EnginePlatform::LocalTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // The user's own time format, read each time: a change in the control panel shows at once.
  wchar_t pattern[80] = {};
  const int length =
      GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIMEFORMAT, pattern, ARRAYSIZE(pattern));
  const std::wstring_view form(pattern, length > 0 ? static_cast<std::size_t>(length - 1) : 0);
  return WallTime{now.wHour, now.wMinute, TwelveHourWindowsPattern(form)};
}

bool Win32EnginePlatform::RunOnMainThread(const std::function<void()>& call) {
  MainThreadCall pending;
  pending.call = &call;
  if (SendMessageW(window_, kRunCall, 0, reinterpret_cast<LPARAM>(&pending)) != 1) return false;
  if (pending.error) std::rethrow_exception(pending.error);
  return true;
}

void Win32EnginePlatform::Fatal(const std::string& message) {
  ShowFatalAndExit(message, window_);
}

}  // namespace drellow
