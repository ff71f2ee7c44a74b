#pragma once
// The application object, the screen object, start-up and shutdown.

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/component.h"
#include "toolkit/controls.h"
#include "toolkit/debuglog.h"
#include "toolkit/errors.h"
#include "toolkit/text.h"

namespace toolkit {

class Backend;
class SeamAccess;
class HandlerScope;
class DialogScope;

// The kinds of dialog, each with the system's symbol for it (the plain one has none), and
// the buttons a dialog can offer.
enum class DialogKind { Plain, Warning, Error, Information, Confirmation };
enum class DialogButton { OK, Cancel, Abort, Retry, Ignore, Yes, No };

// The desktop as the toolkit sees it.
class TScreen : public TComponent {
 public:
  explicit TScreen(TComponent* AOwner);
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClass();

  // The resolution forms are scaled to: the desktop's, or 96 if it is not above 0.
  int PixelsPerInch() const { return pixelsPerInch_; }

 private:
  friend class SeamAccess;  // the back-end reports the desktop's value at start-up
  void SetPixelsPerInch(int desktopValue);
  int pixelsPerInch_ = 96;
};

// The one application object: owns the forms, runs the event loop.
class TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClass();

  // Stored layouts of forms created from now on are rescaled to the screen's resolution.
  bool Scaled = false;

  // Loads the application icon; afterwards forms can be created and Run can run.
  void Initialize();

  // Creates a form of class T owned by this application, builds it from its stored
  // description and stores it in `reference`. The first form created becomes the main form.
  // Throws EResNotFound if the description is missing and RequireDerivedFormResource is on,
  // EReadError if it is malformed; then `reference` is left unchanged and no form remains.
  template <class T>
  void CreateForm(T*& reference) {
    reference = static_cast<T*>(CreateFormOfClass(T::StaticClass()));
  }
  TForm* CreateFormOfClass(const TClassInfo& formClass);

  // Shows the main form and dispatches events until the application terminates.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }

  TForm* MainForm() const { return mainForm_; }
  // The title set, or the executable's file name without directory and last extension.
  std::string Title() const;
  void SetTitle(std::string title) { title_ = std::move(title); }
  // The full path of the running executable, as the system reported it at start-up.
  const std::string& ExeName() const { return exeName_; }
  void SetExeName(std::string path) { exeName_ = std::move(path); }

  // Shows a dialog titled with Title(), with `text` (as DisplayText makes it), the buttons
  // in order and the first one the default. It stands over the form whose window is
  // active, or else the form of the control whose handler runs, or else the main form, or
  // else any shown form; once it closes, that window is active again. The dialog is
  // application-modal: until it closes, no shown form takes input. Returns the button that
  // closed it; a dialog closed without one (Escape, its close box) answers with its last
  // button. Throws Exception if `buttons` is empty or names a button twice.
  DialogButton ShowDialog(DialogKind kind, std::string_view text, std::vector<DialogButton> buttons);
  // Whether a dialog is open, so that no form takes input.
  bool ModalDialogOpen() const { return innermostDialog_ != nullptr; }

 private:
  friend class TControl;      // frees later what a handler releases; tells it what it makes and frees
  friend class TForm;         // asks it for the back-end
  friend class SeamAccess;    // the back-end, set at start-up, and the end of the session
  friend class HandlerScope;  // runs the program's handlers for the back-ends' input
  friend class DialogScope;   // keeps the open dialogs

  // The back-end, set at start-up once it exists (it is created after this object).
  Backend& GetBackend() const;
  // A control or form made while this application exists: freed, at the latest, when it
  // goes (FreeEveryControl).
  void ControlMade(TControl& control);
  // A control or form is being freed: it is forgotten everywhere the core keeps it, at
  // once. It leaves the live and the released controls; a form is no longer the main form
  // (freeing the main form ends the program as closing it does), nor the form of any
  // handler that runs, nor the owner of an open dialog.
  void Forget(const TControl& control);
  // Frees every control and form still alive, whoever owns them (this application, the
  // screen object, another form, nobody): the forms first, the last made first, each with
  // what it owns, then every control left, the last made first.
  void FreeEveryControl();
  // Frees `control` (a form or a control) once the event handler running now has
  // returned, or at once if none is running. See TControl::Release.
  void ReleaseLater(TControl& control);
  void FreeReleased();
  // The form of the control whose handler runs now (a dialog it raises stands over it), or
  // null: none runs, or the form was freed while it ran.
  const TForm* InputForm() const;
  // The desktop session is ending (a logout, a shutdown, a signal asking the program to
  // end): notes `why` in the diagnostic log and, once no dialog is open (at once, or when
  // the last open one has returned), closes the main form as its close box does, which
  // terminates the application.
  void EndSession(std::string_view why);

  Backend* backend_ = nullptr;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  bool endSessionPending_ = false;  // asked while a dialog was open
  // The core's only lists of forms and controls; each is cleared of an object the moment
  // it is freed (Forget), so that nothing here points at what is gone. The handlers running
  // and the dialogs open are chains through their scopes, on the stack, each pointing at
  // the one it interrupted: keeping them takes no memory that could run out.
  std::vector<TControl*> live_;               // every control and form alive, in the order made
  std::vector<TControl*> released_;           // freed once no handler runs, first released first
  HandlerScope* innermostHandler_ = nullptr;  // with the form each runs for
  DialogScope* innermostDialog_ = nullptr;    // with each one's request
  std::string title_;
  std::string exeName_;
};

// Program-wide state of the toolkit, valid from start-up to shutdown.
extern TApplication* Application;
extern TScreen* Screen;
// When on, a form class derived from TForm can only be built from its stored description.
extern bool RequireDerivedFormResource;

// Shows `text` in a plain modal message (no symbol, one OK button, the default), titled
// with the application's title; returns once it is dismissed. Every line break in it is
// shown as one.
void ShowMessage(const std::string& text);

// The exit code of a start that failed with an unhandled error.
inline constexpr int kUnhandledErrorExitCode = 217;
// What an error that is no standard exception reports, having no message of its own.
inline constexpr char kUnknownErrorText[] = "An unknown error occurred.";

// Runs a program on the toolkit: configures the diagnostic log, creates the screen object,
// the application object and, last, the back-end the executable links; runs
// `mainSequence`; then frees the application object (with every form and control still
// alive, whoever owns them), the back-end, and the screen object. An error escaping the
// main sequence is shown in an error box and ends the program with kUnhandledErrorExitCode.
// Returns the exit code.
int RunProgram(void (*mainSequence)(), int argc, char** argv);
// Ends the process with `exitCode` from wherever it is called, after the finalisation
// RunProgram would have done (the application object with every form and control, the
// back-end, the screen object, the log): for a system that ends the process as soon as control returns
// to it. Never returns.
[[noreturn]] void Halt(int exitCode);

}  // namespace toolkit
