#include "windows/config_dialog.h"

#include <windows.h>
// After windows.h.
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "config/config_form.h"
#include "config/dialog_store.h"
#include "config/katakana.h"
#include "config/palette.h"
#include "config/settings_store.h"
#include "platform/pixel_density.h"
#include "platform/system_library_path.h"
#include "platform/win32/gdi_canvas.h"
#include "platform/win32/monitors.h"
#include "platform/win32/registry_key_win32.h"
#include "platform/win32/system_library.h"
#include "platform/win32/window.h"

namespace drellow {

namespace {

constexpr wchar_t kClassName[] = L"TfrmConfig";
constexpr int kFirstControlId = 1000;
constexpr COLORREF kLinkColor = RGB(0, 0, 255);
// The font list drops down this many entries.
constexpr int kDropDownCount = 8;
// A thumb short enough to leave room for the ticks below it in a bar 22 pixels high.
constexpr int kThumbLength = 14;
// The colour list's last entry, for any colour without a name.
constexpr char kOtherColour[] = "Other";

using ChooseColorProc = BOOL(WINAPI*)(LPCHOOSECOLORW);

struct FontDeleter {
  void operator()(HFONT font) const { DeleteObject(font); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ~ScreenDc() { ReleaseDC(nullptr, dc_); }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC Handle() const { return dc_; }

 private:
  HDC dc_;
};

// The dialog's window class. Dialog extra bytes let the window use the system's dialog
// procedure: default button, Enter and Esc, focus keeping.
WNDCLASSEXW DialogClass() {
  WNDCLASSEXW windowClass{};
  windowClass.cbWndExtra = DLGWINDOWEXTRA;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hIcon = LoadIconW(windowClass.hInstance, L"MAINICON");
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  return windowClass;
}

// The dialog's texts are ANSI; its window takes them as the system would convert them.
std::wstring Widened(std::string_view text) {
  const int length =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

int CALLBACK AddFontFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM list) {
  const char* face = font->lfFaceName;
  // Vertical ('@') faces are the same fonts turned sideways; each face is listed once.
  if (face[0] == '\0' || face[0] == '@') return 1;
  const HWND combo = reinterpret_cast<HWND>(list);
  if (SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(face)) == CB_ERR) {
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face));
  }
  return 1;
}

std::string WindowTextOf(HWND window) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

class TfrmConfig : public ConfigView, public Window {
 public:
  explicit TfrmConfig(HWND owner)
      : owner_(owner), windowClass_(DialogClass(), DefaultProcedure::Dialog) {}
  // While the form still handles the window's messages, and before the window's class goes.
  ~TfrmConfig() override { Destroy(); }

  // Creates the dialog, shows it and runs the message loop until it has closed.
  void Run();

