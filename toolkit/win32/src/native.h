#pragma once
// The Windows back-end's own declarations: text conversion, system errors, the record of
// one form's window, the back-end object and its table of controls.
//
// Wide text is kept in a NUL-terminated vector rather than a std::wstring: the back-end
// only hands it to Windows, and the vector spares the executable the run-time library's
// whole wide-string instantiation (about 24 KiB).

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "toolkit/backend.h"

namespace toolkit::win32 {

// text.cpp: the toolkit's UTF-8 with "\n" line breaks and Windows' UTF-16.
using WideText = std::vector<wchar_t>;
// Always NUL-terminated: pass .data() to Windows.
WideText Widen(std::string_view utf8);
std::string Narrow(const wchar_t* utf16, std::size_t length);
// Text for a message box, which breaks lines at CR LF.
WideText WidenWithWindowsLineBreaks(std::string_view utf8);

// startup.cpp: system errors. `code` is what GetLastError said right after the call
// failed: read it before building the message, which may make calls of its own.
[[noreturn]] void ThrowSystemError(const std::string& what, DWORD code);
std::string ModulePath(HMODULE module);

// A function the system may not have (a newer one), or null.
template <class Function>
Function SystemFunction(const wchar_t* module, const char* name) {
  HMODULE handle = GetModuleHandleW(module);
  return handle == nullptr
             ? nullptr
             : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

// "Button1 (TButton)": how errors name a component.
inline std::string Describe(const TComponent& component) {
  return component.Name() + " (" + component.ClassInfo().name + ")";
}

struct FontDeleter {
  void operator()(HFONT font) const { DeleteObject(font); }
};
using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// The window class of every form's window.
inline constexpr wchar_t kFormClass[] = L"HelloButtonForm";

class Win32Backend;
struct FormWindow;

// What the back-end makes for one control class: its child window, with the given control
// id and the styles every class shares (a child, a tab stop exactly if the class takes
// input); what it does with the notifications that window sends its form (WM_COMMAND), or
// null for a class that sends none: a person's action goes to the core through
// DeliverClick, and nothing throws; and how the window shows what only its class has (a
// check box's Checked; NoOwnState for a class that has none), when it is made and at each
// change. Caption, place, font and visibility are a child window's own (its window text,
// MoveWindow, WM_SETFONT, ShowWindow), the same for every class. Every piece must be given.
struct NativeControl {
  NativeControl(HWND (*make)(FormWindow& window, TControl& control, int id, DWORD style),
                void (*command)(TControl& control, WORD code),
                void (*showOwnState)(HWND handle, const TControl& control))
      : make(make), command(command), showOwnState(showOwnState) {}
  HWND (*make)(FormWindow& window, TControl& control, int id, DWORD style);
  void (*command)(TControl& control, WORD code);
  void (*showOwnState)(HWND handle, const TControl& control);
};
// The entry of a class without a state of its own.
inline void NoOwnState(HWND, const TControl&) {}
// form_window.cpp: a control's child window of a system class (L"BUTTON"), with its caption
// and its shown bounds, the id and styles its entry was given and the class's own styles;
// null, with GetLastError set, if the system refuses.
HWND CreateChildWindow(FormWindow& window, const TControl& control, const wchar_t* systemClass, int id,
                       DWORD style);
// form_window.cpp: the command of a BUTTON window of any style (a push button, a check box):
// BN_CLICKED, its press, goes to the core.
void ButtonCommand(TControl& control, WORD code);
// One file a control class (button.cpp, label.cpp, checkbox.cpp), each adding its entry.
// Which of them a program links, the build decides: it lists a program's control classes
// and generates AddControls, which the back-end calls once.
void AddButton(ControlTable<NativeControl>& table);
void AddLabel(ControlTable<NativeControl>& table);
void AddCheckbox(ControlTable<NativeControl>& table);
void AddControls(ControlTable<NativeControl>& table);

// One form's real window and the child windows of its controls. The record outlives its
// window, so the fonts it holds are deleted only once no window draws with them.
struct FormWindow {
  Win32Backend* backend = nullptr;
  TForm* form = nullptr;
  HWND toplevel = nullptr;
  OwnedFont font;  // the form's, which the controls that set no font of their own share
  // The form's font before its last change, kept until the controls that shared it have
  // been given the new one: the core tells them right after the form.
  OwnedFont retiredFont;
  struct Control {
    int id = 0;
    TControl* control = nullptr;
    HWND handle = nullptr;
    void (*command)(TControl& control, WORD code) = nullptr;
    void (*showOwnState)(HWND handle, const TControl& control) = nullptr;
    OwnedFont font;  // its own, if it sets any font of its own
  };
  std::vector<Control> controls;  // in order of id
  HWND focus = nullptr;           // the control to give focus back to on activation

  // The lowest control id no control of the window has. WM_COMMAND carries 16 bits of it,
  // and the ids below the first are the system's (IDOK, IDCANCEL, ...): past the last, an
  // error naming the window.
  int FreeControlId() const;

  // The entry of a control of this window, or null.
  Control* EntryOf(const TControl& control);
  Control* EntryOfId(int id);
  Control* EntryOfHandle(HWND handle);
};

class Win32Backend : public Backend {
 public:
  // startup.cpp
  Win32Backend();
  ~Win32Backend() override;
  int DesktopPixelsPerInch() const override { return dpi_; }
  std::optional<std::vector<std::uint8_t>> FindDescription(std::string_view name) const override;
  void InitializeApplication() override;
  void RunEventLoop() override;
  void Terminate() override;
  HINSTANCE Instance() const { return instance_; }

  // form_window.cpp
  void ShowForm(TForm& form) override;
  void HideForm(TForm& form) override;
  void DestroyForm(TForm& form) override;
  void UpdateForm(const TForm& form, FormChange change) override;
  void AddControl(TControl& control) override;
  void UpdateControl(const TControl& control, ControlChange change) override;
  void DestroyControl(const TControl& control) override;
  TControl* FocusedControl(const TForm& form) override;
  TForm* ActiveForm() override;
  void GiveFocus(TForm& form, TControl* control) override;
  FormWindow* WindowOf(const TForm* form);
  // The record of one of the forms' windows, or null for any other window.
  FormWindow* WindowOfHandle(HWND handle);
  // Hands Return, Space and access keys on a form's window to the core; whether it did.
  bool KeyForCore(const MSG& message);

  // dialogs.cpp
  std::optional<DialogButton> ShowDialog(const DialogRequest& request) override;

  // appearance.cpp: the person's light or dark choice for programs, read at start-up and
  // again when the system announces a change; a window's title bar shown as it says.
  void FollowColorScheme();
  void ColorSchemeChanged();
  void ShowColorScheme(HWND handle);

 private:
  // While it lives, the dialogs that the thread opens get the forms' title bars.
  class DialogsFollowColorScheme {
   public:
    explicit DialogsFollowColorScheme(Win32Backend& backend);
    ~DialogsFollowColorScheme();
    DialogsFollowColorScheme(const DialogsFollowColorScheme&) = delete;
    DialogsFollowColorScheme& operator=(const DialogsFollowColorScheme&) = delete;

   private:
    Win32Backend* outer_;
    HHOOK hook_ = nullptr;
  };
  struct ModuleDeleter {
    void operator()(HMODULE module) const { FreeLibrary(module); }
  };
  // The system's dark title bars, looked for the first time one is asked for.
  struct DarkTitleBars {
    using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    bool looked = false;
    std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleDeleter> module;  // dwmapi.dll
    SetAttribute set = nullptr;
    DWORD attribute = 0;  // the attribute's number the system took, once it has taken one
  };

  class OtherWindowsDisabled;
  void RegisterFormClass();
  FormWindow& CreateFormWindow(TForm& form);
  void CreateControlWindow(FormWindow& window, TControl& control);
  OwnedFont OwnFont(const FormWindow& window, const TControl& control) const;
  void SetControlFont(FormWindow& window, FormWindow::Control& entry, OwnedFont own);
  // Puts the child windows in the form's tab order, which the dialog manager follows.
  static void OrderChildren(FormWindow& window);
  void PlaceFormWindow(const FormWindow& window);
  static void SetEnabled(FormWindow& window, bool enabled);
  void DestroyFormWindow(FormWindow& window);
  void ForgetFailedWindow(const FormWindow* window);
  LRESULT HandleMessage(FormWindow& window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK WindowProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

  HINSTANCE instance_;
  ControlTable<NativeControl> controls_;
  int dpi_ = 0;
  HICON icon_ = nullptr;
  HICON smallIcon_ = nullptr;
  bool classRegistered_ = false;
  bool terminated_ = false;
  bool dark_ = false;  // the person chose dark for programs
  DarkTitleBars darkTitleBars_;
  std::vector<std::unique_ptr<FormWindow>> windows_;  // a program has a few
  std::unique_ptr<FormWindow> pending_;               // the window being created, until WM_NCCREATE
};

}  // namespace toolkit::win32
