// A form's window on Windows: one window class for every form, its controls' child
// windows in tab order with the desktop's UI font or their own, the dialog manager's keys,
// and the close request.

#include <windows.h>

#include "native.h"

namespace toolkit::win32 {

ControlTable<NativeControl>& Controls() {
  static ControlTable<NativeControl> table;
  return table;
}

namespace {

constexpr int kFirstControlId = 100;

// The desktop's standard UI font (the message font) at a given resolution.
LOGFONTW MessageFont(int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  const auto forDpi = SystemFunction<ForDpi>(L"user32.dll", "SystemParametersInfoForDpi");
  if (forDpi != nullptr &&
      forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi))) {
    return metrics.lfMessageFont;
  }
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    ThrowSystemError("cannot read the desktop's message font", GetLastError());
  }
  return metrics.lfMessageFont;
}

// A font's own settings laid over the font it would otherwise inherit: what it leaves
// unset (a height of 0, no name) stays as inherited.
LOGFONTW WithOwnSettings(LOGFONTW inherited, const TFont& own) {
  if (own.Height != 0) inherited.lfHeight = own.Height;
  if (!own.Name.empty()) lstrcpynW(inherited.lfFaceName, Widen(own.Name).data(), LF_FACESIZE);
  return inherited;
}

bool HasOwnFont(const TControl& control) { return control.Font.Height != 0 || !control.Font.Name.empty(); }

OwnedFont MakeFont(const LOGFONTW& settings, const std::string& forWhat) {
  SetLastError(0);
  OwnedFont font(CreateFontIndirectW(&settings));
  if (!font) {
    const DWORD code = GetLastError();
    ThrowSystemError("cannot create the font of " + forWhat, code);
  }
  return font;
}

}  // namespace

FormWindow* Win32Backend::WindowOf(const TForm& form) {
  for (auto& [handle, window] : windows_) {
    if (window->form == &form) return window.get();
  }
  return nullptr;
}

void Win32Backend::ShowForm(TForm& form) {
  FormWindow* window = WindowOf(form);
  if (window == nullptr) window = &CreateFormWindow(form);
  ShowWindow(window->handle, SW_SHOWNORMAL);
  UpdateWindow(window->handle);
  SetForegroundWindow(window->handle);
  if (window->focus != nullptr) SetFocus(window->focus);
}

void Win32Backend::ReleaseForm(TForm& form) {
  if (FormWindow* window = WindowOf(form)) DestroyFormWindow(*window);
}

void Win32Backend::RegisterFormClass() {
  if (classRegistered_) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &Win32Backend::WindowProcedure;
  wc.hInstance = instance_;
  wc.hIcon = icon_;
  wc.hIconSm = smallIcon_;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = kFormClass;
  if (RegisterClassExW(&wc) == 0) {
    ThrowSystemError("cannot register the window class HelloButtonForm", GetLastError());
  }
  classRegistered_ = true;
}

// Creates the form's window and its controls' windows, or none of them: a refusal by the
// system, or a control class this back-end has no native control for, raises an error and
// leaves no window, record or font behind.
FormWindow& Win32Backend::CreateFormWindow(TForm& form) {
  RegisterFormClass();
  const DWORD style = WS_OVERLAPPEDWINDOW;
  const DWORD exStyle = WS_EX_CONTROLPARENT;
  RECT frame{0, 0, form.Width(), form.Height()};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  auto window = std::make_unique<FormWindow>();
  window->backend = this;
  window->form = &form;
  window->fontSettings = WithOwnSettings(MessageFont(dpi_), form.Font);
  window->font = MakeFont(window->fontSettings, Describe(form));
  FormWindow* raw = window.get();
  pending_ = std::move(window);
  SetLastError(0);
  const HWND handle =
      CreateWindowExW(exStyle, kFormClass, Widen(form.Caption()).data(), style, form.Left(), form.Top(),
                      frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance_, raw);
  if (handle == nullptr) {
    const DWORD code = GetLastError();
    ForgetFailedWindow(raw);
    ThrowSystemError("cannot create the window of " + Describe(form), code);
  }
  try {
    // Children are created in tab order, which is the order the dialog manager tabs through.
    int id = kFirstControlId;
    for (TControl* control : form.TabSequence()) CreateControlWindow(*raw, *control, id++);
  } catch (...) {
    DestroyFormWindow(*raw);
    throw;
  }
  return *raw;
}

