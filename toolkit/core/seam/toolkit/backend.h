#pragma once
// The seam between the toolkit's core and a windowing system, used both ways; private to
// the toolkit (the program's own code cannot include it). The core decides what is shown,
// where the keyboard focus goes and which input counts, and tells the back-end every
// change to a form or control whose window exists; a back-end makes it real and hands the
// user's actions to the core through the Deliver functions below. The README's
// architecture section describes the files every back-end has.

#include <array>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/errors.h"

namespace toolkit {

// The buttons of a dialog as a set, one bit for each kind.
inline unsigned ButtonBit(DialogButton button) { return 1u << static_cast<unsigned>(button); }

struct DialogRequest {
  DialogKind kind = DialogKind::Plain;
  std::string title;                  // valid UTF-8, as every text below
  std::string text;                   // line breaks are "\n"
  std::vector<DialogButton> buttons;  // never empty, each once
  DialogButton defaultButton = DialogButton::OK;
  // The shown form the dialog stands over, or null when no form is shown (a failed start):
  // the form whose window was active when it was raised, or else the form of the control
  // whose handler raised it, the main form, any shown form. The core decides the owner; a
  // back-end takes it as it is, and makes the owner's window the active one again once the
  // dialog has closed. Every dialog is application-modal: while it is open, no shown form
  // takes input, the owner or any other.
  const TForm* owner = nullptr;
};

// What changed about a control after its form's window was made: what every control has,
// or (OwnState) what only its class has, such as a check box's Checked, which the back-end
// shows through its entry for that class in its ControlTable, as it made the control. A new
// class with a state of its own adds nothing here.
enum class ControlChange { Caption, Bounds, Font, Visible, Enabled, TabOrder, OwnState };
// What changed about a form after its window was made. A form's visibility goes through
// ShowForm and HideForm; a change of its font reaches each control that shows it through
// that control's own UpdateControl, which the core sends after the form's. A disabled
// form's window is shown disabled (greyed, taking no input).
enum class FormChange { Caption, Bounds, Font, Enabled };

// Whether a control is shown in exactly its form's font: it sets no font of its own. A
// back-end may share one font object between a form and exactly these controls; the core
// tells every other control of a change of the form's font too, since it lays its own
// settings over the form's.
inline bool SharesFormFont(const TControl& control) {
  return control.Font().Name.empty() && control.Font().Height == 0;
}

class Backend {
 public:
  virtual ~Backend() = default;

  // The desktop's resolution as read at start-up; may be 0 or less if unknown.
  virtual int DesktopPixelsPerInch() const = 0;
  // The bytes of the stored description resource with this (upper-case) name, if present.
  virtual std::optional<std::vector<std::uint8_t>> FindDescription(std::string_view name) const = 0;

  // Loads what the application needs before windows exist (its icon).
  virtual void InitializeApplication() = 0;
  // Creates the form's window and its controls' native controls if needed, and shows
  // them. Creates all of them or, raising an error, none: a control class the back-end has
  // no native control for is such an error. The window's client area is exactly the
  // form's ShownBounds, whatever its controls reach (they are clipped). It shows each
  // control at its ShownBounds, in its ShownFont, if it is Visible, taking input if it is
  // Enabled and its class is Interactive (a tab stop then), in the order of the form's
  // TabSequence. The core gives the focus with GiveFocus afterwards. A window shown is the
  // active one, as on every desktop.
  virtual void ShowForm(TForm& form) = 0;
  // Hides a shown form's window, keeping it for the next ShowForm.
  virtual void HideForm(TForm& form) = 0;
  // The form is being freed: destroy its window and everything made for it.
  virtual void DestroyForm(TForm& form) = 0;
  // A property of a shown form changed: show the new value.
  virtual void UpdateForm(const TForm& form, FormChange change) = 0;

  // The control joined a form: if the form's window exists, make the control's native
  // control in it, in its place in the tab sequence; otherwise ShowForm makes it with the
  // others. Raising an error, it leaves nothing made.
  virtual void AddControl(TControl& control) = 0;
  // A property of a control changed: if its native control exists, show the new value. A
  // TabOrder change puts every control of the form in the order of its TabSequence; an
  // OwnState change shows the class's own state through the class's entry.
  virtual void UpdateControl(const TControl& control, ControlChange change) = 0;
  // The control is leaving its form, or being freed: destroy its native control, and let
  // nothing the system reports afterwards reach the control. The core has moved the focus
  // away from it first.
  virtual void DestroyControl(const TControl& control) = 0;

