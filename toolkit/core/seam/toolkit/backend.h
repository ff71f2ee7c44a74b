#pragma once
// The seam between the toolkit's core and a windowing system, used both ways; private to
// the toolkit (the program's own code cannot include it). The core decides what is shown,
// where the keyboard focus goes and which input counts, and tells the back-end every
// change to a form or control whose window exists; a back-end makes it real and hands the
// user's actions to the core through the Deliver functions below. The README's
// architecture section describes the files every back-end has.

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

struct DialogRequest {
  DialogKind kind = DialogKind::Plain;
  std::string title;                  // valid UTF-8, as every text below
  std::string text;                   // line breaks are "\n"
  std::vector<DialogButton> buttons;  // never empty
  DialogButton defaultButton = DialogButton::OK;
  // The shown form the dialog stands over, or null when no form is shown (a failed start).
  // Every dialog is application-modal: while it is open, no shown form takes input, the
  // owner or any other. The core decides the owner; a back-end takes it as it is.
  const TForm* owner = nullptr;
};

// What changed about a form after its window was made. A form's visibility goes through
// ShowForm and HideForm; a change of its font reaches each control that shows it through
// that control's own UpdateControl, which the core sends after the form's.
enum class FormChange { Caption, Bounds, Font };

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
  // no native control for is such an error. The window shows each control at its
  // ShownBounds, in its ShownFont, if it is Visible, taking input if it is Enabled, in the
  // order of the form's TabSequence. The core gives the focus with FocusControl afterwards.
  virtual void ShowForm(TForm& form) = 0;
  // Hides a shown form's window, keeping it for the next ShowForm.
  virtual void HideForm(TForm& form) = 0;
  // The form is being freed: release everything made for it.
  virtual void ReleaseForm(TForm& form) = 0;
  // A property of a shown form changed: show the new value.
  virtual void UpdateForm(const TForm& form, FormChange change) = 0;

  // The control joined a form: if the form's window exists, make the control's native
  // control in it, in its place in the tab sequence; otherwise ShowForm makes it with the
  // others. Raising an error, it leaves nothing made.
  virtual void AddControl(TControl& control) = 0;
  // A property of a control changed: if its native control exists, show the new value. A
  // TabOrder change puts every control of the form in the order of its TabSequence.
  virtual void UpdateControl(const TControl& control, ControlChange change) = 0;
  // The control is leaving its form, or being freed: its native control goes with it, and
  // nothing the system reports afterwards reaches the control. The core has moved the
  // focus away from it first.
  virtual void ReleaseControl(const TControl& control) = 0;

  // The control of a shown form that has the keyboard focus, or will have it when the
  // window is next activated; null when it is on the form itself or the form has no window.
  virtual TControl* FocusedControl(const TForm& form) = 0;
  // Puts the focus of the form's window on `control` (a visible, enabled control of the
  // form), or on the window itself when it is null.
  virtual void FocusControl(TForm& form, TControl* control) = 0;

  // Dispatches events until Terminate is called. Terminate only marks the loop to end once
  // control is back in it: an open dialog stays until it is dismissed.
  virtual void RunEventLoop() = 0;
  virtual void Terminate() = 0;
  // Shows an application-modal dialog and returns the button that closed it, or nothing
  // when it was closed another way (Escape, its close box).
  virtual std::optional<DialogButton> ShowDialog(const DialogRequest& request) = 0;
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

// What a person or the desktop asks of the program, as a back-end receives it. Each runs
// the program's code so that no exception escapes into the system (an error goes to the
// application's error dialog and the event loop carries on), and then frees what that code
// released (TControl::Release). While a dialog is open no shown form takes input: a click
// or a close request then changes nothing, whatever the back-end let through.
void DeliverClick(TControl& control) noexcept;
void DeliverCloseRequest(TForm& form) noexcept;
// The desktop session is ending: the back-end has closed its open dialogs (each answers as
// closed without a button); the core closes the main form as its close box does.
void DeliverEndSession(std::string_view why) noexcept;

// Raises the error of a control class a back-end has no native control for.
[[noreturn]] void ThrowNoNativeControl(const TControl& control, std::string_view backendName);

// A back-end's table of native controls, keyed by the toolkit's control class. Each
// back-end's NativeControl is whatever it needs to make one; each control file adds its
// own entry.
template <class NativeControl>
class ControlTable {
 public:
  void Add(const TClassInfo& controlClass, NativeControl native) {
    entries_.emplace_back(&controlClass, native);
  }

  // The entry for the control's class or for its nearest base class with one. A class
  // with none is an error naming the control, its class and the back-end, never a
  // stand-in of another kind.
  NativeControl NativeFor(const TControl& control, std::string_view backendName) const {
    for (const TClassInfo* c = &control.ClassInfo(); c != nullptr; c = c->parent) {
      for (const auto& [key, native] : entries_) {
        if (key == c) return native;
      }
    }
    ThrowNoNativeControl(control, backendName);
  }

 private:
  std::vector<std::pair<const TClassInfo*, NativeControl>> entries_;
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