void Win32Backend::CreateControlWindow(FormWindow& window, TControl& control, int id) {
  const NativeControl native = Controls().For(control, "Windows");
  HFONT font = window.font.get();
  if (HasOwnFont(control)) {
    window.controlFonts.push_back(MakeFont(WithOwnSettings(window.fontSettings, control.Font),
                                           Describe(control) + " in " + Describe(*window.form)));
    font = window.controlFonts.back().get();
  }
  SetLastError(0);
  const HWND child = native.make(window, control, id);
  if (child == nullptr) {
    const DWORD code = GetLastError();
    ThrowSystemError("cannot create the window of " + Describe(control) + " in " + Describe(*window.form),
                     code);
  }
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  window.controls[id] = {&control, native.command};
  if (window.focus == nullptr) window.focus = child;
}

void Win32Backend::DestroyFormWindow(FormWindow& window) {
  const HWND handle = window.handle;
  window.form = nullptr;  // no more events reach the form
  DestroyWindow(handle);
  windows_.erase(handle);
}

// A form window that CreateWindowEx refused: its record is still pending, or, if the
// refusal came after WM_NCCREATE, filed under a handle that is already gone.
void Win32Backend::ForgetFailedWindow(const FormWindow* window) {
  pending_.reset();
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->second.get() == window) {
      windows_.erase(it);
      return;
    }
  }
}

LRESULT CALLBACK Win32Backend::WindowProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* window = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    window->handle = handle;
    SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    window->backend->windows_[handle] = std::move(window->backend->pending_);
  }
  auto* window = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
  if (window == nullptr || window->form == nullptr) return DefWindowProcW(handle, message, wParam, lParam);
  return window->backend->HandleMessage(*window, message, wParam, lParam);
}

LRESULT Win32Backend::HandleMessage(FormWindow& window, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND handle = window.handle;
  switch (message) {
    case WM_COMMAND: {
      const auto it = window.controls.find(LOWORD(wParam));
      if (it != window.controls.end()) {
        const FormWindow::Control target = it->second;
        RunEventHandler([target, wParam] { target.command(*target.control, HIWORD(wParam)); });
        return 0;
      }
      break;
    }
    case DM_GETDEFID: {
      // Enter presses the focused control, or else the first one.
      const HWND focus = GetFocus();
      const int id = focus != nullptr && GetParent(focus) == handle ? GetDlgCtrlID(focus) : 0;
      if (window.controls.count(id) != 0) return MAKELRESULT(id, DC_HASDEFID);
      if (!window.controls.empty()) return MAKELRESULT(window.controls.begin()->first, DC_HASDEFID);
      return 0;
    }
    case WM_ACTIVATE:
      // Keep the focused control across deactivation, as dialogs do.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(handle, focus)) window.focus = focus;
      } else if (window.focus != nullptr) {
        SetFocus(window.focus);
      }
      return 0;
    case WM_SETFOCUS:
      if (window.focus != nullptr) SetFocus(window.focus);
      return 0;
    case WM_CLOSE: {
      TForm* form = window.form;
      RunEventHandler([form] { form->Close(); });
      // Closing may have released the form and freed this window's record with it: look
      // the window up again rather than touch the record.
      const auto it = windows_.find(handle);
      if (it != windows_.end() && it->second->form != nullptr && !it->second->form->Visible()) {
        ShowWindow(handle, SW_HIDE);
      }
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(handle, message, wParam, lParam);
}

}  // namespace toolkit::win32