  // Questions about what the system shows now, since a person changes it (Tab, clicks,
  // another window activated):
  // the control of a shown form that has the keyboard focus, or will have it when the
  // window is next activated; null when it is on the form itself or the form has no window;
  virtual TControl* FocusedControl(const TForm& form) = 0;
  // the form whose window is the active one (has the keyboard), or null when none of the
  // program's forms is.
  virtual TForm* ActiveForm() = 0;
  // Puts the focus of the form's window on `control` (a control of the form that CanFocus),
  // or on the window itself when it is null.
  virtual void GiveFocus(TForm& form, TControl* control) = 0;

  // Dispatches events until Terminate is called. Terminate only marks the loop to end once
  // control is back in it: an open dialog stays until it is dismissed.
  virtual void RunEventLoop() = 0;
  virtual void Terminate() = 0;
  // Shows an application-modal dialog and returns the button that closed it, or nothing
  // when it was closed another way (Escape, its close box, the end of the session).
  virtual std::optional<DialogButton> ShowDialog(const DialogRequest& request) = 0;
};

// What the back-ends and the tests that drive one reach inside the public classes, which
// a program's code does not.
class SeamAccess {
 public:
  static void SetBackend(TApplication& application, Backend* backend) { application.backend_ = backend; }
  static void SetDesktopPixelsPerInch(TScreen& screen, int value) { screen.SetPixelsPerInch(value); }
  // The resolution a form is shown at, set when it is made.
  static void SetPixelsPerInch(TForm& form, int value) { form.pixelsPerInch_ = value; }
  static Backend* BackendOf(const TForm& form) { return form.GetBackend(); }
  static Backend& BackendOf(const TApplication& application) { return application.GetBackend(); }
  static void EndSession(TApplication& application, std::string_view why) { application.EndSession(why); }
  // The first control after `from` in the form's tab sequence that can take the focus
  // (after the last, the first again), or null.
  static TControl* NextFocusable(const TForm& form, const TControl& from) { return form.NextFocusable(from); }
};

// What differs between systems about the process itself. The start-up file of the
// back-end an executable links defines these; the core calls them before anything else.
//
// The program's arguments, without the program's own name: on Windows the system's wide
// command line split by the system's rules and converted to UTF-8; elsewhere argv as it
// is, bytes that name files as the system names them.
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// The full path of the running executable in UTF-8 (either path separator).
std::string ExecutablePath();
// The value of an environment variable, empty when it is unset.
std::string EnvironmentVariable(const std::string& name);
// Opens a file by its UTF-8 name to append lines to, creating it if needed; null if the
// system refuses. Lines end in "\n", which the file gets as the system's text files do.
std::FILE* OpenFileForAppending(const std::string& path);
// The back-end itself, once the screen and application objects exist.
std::unique_ptr<Backend> CreateBackend();

// Runs a program on the toolkit with a back-end of the caller's (a test's) making; the
// rest as RunProgram(mainSequence, argc, argv).
struct ProgramStart {
  std::vector<std::string> arguments;  // without the program's own name
  std::string executablePath;
};
using BackendFactory = std::function<std::unique_ptr<Backend>()>;
int RunProgram(void (*mainSequence)(), const ProgramStart& start, const BackendFactory& makeBackend);

// A key a person pressed on a form's window, with the modifiers held: Return (the keypad's
// Enter too), Space, or the character a key types. A back-end reports these as they come
// and lets its system do nothing else with them (no default button, no mnemonics of its
// own); other keys (Tab, the arrows) stay the system's.
struct Key {
  enum Kind { Return, Space, Character } kind = Character;
  char32_t character = 0;  // for Character: its code point
  bool alt = false;
  bool control = false;
};

// What a person or the desktop asks of the program, as a back-end receives it. Each runs
// the program's code so that no exception escapes into the system (an error goes to the
// application's error dialog and the event loop carries on), and then frees what that code
// released (TControl::Release). While a dialog is open no shown form takes input, nor does
// a disabled form: a click, a key or a close request then changes nothing, the focus
// included, whatever the back-end let through.
//
// Which control input reaches is the core's, decided here once for every system (input.cpp):
// - A click on a control that takes input (Interactive, visible, enabled) gives it the
//   focus and presses it (TControl::Click); a click on anything else does nothing.
// - Return and Space press the control that has the form's focus; with the focus on the
//   form itself they do nothing: no button is a default of its own.
// - Alt with a character is an access key (AccessKeyOf, without regard to ASCII case),
//   among the form's visible, enabled controls. One control with it: a control that takes
//   input gets the focus and is pressed; a label passes the focus to the next control of
//   the tab sequence that can take it. Two or more with it: the focus goes to the next of
//   them after the focused control in tab order (wrapping; a label's, to the control after
//   it), and nothing is pressed, as desktops do with a shared key.
// A back-end shows what is decided (GiveFocus, and the program's handlers run).
void DeliverClick(TControl& control) noexcept;
void DeliverKey(TForm& form, const Key& key) noexcept;
void DeliverCloseRequest(TForm& form) noexcept;
// The desktop session is ending. The back-end first asks its open dialogs to close
// without a button (each returns so once control is back in its loop), then delivers this.
// The core notes it in the log at once and closes the main form as its close box does once
// no dialog is open any more: at once if none is, else as soon as the last open one has
// returned, before the handler that showed it carries on.
void DeliverEndSession(std::string_view why) noexcept;
// Program code that the system calls back outside any control's event (a timer's, an idle
// callback's), run as the Deliver functions run theirs; it runs whether or not a dialog is
// open, as a timer does.
void DeliverCall(const std::function<void()>& code) noexcept;

// Raises the error of a control class a back-end has no native control for.
[[noreturn]] void ThrowNoNativeControl(const TControl& control, std::string_view backendName);

// A back-end's table of native controls, keyed by the toolkit's control class. Each
// back-end's NativeControl is whatever it needs to make one and to show its class's own
// state; each control file adds its own entry. A NativeControl has no public default
// constructor, so that an entry that leaves out a piece fails to compile.
template <class NativeControl>
class ControlTable {
 public:
  // A back-end knows a handful of control classes; a fixed table spares each program the
  // code of a growing one.
  static constexpr std::size_t kCapacity = 16;

