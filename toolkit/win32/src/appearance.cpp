// The desktop's light or dark preference on Windows: the person's choice for programs
// (AppsUseLightTheme in the user's Personalize settings, 0 for dark), read at start-up and
// again when the system announces a change of it (WM_SETTINGCHANGE "ImmersiveColorSet").
// What a program can follow of it is its title bars: the desktop window manager's
// attribute for a dark title bar, on the forms' windows and on the open dialogs' windows,
// which belong to the same thread. The controls keep the system's colours.
//
// The attribute is Windows 10 1809's and later's. Older systems, and systems that refuse it,
// keep their title bars as they are; dwmapi.dll is only loaded once dark has been asked for,
// so that a program on a light desktop starts exactly as before.

#include <windows.h>

#include <cstdio>
#include <string>

#include "native.h"
#include "toolkit/debuglog.h"

namespace toolkit::win32 {
namespace {

const wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
const wchar_t kAppsUseLightTheme[] = L"AppsUseLightTheme";
// The dialogs' window class, the message box's and the task dialog's.
const wchar_t kDialogClass[] = L"#32770";

// The attribute's numbers (DWMWA_USE_IMMERSIVE_DARK_MODE): 20 since Windows 10 20H1 (the
// one the SDK names), 19 on Windows 10 1809 to 1909. The first the system takes is kept.
const DWORD kDarkTitleBarAttributes[] = {20, 19};

// The person's choice: dark only when the value says so; a system without it is light.
bool AppsPreferDark() {
  DWORD value = 1;
  DWORD size = sizeof value;
  const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightTheme,
                                      RRF_RT_REG_DWORD, nullptr, &value, &size);
  return status == ERROR_SUCCESS && value == 0;
}

std::string HexCode(HRESULT code) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
  return text;
}

bool IsDialogWindow(HWND handle) {
  wchar_t name[8] = {};
  return GetClassNameW(handle, name, static_cast<int>(std::size(name))) > 0 &&
         lstrcmpW(name, kDialogClass) == 0;
}

// The back-end whose dialog is being opened on this thread, for the hook that sees the
// dialog's window appear; set only while a dialog call runs.
Win32Backend* openingDialogs = nullptr;

}  // namespace

void Win32Backend::FollowColorScheme() {
  dark_ = AppsPreferDark();
  debuglog::Write(std::string("colour scheme: ") + (dark_ ? "dark" : "light"));
}

void Win32Backend::ColorSchemeChanged() {
  const bool dark = AppsPreferDark();
  if (dark == dark_) return;  // every top-level window hears the announcement: the first acts
  dark_ = dark;
  debuglog::Write(std::string("colour scheme: ") + (dark_ ? "dark" : "light"));
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND handle, LPARAM backend) -> BOOL {
        auto* self = reinterpret_cast<Win32Backend*>(backend);
        if (self->WindowOfHandle(handle) != nullptr || IsDialogWindow(handle)) {
          self->ShowColorScheme(handle);
          // The title bar is drawn anew only when the frame is.
          SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(this));
}

void Win32Backend::ShowColorScheme(HWND handle) {
  // A title bar is light until told otherwise: nothing to ask before dark has been.
  if (!dark_ && darkTitleBars_.attribute == 0) return;
  if (!darkTitleBars_.looked) {
    darkTitleBars_.looked = true;
    darkTitleBars_.module.reset(LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (darkTitleBars_.module == nullptr) {
      debuglog::Write("dark title bar: the system has no desktop window manager (error " +
                      std::to_string(GetLastError()) + ")");
      return;
    }
    darkTitleBars_.set = reinterpret_cast<DarkTitleBars::SetAttribute>(
        reinterpret_cast<void*>(GetProcAddress(darkTitleBars_.module.get(), "DwmSetWindowAttribute")));
  }
  if (darkTitleBars_.set == nullptr) return;
  const BOOL value = dark_ ? TRUE : FALSE;
  HRESULT answer = E_INVALIDARG;
  if (darkTitleBars_.attribute != 0) {
    answer = darkTitleBars_.set(handle, darkTitleBars_.attribute, &value, sizeof value);
  } else {
    for (const DWORD attribute : kDarkTitleBarAttributes) {
      answer = darkTitleBars_.set(handle, attribute, &value, sizeof value);
      if (SUCCEEDED(answer)) {
        darkTitleBars_.attribute = attribute;
        break;
      }
    }
  }
  wchar_t title[64] = {};
  GetWindowTextW(handle, title, static_cast<int>(std::size(title)));
  debuglog::Write("dark title bar " + std::string(dark_ ? "on" : "off") + ": \"" +
                  Narrow(title, static_cast<std::size_t>(lstrlenW(title))) + "\" attribute " +
                  std::to_string(darkTitleBars_.attribute) + " answered " + HexCode(answer));
}

// While a dialog call runs, a hook on this thread sees the dialog's window activated, right
// after the system has made and shown it, and gives it the title bar its owner has. A
// dialog opened inside that one's handler installs its own hook and puts the outer back.
Win32Backend::DialogsFollowColorScheme::DialogsFollowColorScheme(Win32Backend& backend)
    : outer_(openingDialogs) {
  if (!backend.dark_) return;
  openingDialogs = &backend;
  hook_ = SetWindowsHookExW(
      WH_CBT,
      [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        const auto handle = reinterpret_cast<HWND>(wParam);
        if (code == HCBT_ACTIVATE && openingDialogs != nullptr && IsDialogWindow(handle)) {
          openingDialogs->ShowColorScheme(handle);
          SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
      },
      nullptr, GetCurrentThreadId());
}

Win32Backend::DialogsFollowColorScheme::~DialogsFollowColorScheme() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  openingDialogs = outer_;
}

}  // namespace toolkit::win32
