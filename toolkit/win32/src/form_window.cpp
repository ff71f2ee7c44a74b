// A form's window on Windows: one window class for every form, its controls' child
// windows in tab order with the desktop's UI font laid under their own, the dialog
// manager's keys, the close request, and every change the core makes after showing.

#include <windows.h>

#include <algorithm>
#include <utility>

#include "native.h"
#include "toolkit/application.h"

namespace toolkit::win32 {
namespace {

constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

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

// The font the core says a control or form is shown in, over the desktop's message font
// for what it leaves unset.
OwnedFont MakeFont(int dpi, const TFont& shown, const std::string& forWhat) {
  LOGFONTW settings = MessageFont(dpi);
  if (shown.Height != 0) settings.lfHeight = shown.Height;
  if (!shown.Name.empty()) lstrcpynW(settings.lfFaceName, Widen(shown.Name).data(), LF_FACESIZE);
  SetLastError(0);
  OwnedFont font(CreateFontIndirectW(&settings));
  if (!font) {
    const DWORD code = GetLastError();
    ThrowSystemError("cannot create the font of " + forWhat, code);
  }
  return font;
}

void SetText(HWND handle, const std::string& text, const std::string& ofWhat) {
  if (!SetWindowTextW(handle, Widen(text).data())) {
    const DWORD code = GetLastError();
    ThrowSystemError("cannot set the text of " + ofWhat, code);
  }
}

// "Button1 (TButton) in Form1 (TForm1)"
std::string DescribeIn(const TControl& control, const FormWindow& window) {
  return Describe(control) + " in " + Describe(*window.form);
}

}  // namespace

FormWindow::Control* FormWindow::EntryOf(const TControl& control) {
  for (Control& entry : controls) {
    if (entry.control == &control) return &entry;
  }
  return nullptr;
}

FormWindow::Control* FormWindow::EntryOfHandle(HWND handle) {
  for (Control& entry : controls) {
    if (entry.handle == handle) return &entry;
  }
  return nullptr;
}

FormWindow::Control* FormWindow::EntryOfId(int id) {
  for (Control& entry : controls) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

FormWindow* Win32Backend::WindowOf(const TForm* form) {
  if (form == nullptr) return nullptr;
  for (const auto& window : windows_) {
    if (window->form == form) return window.get();
  }
  return nullptr;
}

FormWindow* Win32Backend::WindowOfHandle(HWND handle) {
  for (const auto& window : windows_) {
    if (window->toplevel == handle) return window.get();
  }
  return nullptr;
}

void Win32Backend::ShowForm(TForm& form) {
  FormWindow* window = WindowOf(&form);
  if (window == nullptr) window = &CreateFormWindow(form);
  ShowWindow(window->toplevel, SW_SHOWNORMAL);
  UpdateWindow(window->toplevel);
  SetForegroundWindow(window->toplevel);
}

void Win32Backend::HideForm(TForm& form) {
  if (FormWindow* window = WindowOf(&form)) ShowWindow(window->toplevel, SW_HIDE);
}

void Win32Backend::DestroyForm(TForm& form) {
  if (FormWindow* window = WindowOf(&form)) DestroyFormWindow(*window);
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
  const TBounds bounds = form.ShownBounds();
  RECT frame{0, 0, bounds.Width, bounds.Height};
  AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
  auto window = std::make_unique<FormWindow>();
  window->backend = this;
  window->form = &form;
  window->font = MakeFont(dpi_, form.ShownFont(), Describe(form));
  FormWindow* raw = window.get();
  pending_ = std::move(window);
  SetLastError(0);
  const HWND handle = CreateWindowExW(kFormExStyle, kFormClass, Widen(form.Caption()).data(), kFormStyle,
                                      bounds.Left, bounds.Top, frame.right - frame.left,
                                      frame.bottom - frame.top, nullptr, nullptr, instance_, raw);
  if (handle == nullptr) {
    const DWORD code = GetLastError();
    ForgetFailedWindow(raw);
    ThrowSystemError("cannot create the window of " + Describe(form), code);
  }
  try {
    EnableWindow(handle, form.Enabled() ? TRUE : FALSE);
    // Children are created in tab order, which is the order the dialog manager tabs through.
    for (TControl* control : form.TabSequence()) CreateControlWindow(*raw, *control);
    OrderChildren(*raw);
  } catch (...) {
    DestroyFormWindow(*raw);
    throw;
  }
  return *raw;
}

int FormWindow::FreeControlId() const {
#ifdef HB_TEST_FIRST_CONTROL_ID
  // A test-only build with few ids (the last 16), so that a test reaches the last quickly.
  constexpr int kFirstControlId = HB_TEST_FIRST_CONTROL_ID;
#else
  constexpr int kFirstControlId = 100;
#endif
  constexpr int kLastControlId = 0xFFFF;
  int id = kFirstControlId;
  for (const Control& entry : controls) {
    if (entry.id > id) break;  // a gap: the entries are in order of id
    id = entry.id + 1;
  }
  if (id > kLastControlId) {
    throw Exception("the window of " + Describe(*form) + " has no control id left for another control");
  }
  return id;
}

void Win32Backend::CreateControlWindow(FormWindow& window, TControl& control) {
  const NativeControl native = controls_.NativeFor(control, "Windows");
  const int id = window.FreeControlId();
  // A tab stop exactly if the class takes input: the core decides, once.
  const DWORD style = WS_CHILD | (control.Interactive() ? WS_TABSTOP : 0);
  SetLastError(0);
  const HWND child = native.make(window, control, id, style);
  if (child == nullptr) {
    const DWORD code = GetLastError();
    ThrowSystemError("cannot create the window of " + DescribeIn(control, window), code);
  }
  const auto at = std::find_if(window.controls.begin(), window.controls.end(),
                               [id](const FormWindow::Control& c) { return c.id > id; });
  FormWindow::Control& entry = *window.controls.insert(at, FormWindow::Control());
  entry.id = id;
  entry.control = &control;
  entry.handle = child;
  entry.command = native.command;
  // From here the entry holds the child, so that an error leaves it to whoever cleans up.
  SetControlFont(window, entry, OwnFont(window, control));
  EnableWindow(child, control.Enabled() ? TRUE : FALSE);
  if (control.Visible()) ShowWindow(child, SW_SHOWNA);
}

// A control that sets no font of its own shares the form's (null here), exactly those the
// core tells of a change of the form's font before the old one goes; the others get their
// own.
OwnedFont Win32Backend::OwnFont(const FormWindow& window, const TControl& control) const {
  if (SharesFormFont(control)) return nullptr;
  return MakeFont(dpi_, control.ShownFont(), DescribeIn(control, window));
}

// Draws the control in `own`, or in its form's font if that is null; the font it drew
// with before goes only now that nothing draws with it.
void Win32Backend::SetControlFont(FormWindow& window, FormWindow::Control& entry, OwnedFont own) {
  const HFONT font = own ? own.get() : window.font.get();
  SendMessageW(entry.handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  entry.font = std::move(own);
}

void Win32Backend::PlaceFormWindow(const FormWindow& window) {
  const TBounds bounds = window.form->ShownBounds();
  RECT frame{0, 0, bounds.Width, bounds.Height};
  AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
  if (!SetWindowPos(window.toplevel, nullptr, bounds.Left, bounds.Top, frame.right - frame.left,
                    frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE)) {
    const DWORD code = GetLastError();
    ThrowSystemError("cannot move the window of " + Describe(*window.form), code);
  }
}

void Win32Backend::AddControl(TControl& control) {
  FormWindow* window = WindowOf(control.Parent());
  if (window == nullptr) return;
  const int id = window->FreeControlId();
  try {
    CreateControlWindow(*window, control);
  } catch (...) {
    if (FormWindow::Control* entry = window->EntryOfId(id)) {
      DestroyWindow(entry->handle);
      window->controls.erase(window->controls.begin() + (entry - window->controls.data()));
    }
    throw;
  }
  OrderChildren(*window);
}

void Win32Backend::OrderChildren(FormWindow& window) {
  HWND after = HWND_TOP;
  for (const TControl* c : window.form->TabSequence()) {
    const FormWindow::Control* entry = window.EntryOf(*c);
    if (entry == nullptr) continue;
    SetWindowPos(entry->handle, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = entry->handle;
  }
}

void Win32Backend::UpdateForm(const TForm& form, FormChange change) {
  FormWindow* window = WindowOf(&form);
  if (window == nullptr) return;
  switch (change) {
    case FormChange::Caption:
      SetText(window->toplevel, form.Caption(), "the window of " + Describe(form));
      break;
    case FormChange::Bounds:
      PlaceFormWindow(*window);
      break;
    case FormChange::Font:
      // The controls that share it draw with the old one until the core tells each of
      // them; it goes at the next change, when none does any more.
      window->retiredFont = std::exchange(window->font, MakeFont(dpi_, form.ShownFont(), Describe(form)));
      break;
    case FormChange::Enabled:
      EnableWindow(window->toplevel, form.Enabled() ? TRUE : FALSE);
      // Windows focuses no control of a disabled window: a focus the core passed on
      // meanwhile (GiveFocus) is given now, as it is on activation.
      if (form.Enabled() && GetActiveWindow() == window->toplevel)
        SetFocus(window->focus != nullptr ? window->focus : window->toplevel);
      break;
  }
}

void Win32Backend::UpdateControl(const TControl& control, ControlChange change) {
  FormWindow* window = WindowOf(control.Parent());
  FormWindow::Control* entry = window != nullptr ? window->EntryOf(control) : nullptr;
  if (entry == nullptr) return;  // made from the values as they are when its form is shown
  switch (change) {
    case ControlChange::Caption:
      SetText(entry->handle, control.Caption(), "the window of " + DescribeIn(control, *window));
      break;
    case ControlChange::Bounds: {
      const TBounds b = control.ShownBounds();
      if (!MoveWindow(entry->handle, b.Left, b.Top, b.Width, b.Height, TRUE)) {
        const DWORD code = GetLastError();
        ThrowSystemError("cannot move the window of " + DescribeIn(control, *window), code);
      }
      break;
    }
    case ControlChange::Font:
      SetControlFont(*window, *entry, OwnFont(*window, control));
      break;
    case ControlChange::Visible:
      ShowWindow(entry->handle, control.Visible() ? SW_SHOWNA : SW_HIDE);
      break;
    case ControlChange::Enabled:
      EnableWindow(entry->handle, control.Enabled() ? TRUE : FALSE);
      break;
    case ControlChange::TabOrder:
      OrderChildren(*window);
      break;
  }
}

void Win32Backend::DestroyControl(const TControl& control) {
  FormWindow* window = WindowOf(control.Parent());
  if (window == nullptr) return;
  for (auto it = window->controls.begin(); it != window->controls.end(); ++it) {
    if (it->control != &control) continue;
    const HWND child = it->handle;
    // The record goes first, so that nothing the child sends while it goes reaches the
    // control; its font goes after the child, which draws with it until then. The core
    // has moved the focus away from it already.
    OwnedFont font = std::move(it->font);
    window->controls.erase(it);
    if (window->focus == child) window->focus = nullptr;
    if (window->accessKeyLabel == child) window->accessKeyLabel = nullptr;
    DestroyWindow(child);
    return;
  }
}

TControl* Win32Backend::FocusedControl(const TForm& form) {
  FormWindow* window = WindowOf(&form);
  if (window == nullptr) return nullptr;
  // The focus itself while the window is active; otherwise the control that gets it back.
  const HWND focus = GetFocus();
  const HWND child = focus != nullptr && IsChild(window->toplevel, focus) ? focus : window->focus;
  const FormWindow::Control* entry = child != nullptr ? window->EntryOfHandle(child) : nullptr;
  return entry != nullptr ? entry->control : nullptr;
}

TForm* Win32Backend::ActiveForm() {
  FormWindow* window = WindowOfHandle(GetActiveWindow());
  return window != nullptr ? window->form : nullptr;
}

void Win32Backend::GiveFocus(TForm& form, TControl* control) {
  FormWindow* window = WindowOf(&form);
  if (window == nullptr) return;
  const FormWindow::Control* entry = control != nullptr ? window->EntryOf(*control) : nullptr;
  window->focus = entry != nullptr ? entry->handle : nullptr;
  // An inactive window gets it on activation (WM_ACTIVATE).
  if (GetActiveWindow() == window->toplevel)
    SetFocus(window->focus != nullptr ? window->focus : window->toplevel);
}

void Win32Backend::DestroyFormWindow(FormWindow& window) {
  window.form = nullptr;  // no more events reach the form
  DestroyWindow(window.toplevel);
  ForgetFailedWindow(&window);
}

// Drops a window's record: one whose window is gone, or one that CreateWindowEx refused,
// whose record is still pending or, if the refusal came after WM_NCCREATE, filed already.
void Win32Backend::ForgetFailedWindow(const FormWindow* window) {
  if (pending_.get() == window) pending_.reset();
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->get() == window) {
      windows_.erase(it);
      return;
    }
  }
}

LRESULT CALLBACK Win32Backend::WindowProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* window = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    window->toplevel = handle;
    SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    window->backend->windows_.push_back(std::move(window->backend->pending_));
  }
  auto* window = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
  if (window == nullptr || window->form == nullptr) return DefWindowProcW(handle, message, wParam, lParam);
  return window->backend->HandleMessage(*window, message, wParam, lParam);
}

