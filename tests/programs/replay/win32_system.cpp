// The replay on Windows (and under Wine). What a person sees is read with the system's own
// calls on the thread's windows: the top-level windows (EnumThreadWindows, GetClassNameW,
// GetWindowTextW), their child windows in the order the dialog manager tabs through them
// (GetWindow), IsWindowVisible, IsWindowEnabled, GetClientRect, MapWindowPoints,
// GetActiveWindow, GetFocus, and each message's owner (GW_OWNER) and text (its Static
// child). A person's input is SendInput, the path of the mouse and the keyboard: a click at
// the control's place on the screen, which activates its window as any click does, and keys,
// each once the window is brought to the front as the task bar does (where another window
// may cover it), which no one can do to a disabled window; the close box clicked where the
// window's own hit test finds it. A message is answered with its buttons, or closed as its
// close box closes it; the end of the session is the pair of messages Windows sends every
// top-level window at a logoff.

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "replay.h"
#include "toolkit/application.h"

using toolkit::TBounds;
using toolkit::TControl;
using toolkit::TForm;
using namespace sequences;

namespace replay {
namespace {

// The window classes of a form's window (the back-end's) and of a message (the system's).
constexpr wchar_t kFormClass[] = L"HelloButtonForm";
constexpr wchar_t kMessageClass[] = L"#32770";
// The id of a message box's text.
constexpr int kMessageTextId = 0xFFFF;

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), bytes, nullptr, nullptr);
  return out;
}

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), length);
  return out;
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// The thread's top-level windows, topmost first.
std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// A window's child windows in z-order, the order the dialog manager tabs through them.
std::vector<HWND> Children(HWND window) {
  std::vector<HWND> children;
  for (HWND c = GetWindow(window, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
    children.push_back(c);
  return children;
}

bool IsForm(HWND window) { return ClassOf(window) == kFormClass; }
bool IsMessage(HWND window) { return ClassOf(window) == kMessageClass; }

// The shown window titled as the form is: how a person tells the program's windows apart.
HWND WindowOf(const TForm& form) {
  const std::wstring title = Wide(form.Caption());
  for (HWND w : TopLevelWindows()) {
    if (IsForm(w) && IsWindowVisible(w) && TextOf(w) == title) return w;
  }
  return nullptr;
}

HWND OpenMessage() {
  for (HWND w : TopLevelWindows()) {
    if (IsMessage(w) && IsWindowVisible(w)) return w;
  }
  return nullptr;
}

SeenControl See(HWND control, HWND form) {
  SeenControl seen;
  const std::wstring kind = ClassOf(control);
  // A BUTTON window is a push button or, by its style, a check box.
  const bool button = lstrcmpiW(kind.c_str(), L"Button") == 0;
  const LONG_PTR type = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
  const bool checkBox = button && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX);
  seen.kind = checkBox                                  ? "check box"
              : button                                  ? "button"
              : lstrcmpiW(kind.c_str(), L"Static") == 0 ? "label"
                                                        : Utf8(kind);
  if (checkBox)
    seen.state = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? "checked" : "unchecked";
  seen.text = Utf8(TextOf(control));
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
  seen.left = r.left;
  seen.top = r.top;
  seen.width = r.right - r.left;
  seen.height = r.bottom - r.top;
  seen.shown = IsWindowVisible(control) != FALSE;
  seen.enabled = IsWindowEnabled(control) != FALSE;
  return seen;
}

// What a person does with the mouse and the keyboard, in the order given.
void Send(std::vector<INPUT> inputs) {
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

INPUT Mouse(POINT at, DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Absolute positions run from 0 to 65535 across the primary screen.
  input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
  return input;
}

// A click. Two clicks near one point within the double-click time are a double click,
// which the close box, for one, does not take for a click: a person clicking there again
// so soon waits for the rest of that time first.
void ClickAt(POINT at) {
  static POINT last{};
  static DWORD lastTime = 0;
  static bool clicked = false;
  const bool nearLast = std::abs(at.x - last.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                        std::abs(at.y - last.y) <= GetSystemMetrics(SM_CYDOUBLECLK);
  const DWORD since = GetTickCount() - lastTime;
  const DWORD doubleClick = GetDoubleClickTime() + 50;
  if (clicked && nearLast && since < doubleClick) Sleep(doubleClick - since);
  Send({Mouse(at, MOUSEEVENTF_MOVE), Mouse(at, MOUSEEVENTF_LEFTDOWN), Mouse(at, MOUSEEVENTF_LEFTUP)});
  last = at;
  lastTime = GetTickCount();
  clicked = true;
}

INPUT Key(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

// A person at Windows.
class Win32Person : public Person {
 public:
  void Click(TControl& control) override {
    const TForm* form = control.Parent();
    // Nothing is on the screen to be clicked unless the program shows it.
    if (form == nullptr || !form->Visible() || !control.Visible()) return;
    const HWND window = WindowOf(*form);
    if (window == nullptr) return;
    // Nor where the window clips it away, outside its client area.
    const TBounds b = control.ShownBounds();
    POINT at{b.Left + b.Width / 2, b.Top + b.Height / 2};
    RECT client{};
    GetClientRect(window, &client);
    if (!PtInRect(&client, at)) return;
    // Where another window covers the control a person first brings its window to the
    // front, as the task bar does; no one can bring a disabled one there.
    BringToFront(window);
    ClientToScreen(window, &at);
    ClickAt(at);
  }
  void PressTab(TForm& form) override { KeyOn(form, VK_TAB, false); }
  void PressSpace(TForm& form) override { KeyOn(form, VK_SPACE, false); }
  void PressReturn(TForm& form) override { KeyOn(form, VK_RETURN, false); }
  // The key that types the character on the keyboard's layout, with Shift if it needs it
  // ("_" is Shift and the minus key on most).
  void PressAccessKey(TForm& form, char key) override {
    const SHORT typed = VkKeyScanW(static_cast<wchar_t>(static_cast<unsigned char>(key)));
    if (typed == -1) return;
    KeyOn(form, static_cast<WORD>(LOBYTE(typed)), true, (HIBYTE(typed) & 1) != 0);
  }
  // A person brings the window to the front to reach its close box, if it can be brought
  // there.
  void CloseBox(TForm& form) override {
    if (!form.Visible()) return;
    const HWND window = WindowOf(form);
    if (window == nullptr) return;
    BringToFront(window);
    POINT box{};
    if (FindCloseBox(window, box)) ClickAt(box);
  }
  // What Windows does at a logoff: asks every top-level window whether the session may end,
  // and, if all agree, tells each that it ends.
  void EndSession() override {
    const std::vector<HWND> windows = TopLevelWindows();
    for (HWND w : windows) {
      if (!SendMessageW(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF)) return;
    }
    for (HWND w : windows) {
      if (IsWindow(w)) SendMessageW(w, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    }
  }
  void Answer(int how) override {
    const HWND message = OpenMessage();
    if (message == nullptr) return;
    if (how == 2) {
      PostMessageW(message, WM_SYSCOMMAND, SC_CLOSE, 0);
      return;
    }
    std::vector<HWND> buttons;
    for (HWND c : Children(message)) {
      if (lstrcmpiW(ClassOf(c).c_str(), L"Button") == 0 && IsWindowVisible(c)) buttons.push_back(c);
    }
    if (!buttons.empty()) PostMessageW(how == 0 ? buttons.front() : buttons.back(), BM_CLICK, 0, 0);
  }

 private:
  // A key pressed and released, with Alt (and Shift) held if asked, once the form's window is in front;
  // a disabled window cannot be brought there, and the key goes to the window that is.
  static void KeyOn(const TForm& form, WORD key, bool alt, bool shift = false) {
    if (!form.Visible()) return;
    const HWND window = WindowOf(form);
    if (window == nullptr) return;
    BringToFront(window);
    std::vector<INPUT> keys;
    if (alt) keys.push_back(Key(VK_MENU, false));
    if (shift) keys.push_back(Key(VK_SHIFT, false));
    keys.push_back(Key(key, false));
    keys.push_back(Key(key, true));
    if (shift) keys.push_back(Key(VK_SHIFT, true));
    if (alt) keys.push_back(Key(VK_MENU, true));
    Send(keys);
  }

  // As the task bar does: on top of the others, and active; no one can bring a disabled
  // window to the front.
  static void BringToFront(HWND window) {
    if (GetActiveWindow() == window || !IsWindowEnabled(window)) return;
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window);
  }

  // The middle of the window's close box, as its own hit test finds it along the title bar.
  static bool FindCloseBox(HWND window, POINT& box) {
    RECT r{};
    GetWindowRect(window, &r);
    for (LONG y = r.top; y < r.bottom && y < r.top + 64; y += 2) {
      LONG first = -1, last = -1;
      for (LONG x = r.right - 1; x >= r.left && x > r.right - 128; --x) {
        if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != HTCLOSE) continue;
        last = last < 0 ? x : last;
        first = x;
      }
      if (first >= 0) {
        box = {(first + last) / 2, y};
        return true;
      }
    }
    return false;
  }
};

class Win32System : public System {
 public:
  Win32System() { current = this; }
  ~Win32System() override {
    if (timer_ != 0) KillTimer(nullptr, timer_);
    current = nullptr;
  }
  sequences::Person& User() override { return person_; }

  void After(int milliseconds, void (*tick)()) override {
    tick_ = tick;
    if (timer_ != 0) KillTimer(nullptr, timer_);
    timer_ = SetTimer(nullptr, 0, static_cast<UINT>(milliseconds), &Win32System::OnTimer);
  }

  bool Settled() override {
    return HIWORD(GetQueueStatus(QS_INPUT | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_PAINT)) == 0;
  }

  sequences::Screen Look() override {
    sequences::Screen screen;
    const HWND active = GetActiveWindow();
    const HWND focus = GetFocus();
    for (HWND w : TopLevelWindows()) {
      if (IsMessage(w)) {
        if (!IsWindowVisible(w)) continue;
        const HWND text = GetDlgItem(w, kMessageTextId);
        const HWND owner = GetWindow(w, GW_OWNER);
        screen.dialogs.push_back(
            {text != nullptr ? Utf8(TextOf(text)) : "", owner != nullptr ? Utf8(TextOf(owner)) : ""});
        if (w == active) screen.active = "dialog";
        continue;
      }
      if (!IsForm(w)) continue;
      RECT client{};
      GetClientRect(w, &client);
      SeenWindow window{Utf8(TextOf(w)),
                        IsWindowVisible(w) != FALSE,
                        IsWindowEnabled(w) != FALSE,
                        client.right,
                        client.bottom,
                        {}};
      const std::vector<HWND> controls = Children(w);
      for (HWND c : controls) window.controls.push_back(See(c, w));
      if (w == active) {
        screen.active = window.title;
        for (std::size_t i = 0; i < controls.size(); ++i) {
          if (controls[i] == focus) screen.focus = static_cast<int>(i);
        }
      }
      screen.windows.push_back(std::move(window));
    }
    // The innermost message last.
    screen.dialogs = std::vector<SeenDialog>(screen.dialogs.rbegin(), screen.dialogs.rend());
    return screen;
  }

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (current == nullptr || current->timer_ != id) return;
    current->timer_ = 0;
    current->tick_();
  }

  static Win32System* current;
  Win32Person person_;
  void (*tick_)() = nullptr;
  UINT_PTR timer_ = 0;
};

Win32System* Win32System::current = nullptr;

}  // namespace

std::unique_ptr<System> MakeSystem() { return std::make_unique<Win32System>(); }

}  // namespace replay
