// The Windows back-end's start-up, event loop and resources: the process as Windows
// reports it, the desktop's resolution, the executable's resources (its stored
// descriptions and its icon group) and the one message loop.

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>

#include <cstdio>

#include "native.h"
#include "toolkit/debuglog.h"

namespace toolkit {

std::vector<std::string> CommandLineArguments(int argc, char**) {
  // The C run-time's argv is in the ANSI code page; the system's own split of its wide
  // command line keeps every character. Most starts have no arguments, and then shell32,
  // which holds the split and would cost every start most of a megabyte, stays unloaded.
  if (argc <= 1) return {};
  HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (shell == nullptr) return {};
  using Split = LPWSTR*(WINAPI*)(LPCWSTR, int*);
  const auto split =
      reinterpret_cast<Split>(reinterpret_cast<void*>(GetProcAddress(shell, "CommandLineToArgvW")));
  int count = 0;
  LPWSTR* arguments = split != nullptr ? split(GetCommandLineW(), &count) : nullptr;
  FreeLibrary(shell);
  if (arguments == nullptr) return {};
  std::vector<std::string> out;
  for (int i = 1; i < count; ++i) {
    out.push_back(win32::Narrow(arguments[i], static_cast<std::size_t>(lstrlenW(arguments[i]))));
  }
  LocalFree(arguments);
  return out;
}

std::string ExecutablePath() { return win32::ModulePath(nullptr); }

std::string EnvironmentVariable(const std::string& name) {
  const win32::WideText wideName = win32::Widen(name);
  const DWORD length = GetEnvironmentVariableW(wideName.data(), nullptr, 0);
  if (length <= 1) return {};
  win32::WideText value(length, L'\0');
  const DWORD copied = GetEnvironmentVariableW(wideName.data(), value.data(), length);
  return copied < length ? win32::Narrow(value.data(), copied) : std::string();
}

// In text mode, so that the file's lines end in CR LF as Windows' text files do.
std::FILE* OpenFileForAppending(const std::string& path) { return _wfopen(win32::Widen(path).data(), L"a"); }

std::unique_ptr<Backend> CreateBackend() { return std::make_unique<win32::Win32Backend>(); }

}  // namespace toolkit

namespace toolkit::win32 {
namespace {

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

}  // namespace

void ThrowSystemError(const std::string& what, DWORD code) {
  throw EOSError(what, code, code != 0 ? SystemErrorText(code) : std::string());
}

std::string ModulePath(HMODULE module) {
  WideText path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return Narrow(path.data(), length);
    path.resize(path.size() * 2);
  }
}

Win32Backend::Win32Backend() : instance_(GetModuleHandleW(nullptr)) {
  AddControls(controls_);
  HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  debuglog::Write("desktop resolution " + std::to_string(dpi_));
  debuglog::Write(std::string("dpi awareness ") + DpiAwarenessName());
  FollowColorScheme();
}

Win32Backend::~Win32Backend() {
  for (const auto& window : windows_) DestroyWindow(window->toplevel);
  windows_.clear();
  if (classRegistered_) UnregisterClassW(kFormClass, instance_);
}

std::optional<std::vector<std::uint8_t>> Win32Backend::FindDescription(std::string_view name) const {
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

void Win32Backend::InitializeApplication() {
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

void Win32Backend::RunEventLoop() {
  MSG message;
  while (!terminated_ && GetMessageW(&message, nullptr, 0, 0) > 0) {
    // The core decides which control Return, Space and access keys reach; the dialog
    // manager gives forms Tab and the arrows.
    if (KeyForCore(message)) continue;
    const HWND top = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (top != nullptr && WindowOfHandle(top) != nullptr && IsDialogMessageW(top, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The loop ends once control is back in it. A quit message would end an open message box's
// loop too, and with it the box, before anyone could read it; a message of no meaning only
// wakes the outer loop to look at the flag.
void Win32Backend::Terminate() {
  terminated_ = true;
  PostMessageW(nullptr, WM_NULL, 0, 0);
}

}  // namespace toolkit::win32