  // ConfigView
  void SetPosition(std::string_view trackBar, int position) override {
    SendMessageA(Control(trackBar), TBM_SETPOS, TRUE, position);
  }
  int Position(std::string_view trackBar) override {
    return static_cast<int>(SendMessageA(Control(trackBar), TBM_GETPOS, 0, 0));
  }
  void SetChecked(std::string_view checkBox, bool on) override {
    SendMessageA(Control(checkBox), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  bool Checked(std::string_view checkBox) override {
    return SendMessageA(Control(checkBox), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  void SetText(std::string_view edit, const std::string& text) override {
    SetWindowTextA(Control(edit), text.c_str());
  }
  std::string Text(std::string_view edit) override { return WindowTextOf(Control(edit)); }
  void SelectFont(const std::string& name) override {
    const HWND list = Control("ComboBoxFonts");
    // The list's own search: the first entry equal to the name, ignoring case.
    const LRESULT found = SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageA(list, CB_SETCURSEL, found == CB_ERR ? static_cast<WPARAM>(-1) : found, 0);
  }
  std::string SelectedFont() override {
    const HWND list = Control("ComboBoxFonts");
    const LRESULT index = SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return {};
    const LRESULT length = SendMessageA(list, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR) return {};
    std::string name(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT copied =
        SendMessageA(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(name.data()));
    name.resize(copied == CB_ERR ? 0 : static_cast<std::size_t>(copied));
    return name;
  }
  void SetSizeLabel(const std::string& caption) override {
    const HWND label = Control("LabelFontSize");
    SetWindowTextA(label, caption.c_str());
    FitLabel(label, *FindFormControl("LabelFontSize"));
  }
  void SetEnabled(std::string_view control, bool enabled) override {
    EnableWindow(Control(control), enabled ? TRUE : FALSE);
  }
  void SetColour(std::uint32_t colour) override;
  std::uint32_t Colour() override { return colour_; }

 private:
  using Handler = void (TfrmConfig::*)();

  static LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR id, DWORD_PTR form);
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;

  void CreateParams(DWORD& style, DWORD& exStyle, HWND& owner);
  void CreateControls(std::string_view parentName, HWND parent);
  HWND CreateControl(const ControlRow& entry, HWND parent);
  // Everything about a control that depends on the density: place, size and font.
  void LayOut(HWND control, const ControlRow& entry);
  int WindowHeight(const ControlRow& entry) const;
  void MakeFont();
  // WM_DPICHANGED: the dialog moved to a monitor of another density, or the scaling changed.
  void ChangeDensity(int dpi, const RECT& suggested);
  int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }
  void FitLabel(HWND label, const ControlRow& entry);
  // The swatch: the chosen colour's shades side by side on black, as the rain draws them.
  void PaintSwatch(const DRAWITEMSTRUCT& item) const;
  HWND Control(std::string_view name) const {
    const auto found = controls_.find(name);
    return found == controls_.end() ? nullptr : found->second;
  }
  const ControlRow* RowOf(HWND control) const {
    const auto found = rows_.find(control);
    return found == rows_.end() ? nullptr : found->second;
  }
  // Runs the handler bound to an event by name in the form description.
  void Fire(std::string_view event);
  void Close();

  // Handlers.
  void FormCreate();
  void FormClose();
  void butOKClick();
  void butCancelClick();
  void TrackBarSizeChange() { drellow::TrackBarSizeChange(*this); }
  void Label2Click();
  void CheckBoxA7Click() { UpdateCustomControls(); }
  void GroupBoxCustomClick();
  void UpdateCustomControls() { drellow::UpdateCustomControls(*this); }
  void ComboBoxColourChange();
  void butColourClick();
  // Says when neither the chosen face nor the fallback can draw the katakana.
  void UpdateKatakanaNote();

  // The window in front at start, which owns the dialog; null for none.
  HWND owner_;
  // Registered for the dialog's lifetime.
  WindowClass windowClass_;
  int dpi_ = 96;
  FontHandle font_;
  std::map<std::string_view, HWND, std::less<>> controls_;
  std::map<HWND, const ControlRow*> rows_;
  int nextId_ = kFirstControlId;
  bool closed_ = false;
  std::uint32_t colour_ = defaults::FontColour;
  // The colour picker's own sixteen custom colours, kept while the dialog is open.
  COLORREF customColours_[16] = {};
  bool FirstUse = false;
};

void TfrmConfig::Run() {
  INITCOMMONCONTROLSEX common{sizeof common, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&common);
  // The dialog opens centred on the primary monitor, at that monitor's density.
  dpi_ = UsablePixelsPerInch(
      MonitorPixelsPerInch(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)));
  MakeFont();

  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  HWND owner = nullptr;
  CreateParams(style, exStyle, owner);
  RECT frame{0, 0, Scale(ConfigForm.clientWidth), Scale(ConfigForm.clientHeight)};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  Create(exStyle, kClassName, Widened(ConfigForm.caption).c_str(), style, left, top, width, height,
         owner);
  if (!Handle()) {
    FormClose();
    return;
  }
  CreateControls("", Handle());
  FormCreate();

  ShowWindow(Handle(), SW_SHOWNORMAL);
  UpdateWindow(Handle());
  if (HWND first = GetNextDlgTabItem(Handle(), nullptr, FALSE)) SetFocus(first);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (Handle() && IsDialogMessageA(Handle(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// The window-creation hook: the window in front at start owns the dialog and is kept disabled
// while the dialog is open.
void TfrmConfig::CreateParams(DWORD&, DWORD&, HWND& owner) {
  const HWND front = owner_;
  if (!front) return;
  owner = front;
  EnableWindow(front, FALSE);
}

void TfrmConfig::MakeFont() {
  font_.reset(CreateFontA(-MulDiv(ConfigForm.fontPoints, dpi_, 72), 0, 0, 0, FW_NORMAL, FALSE,
                          FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                          std::string(ConfigForm.fontFace).c_str()));
}

void TfrmConfig::ChangeDensity(int dpi, const RECT& suggested) {
  if (!Handle()) return;
  dpi_ = UsablePixelsPerInch(dpi);
  // The controls still use the old font until each has the new one.
  const FontHandle old = std::move(font_);
  MakeFont();
  for (const auto& [control, entry] : rows_) LayOut(control, *entry);
  SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(Handle(), nullptr, TRUE);
}

void TfrmConfig::CreateControls(std::string_view parentName, HWND parent) {
  // Created in tab order, so each parent's z-order is its tab order.
  for (const ControlRow* entry : FormChildren(parentName)) {
    const HWND control = CreateControl(*entry, parent);
    if (entry->kind == ControlKind::GroupBox) CreateControls(entry->name, control);
  }
}

HWND TfrmConfig::CreateControl(const ControlRow& entry, HWND parent) {
  using namespace control_flag;
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  DWORD exStyle = 0;
  const char* windowClass = "";
  std::string caption(entry.caption);
  int id = nextId_++;
  switch (entry.kind) {
    case ControlKind::Button:
      windowClass = "BUTTON";
      style |= WS_TABSTOP | (entry.Has(DefaultButton) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      if (entry.Has(DefaultButton)) id = IDOK;
      if (entry.Has(CancelButton)) id = IDCANCEL;
      break;
    case ControlKind::GroupBox:
      // A container: its controls are its children, placed relative to it.
      windowClass = "BUTTON";
      style |= BS_GROUPBOX | WS_CLIPCHILDREN;
      exStyle |= WS_EX_CONTROLPARENT;
      break;
    case ControlKind::Label:
      windowClass = "STATIC";
      style |= SS_NOPREFIX;
      if (entry.Has(RightAligned)) {
        style |= SS_RIGHT;
      } else {
        style |= entry.Has(WordWrap) ? SS_LEFT : SS_LEFTNOWORDWRAP;
      }
      if (entry.Has(Link)) {
        style |= SS_NOTIFY;
        caption = DRELLOW_HOMEPAGE;
      }
      break;
    case ControlKind::TrackBar:
      windowClass = TRACKBAR_CLASSA;
      style |= WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM | TBS_FIXEDLENGTH;
      break;
    case ControlKind::CheckBox:
      windowClass = "BUTTON";
      style |= WS_TABSTOP | BS_AUTOCHECKBOX;
      break;
    case ControlKind::ComboBox:
      windowClass = "COMBOBOX";
      style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT;
      break;
    case ControlKind::Edit:
      windowClass = "EDIT";
      style |= WS_TABSTOP | ES_AUTOHSCROLL;
      exStyle |= WS_EX_CLIENTEDGE;
      break;
    case ControlKind::RadioButton:
      windowClass = "BUTTON";
      style |= WS_TABSTOP | BS_AUTORADIOBUTTON;
      if (entry.Has(GroupStart)) style |= WS_GROUP;
      break;
    case ControlKind::ColourList:
      windowClass = "COMBOBOX";
      style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
      break;
    case ControlKind::Swatch:
      windowClass = "BUTTON";
      style |= WS_TABSTOP | BS_OWNERDRAW;
      break;
  }
  const HWND control = CreateWindowExA(exStyle, windowClass, caption.c_str(), style,
                                       Scale(entry.left), Scale(entry.top), Scale(entry.width),
                                       WindowHeight(entry), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleA(nullptr), nullptr);
  if (!control) return nullptr;
  controls_[entry.name] = control;
  rows_[control] = &entry;
  LayOut(control, entry);

  switch (entry.kind) {
    case ControlKind::GroupBox:
      SetWindowSubclass(control, ContainerProc, 1, reinterpret_cast<DWORD_PTR>(this));
      break;
    case ControlKind::TrackBar:
      SendMessageA(control, TBM_SETRANGE, FALSE, MAKELPARAM(0, entry.rangeMax));
      SendMessageA(control, TBM_SETLINESIZE, 0, 1);
      SendMessageA(control, TBM_SETPAGESIZE, 0, 1);
      SendMessageA(control, TBM_SETPOS, TRUE, entry.position);
      break;
    case ControlKind::Edit:
      SendMessageA(control, EM_SETLIMITTEXT, 0, 0);
      break;
    case ControlKind::ColourList:
      for (const NamedColour& named : NamedColours) {
        SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(named.Name));
      }
      SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kOtherColour));
      break;
    default:
      break;
  }
  return control;
}

int TfrmConfig::WindowHeight(const ControlRow& entry) const {
  // A combo box's window includes the list that drops down.
  if (entry.kind == ControlKind::ComboBox || entry.kind == ControlKind::ColourList) {
    return Scale(entry.height) + kDropDownCount * Scale(14) + 2;
  }
  return Scale(entry.height);
}

void TfrmConfig::LayOut(HWND control, const ControlRow& entry) {
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
  switch (entry.kind) {
    case ControlKind::Label:
      FitLabel(control, entry);
      return;
    case ControlKind::TrackBar:
      SendMessageA(control, TBM_SETTHUMBLENGTH, Scale(kThumbLength), 0);
      break;
    case ControlKind::ComboBox:
    case ControlKind::ColourList:
      SendMessageA(control, CB_SETITEMHEIGHT, 0, Scale(14));
      break;
    default:
      break;
  }
  SetWindowPos(control, nullptr, Scale(entry.left), Scale(entry.top), Scale(entry.width),
               WindowHeight(entry), SWP_NOZORDER | SWP_NOACTIVATE);
}

// A label that does not wrap grows to show its whole caption in the font actually used: left-
// aligned ones to the right, right-aligned ones to the left. Never smaller than the form says.
void TfrmConfig::FitLabel(HWND label, const ControlRow& entry) {
  const std::string caption = WindowTextOf(label);
  SIZE extent{};
  // A label that wraps keeps the form's width.
  if (!entry.Has(control_flag::WordWrap)) {
    ScreenDc screen;
    const HGDIOBJ previous = SelectObject(screen.Handle(), font_.get());
    GetTextExtentPoint32A(screen.Handle(), caption.c_str(), static_cast<int>(caption.size()),
                          &extent);
    SelectObject(screen.Handle(), previous);
  }
  const int width = std::max<int>(Scale(entry.width), extent.cx);
  int left = Scale(entry.left);
  if (entry.Has(control_flag::RightAligned)) left = Scale(entry.left + entry.width) - width;
  SetWindowPos(label, nullptr, left, Scale(entry.top), width, Scale(entry.height),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void TfrmConfig::Fire(std::string_view event) {
  static const std::map<std::string_view, Handler> handlers = {
      {"butOKClick", &TfrmConfig::butOKClick},
      {"butCancelClick", &TfrmConfig::butCancelClick},
      {"TrackBarSizeChange", &TfrmConfig::TrackBarSizeChange},
      {"Label2Click", &TfrmConfig::Label2Click},
      {"CheckBoxA7Click", &TfrmConfig::CheckBoxA7Click},
      {"GroupBoxCustomClick", &TfrmConfig::GroupBoxCustomClick},
      {"ComboBoxColourChange", &TfrmConfig::ComboBoxColourChange},
      {"butColourClick", &TfrmConfig::butColourClick},
  };
  const auto found = handlers.find(event);
  if (found != handlers.end()) (this->*found->second)();
}

void TfrmConfig::FormCreate() {
  const HWND list = Control("ComboBoxFonts");
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  {
    ScreenDc screen;
    LOGFONTA all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(screen.Handle(), &all, AddFontFace, reinterpret_cast<LPARAM>(list), 0);
  }
  Win32RegistryKey store;
  FirstUse = ReadDialogSettings(store, *this);
  UpdateKatakanaNote();
}

void TfrmConfig::UpdateKatakanaNote() {
  std::string chosen = SelectedFont();
  // No face selected: the engine would read the built-in one.
  if (chosen.empty()) chosen = defaults::FontName;
  const std::string_view note = KatakanaNote(chosen, [](std::string_view face) {
    return FaceHasGlyphsFor(std::string(face), AllKatakana);
  });
  SetWindowTextA(Control("LabelKatakana"), std::string(note).c_str());
}

void TfrmConfig::FormClose() {
  const HWND front = owner_;
  if (!front) return;
  EnableWindow(front, TRUE);
  SetForegroundWindow(front);
}

void TfrmConfig::butOKClick() {
  std::optional<std::string> failed;
  {
    Win32RegistryKey store;
    failed = WriteDialogSettings(store, *this);
  }
  if (failed) {
    const std::string text = "Failed to set data for '" + *failed + "'";
    MessageBoxA(Handle(), text.c_str(), "Drellow", MB_OK | MB_ICONERROR);
  }
  Close();
}

void TfrmConfig::butCancelClick() {
  Close();
}

void TfrmConfig::Label2Click() {
  char windows[MAX_PATH] = {};
  const UINT length = GetSystemWindowsDirectoryA(windows, MAX_PATH);
  // A fixed address from the build, never user input.
  const ProgramCommand command = ExplorerCommand(length > 0 && length < MAX_PATH ? windows : "",
                                                 std::string(DRELLOW_HOMEPAGE) + "/");
  if (command.program.empty()) return;
  std::string commandLine = command.commandLine;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION started{};
  if (CreateProcessA(command.program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                     nullptr, nullptr, &startup, &started)) {
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
  }
}

void TfrmConfig::GroupBoxCustomClick() {
  SetChecked("CheckBoxA7", true);
  UpdateCustomControls();
}

void TfrmConfig::SetColour(std::uint32_t colour) {
  colour_ = colour & 0x00FFFFFFu;
  const auto named = std::find_if(NamedColours.begin(), NamedColours.end(),
                                  [this](const NamedColour& n) { return n.Colour == colour_; });
  SendMessageA(Control("ComboBoxColour"), CB_SETCURSEL,
               static_cast<WPARAM>(named - NamedColours.begin()), 0);
  InvalidateRect(Control("PaintBoxColour"), nullptr, FALSE);
}

void TfrmConfig::ComboBoxColourChange() {
  const LRESULT index = SendMessageA(Control("ComboBoxColour"), CB_GETCURSEL, 0, 0);
  if (index >= 0 && static_cast<std::size_t>(index) < NamedColours.size()) {
    SetColour(NamedColours[static_cast<std::size_t>(index)].Colour);
  } else {
    butColourClick();
  }
}

void TfrmConfig::butColourClick() {
  // Loaded by its full path only when wanted, like every library the system may not have mapped.
  const SystemLibrary library("comdlg32.dll");
  const auto choose = library.Entry<ChooseColorProc>("ChooseColorW");
  CHOOSECOLORW choice{};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = Handle();
  choice.rgbResult = colour_;
  choice.lpCustColors = customColours_;
  choice.Flags = CC_RGBINIT | CC_FULLOPEN;
  // Without the picker, or when it is cancelled, the colour stays; the list shows it again.
  SetColour(choose != nullptr && choose(&choice) ? choice.rgbResult : colour_);
}

void TfrmConfig::PaintSwatch(const DRAWITEMSTRUCT& item) const {
  const RECT& all = item.rcItem;
  FillRect(item.hDC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const Palette palette = PaletteOf(colour_);
  const std::uint32_t shades[] = {palette.Faded, palette.Trail, palette.HeadDim,
                                  palette.HeadBright};
  const int gap = Scale(3);
  const int width = all.right - all.left - gap;
  for (int i = 0; i < 4; ++i) {
    RECT band{all.left + gap + width * i / 4, all.top + gap, all.left + width * (i + 1) / 4,
              all.bottom - gap};
    // 0x00BBGGRR is a COLORREF as it stands.
    const HBRUSH brush = CreateSolidBrush(shades[i]);
    FillRect(item.hDC, &band, brush);
    DeleteObject(brush);
  }
  if (item.itemState & ODS_FOCUS) {
    RECT focus = all;
    InflateRect(&focus, -1, -1);
    SetTextColor(item.hDC, RGB(255, 255, 255));
    SetBkColor(item.hDC, RGB(0, 0, 0));
    DrawFocusRect(item.hDC, &focus);
  }
}

// Every way of closing ends here: the owner is usable again before the dialog goes, so it is the
// window that comes to the front.
void TfrmConfig::Close() {
  if (closed_ || !Handle()) return;
  closed_ = true;
  FormClose();
  Destroy();
}

LRESULT TfrmConfig::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      if (HIWORD(wParam) == CBN_SELCHANGE &&
          reinterpret_cast<HWND>(lParam) == Control("ComboBoxColour")) {
        ComboBoxColourChange();
        return 0;
      }
      if (HIWORD(wParam) == CBN_SELCHANGE &&
          reinterpret_cast<HWND>(lParam) == Control("ComboBoxFonts")) {
        UpdateKatakanaNote();
        return 0;
      }
      if (HIWORD(wParam) != BN_CLICKED) break;  // also STN_CLICKED
      const int id = LOWORD(wParam);
      // Enter and Esc arrive as IDOK and IDCANCEL, with or without the button's handle.
      HWND control = reinterpret_cast<HWND>(lParam);
      if (id == IDOK || id == IDCANCEL) control = GetDlgItem(Handle(), id);
      if (const ControlRow* entry = RowOf(control)) Fire(entry->event);
      return 0;
    }
    case WM_HSCROLL:
      // Only the user moves a track bar this way; positions set from code send nothing.
      if (const ControlRow* entry = RowOf(reinterpret_cast<HWND>(lParam))) Fire(entry->event);
      return 0;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == Control("Label2")) {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, kLinkColor);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wParam) == Control("Label2") && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_UPARROW));
        return TRUE;
      }
      break;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.hwndItem != Control("PaintBoxColour")) break;
      PaintSwatch(item);
      return TRUE;
    }
    case WM_DPICHANGED:
      ChangeDensity(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CLOSE:
      // The close box and the system menu: like Cancel.
      butCancelClick();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

// Group boxes hold controls; what those controls tell their parent goes on to the dialog. The
// custom-characters box also takes clicks, which a group box normally lets fall through.
LRESULT CALLBACK TfrmConfig::ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR id, DWORD_PTR data) {
  auto* form = reinterpret_cast<TfrmConfig*>(data);
  const ControlRow* entry = form->RowOf(window);
  const bool clickable = entry && !entry->event.empty();
  switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_DRAWITEM:
      if (form->Handle()) return SendMessageA(form->Handle(), message, wParam, lParam);
      break;
    case WM_NCHITTEST:
      if (clickable) return HTCLIENT;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!clickable) break;
      SetCapture(window);
      return 0;
    case WM_LBUTTONUP: {
      if (!clickable) break;
      if (GetCapture() != window) return 0;
      ReleaseCapture();
      RECT client;
      GetClientRect(window, &client);
      const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (PtInRect(&client, at)) form->Fire(entry->event);
      return 0;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, ContainerProc, id);
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

void RunConfigDialog(HWND owner) {
  TfrmConfig frmConfig(owner);
  frmConfig.Run();
}

}  // namespace drellow