LRESULT Win32Backend::HandleMessage(FormWindow& window, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND handle = window.toplevel;
  switch (message) {
    case WM_COMMAND: {
      if (const FormWindow::Control* entry = window.EntryOfId(LOWORD(wParam))) {
        // Only a class that takes input has a command for it. The command may free the
        // control, or the form and this record with it.
        if (entry->command != nullptr && entry->control->Interactive())
          entry->command(*entry->control, HIWORD(wParam));
        return 0;
      }
      break;
    }
    case DM_GETDEFID: {
      // Enter presses the focused control, or else the first that takes input.
      const HWND focus = GetFocus();
      const int id =
          focus != nullptr && GetParent(focus) == handle && IsWindowVisible(focus) && IsWindowEnabled(focus)
              ? GetDlgCtrlID(focus)
              : 0;
      if (window.EntryOfId(id) != nullptr) return MAKELRESULT(id, DC_HASDEFID);
      const HWND first = GetNextDlgTabItem(handle, nullptr, FALSE);
      return first != nullptr ? MAKELRESULT(GetDlgCtrlID(first), DC_HASDEFID) : 0;
    }
    case WM_NEXTDLGCTL: {
      // The dialog manager (IsDialogMessage) sends this to a window that is no dialog too.
      // For the access key of a label it sends two: the label with lParam TRUE ("focus
      // this"), then 0 ("the next tab stop"). The focus goes once, through the core, to the
      // next control of the tab sequence that can take it. Arrow keys send one with the
      // next control of their group, which a form ignores, as it did before labels.
      const HWND label = std::exchange(window.accessKeyLabel, nullptr);
      if (LOWORD(lParam) != 0) {
        const FormWindow::Control* named = window.EntryOfHandle(reinterpret_cast<HWND>(wParam));
        if (named != nullptr && !named->control->Interactive()) window.accessKeyLabel = named->handle;
      } else if (label != nullptr && wParam == 0) {
        if (const FormWindow::Control* entry = window.EntryOfHandle(label)) DeliverAccessKey(*entry->control);
      }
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
    case WM_QUERYENDSESSION:
      return TRUE;  // the program holds nothing unsaved: the session may end
    case WM_ENDSESSION:
      if (wParam) {
        // The session ends. Windows may end the process as soon as this returns, so the
        // program ends here, before an open dialog's loop could return to close it: the
        // core notes the end (and closes the main window, when no dialog is open), and the
        // toolkit's finalisation runs, an open message going with its owner's window.
        DeliverEndSession("the session ends");
        Halt(0);
      }
      return 0;  // the end was cancelled: nothing changes
    case WM_CLOSE: {
      // Closing hides the window or ends the program, through the core; the record may be
      // gone by the time it returns.
      DeliverCloseRequest(*window.form);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(handle, message, wParam, lParam);
}

}  // namespace toolkit::win32
