// The Windows back-end: one window class for forms, real push buttons, the dialog
// manager in the one message loop, and message boxes for dialogs.

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cassert>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/backend.h"
#include "toolkit/controls.h"
#include "toolkit/errors.h"
#include "win32_text.h"

namespace toolkit::win32 {
namespace {

const wchar_t kFormClass[] = L"HelloButtonForm";
constexpr int kFirstControlId = 100;

template <class Function>
Function SystemFunction(const wchar_t* module, const char* name) {
  HMODULE handle = GetModuleHandleW(module);
  return handle == nullptr
             ? nullptr
             : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

// The system's text for an error code without its closing line break; empty if it has none.
std::string SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length != 0 && buffer != nullptr ? Narrow(buffer, length) : std::string();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// `code` is what GetLastError said right after the call failed: read it before building
// the message, which may make calls of its own.
[[noreturn]] void ThrowSystemError(const std::string& what, DWORD code) {
  throw EOSError(what, code, code != 0 ? SystemErrorText(code) : std::string());
}

// "Button1 (TButton)": how errors name a component.
std::string Describe(const TComponent& component) {
  return component.Name() + " (" + component.ClassInfo().name + ")";
}

// The argument after "--debug-log=" on the command line, if there is one.
std::string DebugLogFromCommandLine() {
  const wchar_t* wide = GetCommandLineW();
  const std::string line = Narrow(wide, static_cast<std::size_t>(lstrlenW(wide)));
  const std::string option = "--debug-log=";
  std::string argument;
  bool quoted = false;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    const char c = i < line.size() ? line[i] : ' ';
    if (c == '"') {
      quoted = !quoted;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (argument.compare(0, option.size(), option) == 0) return argument.substr(option.size());
      argument.clear();
    } else {
      argument += c;
    }
  }
  return {};
}

// The value of an environment variable, or empty.
std::string EnvironmentVariable(const std::string& name) {
  const WideText wideName = Widen(name);
  const DWORD length = GetEnvironmentVariableW(wideName.data(), nullptr, 0);
  if (length <= 1) return {};
  WideText value(length, L'\0');
  const DWORD copied = GetEnvironmentVariableW(wideName.data(), value.data(), length);
  return copied < length ? Narrow(value.data(), copied) : std::string();
}

// A log file opened on the first line written, so that no file appears unless asked for.
class LogFile {
 public:
  explicit LogFile(const std::string& path) : path_(Widen(path)) {}
  ~LogFile() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  void Write(std::string_view line) {
    if (file_ == INVALID_HANDLE_VALUE) {
      file_ = CreateFileW(path_.data(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file_ == INVALID_HANDLE_VALUE) return;
    }
    std::string text(line);
    text += "\r\n";
    DWORD written = 0;
    WriteFile(file_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

 private:
  WideText path_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

std::string ModulePath(HMODULE module) {
  WideText path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return Narrow(path.data(), length);
    path.resize(path.size() * 2);
  }
}

const char* DpiAwarenessName() {
  using GetContext = DPI_AWARENESS_CONTEXT(WINAPI*)();
  using AreEqual = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);
  const auto get = SystemFunction<GetContext>(L"user32.dll", "GetThreadDpiAwarenessContext");
  const auto equal = SystemFunction<AreEqual>(L"user32.dll", "AreDpiAwarenessContextsEqual");
  if (get == nullptr || equal == nullptr) return "unknown";
  const DPI_AWARENESS_CONTEXT context = get();
  if (equal(context, DPI_AWARENESS_CONTEXT_UNAWARE)) return "unaware";
  if (equal(context, DPI_AWARENESS_CONTEXT_SYSTEM_AWARE)) return "system";
  if (equal(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE)) return "per-monitor";
  if (equal(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return "per-monitor-v2";
  return "other";
}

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

struct FontDeleter {
  void operator()(HFONT font) const { DeleteObject(font); }
};
using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

OwnedFont MakeFont(const LOGFONTW& settings, const std::string& forWhat) {
  SetLastError(0);
  OwnedFont font(CreateFontIndirectW(&settings));
  if (!font) {
    const DWORD code = GetLastError();
    ThrowSystemError("cannot create the font of " + forWhat, code);
  }
  return font;
}

class Win32Backend;

// One form's real window and the child windows of its controls. The record outlives its
// window, so the fonts it holds are deleted only once no window draws with them.
struct FormWindow {
  Win32Backend* backend = nullptr;
  TForm* form = nullptr;
  HWND handle = nullptr;
  LOGFONTW fontSettings{};              // the form's font, which its controls inherit
  OwnedFont font;                       // the form's, also for controls without their own
  std::vector<OwnedFont> controlFonts;  // the fonts controls set for themselves
  std::map<int, TControl*> controls;    // by control id
  HWND focus = nullptr;                 // the control to give focus back to on activation
};

class Win32Backend : public Backend {
 public:
  Win32Backend() : instance_(GetModuleHandleW(nullptr)) {
    HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    ConfigureDebugLog();
    debuglog::Write("desktop resolution " + std::to_string(dpi_));
    debuglog::Write(std::string("dpi awareness ") + DpiAwarenessName());
  }

  ~Win32Backend() override {
    for (auto& [handle, window] : windows_) DestroyWindow(handle);
    windows_.clear();
    if (classRegistered_) UnregisterClassW(kFormClass, instance_);
  }

  int DesktopPixelsPerInch() const override { return dpi_; }
  std::string ExecutablePath() const override { return ModulePath(nullptr); }

  std::optional<std::vector<std::uint8_t>> FindDescription(std::string_view name) const override {
    HRSRC info = FindResourceW(instance_, Widen(name).data(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (info == nullptr) return std::nullopt;
    // Found but unreadable is not "missing": the system says why.
    HGLOBAL loaded = LoadResource(instance_, info);
    if (loaded == nullptr) {
      const DWORD code = GetLastError();
      ThrowSystemError("cannot load the resource " + std::string(name), code);
    }
    const void* bytes = LockResource(loaded);
    if (bytes == nullptr) {
      const DWORD code = GetLastError();
      ThrowSystemError("cannot lock the resource " + std::string(name), code);
    }
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    return std::vector<std::uint8_t>(begin, begin + SizeofResource(instance_, info));
  }

  void InitializeApplication() override {
    // Loading the common controls here makes the manifest's visual styles apply to buttons.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    debuglog::Write("common controls " + ModulePath(GetModuleHandleW(L"comctl32.dll")));
    icon_ = static_cast<HICON>(LoadImageW(instance_, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                          GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR | LR_SHARED));
    smallIcon_ =
        static_cast<HICON>(LoadImageW(instance_, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                      GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR | LR_SHARED));
    debuglog::Write(icon_ != nullptr ? "application icon MAINICON" : "application icon missing");
    RegisterFormClass();
  }

  void ShowForm(TForm& form) override {
    FormWindow* window = WindowOf(form);
    if (window == nullptr) window = &CreateFormWindow(form);
    ShowWindow(window->handle, SW_SHOWNORMAL);
    UpdateWindow(window->handle);
    SetForegroundWindow(window->handle);
    if (window->focus != nullptr) SetFocus(window->focus);
  }

  void ReleaseForm(TForm& form) override {
    if (FormWindow* window = WindowOf(form)) DestroyFormWindow(*window);
  }

  void RunEventLoop() override {
    MSG message;
    while (!terminated_ && GetMessageW(&message, nullptr, 0, 0) > 0) {
      // The dialog manager gives forms Tab, Enter and Space for their controls.
      const HWND top = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
      if (top != nullptr && windows_.count(top) != 0 && IsDialogMessageW(top, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  void Terminate() override {
    terminated_ = true;
    PostQuitMessage(0);
  }

  DialogButton ShowDialog(const DialogRequest& request) override;

  LRESULT HandleMessage(FormWindow& window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void ConfigureDebugLog() {
    std::string path = DebugLogFromCommandLine();
    if (path.empty()) path = EnvironmentVariable(TitleFromExecutablePath(ExecutablePath()) + "_debuglog");
    if (path.empty()) return;
    auto file = std::make_shared<LogFile>(path);
    debuglog::SetSink([file](std::string_view line) { file->Write(line); });
  }

  void RegisterFormClass() {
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

  FormWindow* WindowOf(const TForm& form) {
    for (auto& [handle, window] : windows_) {
      if (window->form == &form) return window.get();
    }
    return nullptr;
  }

  // Creates the form's window and its controls' windows, or none of them: a refusal by the
  // system raises EOSError and leaves no window, record or font behind.
  FormWindow& CreateFormWindow(TForm& form) {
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

  void CreateControlWindow(FormWindow& window, TControl& control, int id) {
    HFONT font = window.font.get();
    if (HasOwnFont(control)) {
      window.controlFonts.push_back(MakeFont(WithOwnSettings(window.fontSettings, control.Font),
                                             Describe(control) + " in " + Describe(*window.form)));
      font = window.controlFonts.back().get();
    }
    SetLastError(0);
    const HWND child = CreateWindowExW(0, L"BUTTON", Widen(control.Caption()).data(),
                                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, control.Left(),
                                       control.Top(), control.Width(), control.Height(), window.handle,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    if (child == nullptr) {
      const DWORD code = GetLastError();
      ThrowSystemError("cannot create the window of " + Describe(control) + " in " + Describe(*window.form),
                       code);
    }
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    window.controls[id] = &control;
    if (window.focus == nullptr) window.focus = child;
  }

  void DestroyFormWindow(FormWindow& window) {
    const HWND handle = window.handle;
    window.form = nullptr;  // no more events reach the form
    DestroyWindow(handle);
    windows_.erase(handle);
  }

  // A form window that CreateWindowEx refused: its record is still pending, or, if the
  // refusal came after WM_NCCREATE, filed under a handle that is already gone.
  void ForgetFailedWindow(const FormWindow* window) {
    pending_.reset();
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
      if (it->second.get() == window) {
        windows_.erase(it);
        return;
      }
    }
  }

  static LRESULT CALLBACK WindowProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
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

  HINSTANCE instance_;
  int dpi_ = 0;
  HICON icon_ = nullptr;
  HICON smallIcon_ = nullptr;
  bool classRegistered_ = false;
  bool terminated_ = false;
  std::map<HWND, std::unique_ptr<FormWindow>> windows_;
  std::unique_ptr<FormWindow> pending_;  // the window being created, until WM_NCCREATE
};

LRESULT Win32Backend::HandleMessage(FormWindow& window, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND handle = window.handle;
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        const auto it = window.controls.find(LOWORD(wParam));
        if (it != window.controls.end()) {
          TControl* control = it->second;
          RunEventHandler([control] { control->Click(); });
        }
        return 0;
      }
      break;
    case DM_GETDEFID: {
      // Enter presses the focused button, or else the first one.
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
      // Closing may have released the form; only a form still here can be hidden.
      if (window.form != nullptr && !window.form->Visible()) ShowWindow(handle, SW_HIDE);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(handle, message, wParam, lParam);
}

struct ButtonFace {
  DialogButton button;
  int id;
  const wchar_t* text;
};

const ButtonFace kButtonFaces[] = {
    {DialogButton::OK, IDOK, L"OK"},
    {DialogButton::Cancel, IDCANCEL, L"Cancel"},
    {DialogButton::Abort, IDABORT, L"Abort"},
    {DialogButton::Retry, IDRETRY, L"Retry"},
    {DialogButton::Ignore, IDIGNORE, L"Ignore"},
    {DialogButton::Yes, IDYES, L"Yes"},
    {DialogButton::No, IDNO, L"No"},
};

const ButtonFace& FaceOf(DialogButton button) {
  for (const ButtonFace& face : kButtonFaces) {
    if (face.button == button) return face;
  }
  return kButtonFaces[0];
}

DialogButton Win32Backend::ShowDialog(const DialogRequest& request) {
  // The application's dialog builder refuses a request without buttons; the answers below
  // rely on that.
  assert(!request.buttons.empty());
  HWND owner = nullptr;
  if (request.owner != nullptr) {
    if (FormWindow* window = WindowOf(*request.owner)) {
      if (IsWindowVisible(window->handle)) owner = window->handle;
    }
  }
  const WideText title = Widen(request.title);
  const WideText text = Widen(request.text);
  UINT symbol = 0;
  PCWSTR taskIcon = nullptr;
  switch (request.kind) {
    case DialogKind::Plain:
      break;
    case DialogKind::Warning:
      symbol = MB_ICONWARNING;
      taskIcon = TD_WARNING_ICON;
      break;
    case DialogKind::Error:
      symbol = MB_ICONERROR;
      taskIcon = TD_ERROR_ICON;
      break;
    case DialogKind::Information:
      symbol = MB_ICONINFORMATION;
      taskIcon = TD_INFORMATION_ICON;
      break;
    case DialogKind::Confirmation:
      symbol = MB_ICONQUESTION;
      break;
  }
  const UINT modality = owner != nullptr ? MB_APPLMODAL : MB_TASKMODAL;

  if (request.buttons.size() == 1 && request.buttons[0] == DialogButton::OK) {
    MessageBoxW(owner, text.data(), title.data(), MB_OK | symbol | modality);
    return DialogButton::OK;
  }

  // Other sets of buttons (OK and Abort, say) need the task dialog, which names them freely.
  using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
  const auto taskDialog = SystemFunction<TaskDialogFunction>(L"comctl32.dll", "TaskDialogIndirect");
  if (taskDialog != nullptr) {
    std::vector<TASKDIALOG_BUTTON> buttons;
    for (DialogButton b : request.buttons) buttons.push_back({FaceOf(b).id, FaceOf(b).text});
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = title.data();
    config.pszMainIcon = taskIcon;
    config.pszContent = text.data();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.data();
    config.nDefaultButton = FaceOf(request.defaultButton).id;
    int pressed = 0;
    if (SUCCEEDED(taskDialog(&config, &pressed, nullptr, nullptr))) {
      for (DialogButton b : request.buttons) {
        if (FaceOf(b).id == pressed) return b;
      }
      return request.buttons.back();  // closed without a button, as Escape does
    }
  }
  // Without the task dialog: the nearest message box, with Cancel standing for the last button.
  const int pressed = MessageBoxW(owner, text.data(), title.data(), MB_OKCANCEL | symbol | modality);
  return pressed == IDOK ? DialogButton::OK : request.buttons.back();
}

}  // namespace
}  // namespace toolkit::win32

namespace toolkit {
std::unique_ptr<Backend> CreatePlatformBackend() { return std::make_unique<win32::Win32Backend>(); }
}  // namespace toolkit
