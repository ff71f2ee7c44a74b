#pragma once
// The seam between the toolkit's core and a windowing system, used both ways. The core
// decides what is shown and tells the back-end every change to a form or control whose
// window exists; a back-end makes it real and reports the user's actions back through
// TControl::Click and TForm::Close, run inside RunEventHandler so that no exception
// escapes into the system.
//
// Every back-end has the same set of files, each a thin translation onto the system's
// widgets, and makes controls through its ControlTable: README.md ("The back-ends") lists
// the files and says how a control class is added.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/controls.h"
#include "toolkit/errors.h"

namespace toolkit {

enum class DialogKind { Plain, Warning, Error, Information, Confirmation };
enum class DialogButton { OK, Cancel, Abort, Retry, Ignore, Yes, No };

struct DialogRequest {
  DialogKind kind = DialogKind::Plain;
  std::string title;                  // valid UTF-8, as every text below
  std::string text;                   // line breaks are "\n"
  std::vector<DialogButton> buttons;  // never empty
  DialogButton defaultButton = DialogButton::OK;
  // The shown form the dialog is modal to: it takes no input until the dialog closes.
  // Null when no form is shown (a failed start), and the dialog then stands alone. The
  // core decides it; a back-end takes it as it is.
  const TForm* owner = nullptr;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // The desktop's resolution as read at start-up; may be 0 or less if unknown.
  virtual int DesktopPixelsPerInch() const = 0;
  // The bytes of the stored description resource with this (upper-case) name, if present.
  virtual std::optional<std::vector<std::uint8_t>> FindDescription(std::string_view name) const = 0;

  // Loads what the application needs before windows exist (its icon).
  virtual void InitializeApplication() = 0;
  // Creates the form's window and its controls' windows if needed, and shows them with the
  // first control of the tab sequence focused. Creates all of them or, raising an error,
  // none: a control class the back-end has no native control for is such an error. The
  // window shows each control at its ShownBounds, in its ShownFont, if it is Visible.
  virtual void ShowForm(TForm& form) = 0;
  // Hides a shown form's window, keeping it for the next ShowForm.
  virtual void HideForm(TForm& form) = 0;
  // The form is being freed: release everything made for it.
  virtual void ReleaseForm(TForm& form) = 0;
  // The control joined a form: if the form's window exists, make the control's native
  // control in it; otherwise ShowForm makes it with the others.
  virtual void AddControl(TControl& control) = 0;
  // A property of a control or form changed: if its native control exists, show the new
  // value (a form's font is also its controls' as far as they set none of their own).
  virtual void UpdateControl(const TControl& control, ControlChange change) = 0;
  // The control is leaving its form, or being freed: its native control goes with it, and
  // nothing the system reports afterwards reaches the control.
  virtual void ReleaseControl(const TControl& control) = 0;
  // Dispatches events until Terminate is called.
  virtual void RunEventLoop() = 0;
  virtual void Terminate() = 0;
  // Shows a modal dialog and returns the button that closed it, or nothing when it was
  // closed another way (Escape, its close box).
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

// Raises the error of a control class a back-end has no native control for.
[[noreturn]] void ThrowNoNativeControl(const TControl& control, std::string_view backendName);

// A back-end's table of native controls, keyed by the toolkit's control class. `Make` is
// whatever the back-end needs to make one; each control file adds its own entry.
template <class Make>
class ControlTable {
 public:
  void Add(const TClassInfo& controlClass, Make make) { entries_.emplace_back(&controlClass, make); }

  // The maker for the control's class or for its nearest base class with one. A class
  // with none is an error naming the control, its class and the back-end, never a
  // stand-in of another kind.
  Make MakerFor(const TControl& control, std::string_view backendName) const {
    for (const TClassInfo* c = &control.ClassInfo(); c != nullptr; c = c->parent) {
      for (const auto& [key, make] : entries_) {
        if (key == c) return make;
      }
    }
    ThrowNoNativeControl(control, backendName);
  }

 private:
  std::vector<std::pair<const TClassInfo*, Make>> entries_;
};

// Shows an error that escaped an event handler (null: not a standard exception) in the
// application's error dialog. Never throws: if even the report fails, it gives up silently.
void ReportHandlerError(const std::exception* error) noexcept;

// Runs program code that the system calls back (a click, a close request). An error goes
// to the application's error dialog and the event loop carries on; nothing escapes into the
// system's stack, which C callbacks and window procedures cannot unwind.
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