  // A class a back-end can show is one a stored description may create.
  void Add(const TClassInfo& controlClass, NativeControl native) {
    assert(count_ < kCapacity && "more control classes than ControlTable::kCapacity");
    if (count_ == kCapacity) return;
    classes_[count_] = &controlClass;
    natives_[count_++].emplace(native);
    if (Classes().Find(controlClass.name) == nullptr) Classes().Register(controlClass);
  }

  // The entry for the control's class or for its nearest base class with one. A class
  // with none is an error naming the control, its class and the back-end, never a
  // stand-in of another kind.
  NativeControl NativeFor(const TControl& control, std::string_view backendName) const {
    for (const TClassInfo* c = &control.ClassInfo(); c != nullptr; c = c->parent) {
      for (std::size_t i = 0; i < count_; ++i) {
        if (classes_[i] == c) return *natives_[i];
      }
    }
    ThrowNoNativeControl(control, backendName);
  }

 private:
  std::array<const TClassInfo*, kCapacity> classes_{};
  // Optional, since a NativeControl cannot be made without its pieces.
  std::array<std::optional<NativeControl>, kCapacity> natives_{};
  std::size_t count_ = 0;
};

// Shows an error that escaped an event handler (null: not a standard exception) in the
// application's error dialog. Never throws: if even the report fails, it gives up silently.
void ReportHandlerError(const std::exception* error) noexcept;

// Runs program code that the system calls back. An error goes to the application's error
// dialog and the event loop carries on; nothing escapes into the system's stack, which C
// callbacks and window procedures cannot unwind.
template <class Handler>
void RunEventHandler(Handler&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    ReportHandlerError(&error);
  } catch (...) {
    ReportHandlerError(nullptr);
  }
}

}  // namespace toolkit
