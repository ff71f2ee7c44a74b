#pragma once
// The headless back-end: shows nothing, records what a real back-end would show, and
// plays a script of user actions. Tests own a Session, hand it to the back-end, and read
// the records after the program has ended.

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/backend.h"

namespace toolkit::headless {

// A control as its native control would appear. The back-end keeps one for each control
// of a window it made, and changes it only when the core tells it to, as a real back-end
// changes its widgets: what the core forgets to tell it stays as it was.
struct ControlRecord {
  std::string kind;  // the native control it stands for ("push button", "label", "check box")
  std::string className;
  std::string name;
  std::string text;
  int left = 0, top = 0, width = 0, height = 0;  // in the form's client area, in the screen's pixels
  int fontHeight = 0;
  int tabOrder = -1;
  bool hasClickHandler = false;
  bool visible = true;
  std::string fontName;
  bool enabled = true;
  // What only its class has, as the class's entry describes it ("checked", "unchecked");
  // empty for a class with no state of its own.
  std::string state{};

  bool operator==(const ControlRecord& o) const;
};

// A form as its window would appear: title, outer position, client size, controls.
struct FormRecord {
  std::string className;
  std::string name;
  std::string caption;
  int left = 0, top = 0, clientWidth = 0, clientHeight = 0;
  int fontHeight = 0;
  bool enabled = true;                  // as the core said: a disabled window takes no input
  std::string focused;                  // the control with the window's focus; empty: the window's own
  int focusIndex = -1;                  // its place in `controls`; -1: the window's own
  std::vector<ControlRecord> controls;  // in tab order
  bool visible = true;
  std::string fontName;
  bool active = false;  // the window the keyboard goes to

  bool operator==(const FormRecord& o) const;
};

struct DialogRecord {
  DialogRequest request;               // its owner pointer is cleared: the form is gone once a test reads it
  std::string owner;                   // the name of the form the dialog stood over, if any
  std::optional<DialogButton> answer;  // none: closed without a button
  // Closed with its default because the script had no answer for it (none left, or none
  // at all): no one closed it.
  bool unattended = false;
};

// What a person does to the windows, as the back-end takes it: each acts on what the
// windows show now, as a real system does, and hands what a program would get to the core,
// which decides whether it counts (while a dialog is open, nothing does). Keys go to the
// active window.
class Person {
 public:
  virtual ~Person() = default;
  // A click on the control's window, which activates its form's window; the core decides
  // whether it reaches the control and where the focus goes. A control that is not on a
  // shown window, is hidden, or lies outside its window's client area (which clips it) is
  // not there to be clicked: nothing happens. A disabled one, or one on a disabled window,
  // takes no click.
  virtual void Click(TControl& control) = 0;
  // Keys on a shown window: Tab moves the focus to the next visible, enabled control of the
  // window's order that takes input (after the last, the first), as a dialog manager does;
  // Space, Return and an access key (Alt and the key "&N" marks in a caption) go to the
  // core, which decides which control they reach. A person brings the window to the front
  // before typing into it; a disabled window cannot be, and takes no keys. While a dialog
  // is open every key goes to the dialog instead: Space and Return press its default
  // button, which has its focus.
  virtual void PressTab(TForm& form) = 0;
  virtual void PressSpace(TForm& form) = 0;
  virtual void PressReturn(TForm& form) = 0;
  virtual void PressAccessKey(TForm& form, char key) = 0;
  // The window's close box.
  virtual void CloseWindow(TForm& form) = 0;
  // Answers the dialog open now: with its button at `place` (0 the first; past the last,
  // the last), or without a button when there is none; nothing when no dialog is open.
  virtual void AnswerDialog(std::optional<std::size_t> place) = 0;
  // The desktop session ends, as Session::EndSession.
  virtual void EndSession(const std::string& why) = 0;
};

struct Session {
  // What the back-end reports; the executable's path only to a program that links this
  // back-end and starts through RunProgram(mainSequence, argc, argv).
  int desktopPixelsPerInch = 120;
  std::string executablePath = "C:\\Program Files\\hellobutton.exe";
  std::map<std::string, std::vector<std::uint8_t>> descriptions;  // by resource name

  // The script, played in order by the event loop and by the modal loop of an open dialog.
  // A dialog plays the actions up to the next answer (clicks, keys and closes then reach
  // the core, which drops them while the dialog is open), and closes with that answer; with
  // no answer, end of the session or Act left in the script (an Act may answer it), it
  // closes at once with its default, and so it does when the script runs out inside it. A control is named
  // alone on the main window, or as "Form2.Button1" on another window; a window by its
  // form's name, or the main one by none. Naming a window or control that is not shown is
  // a mistake in the test.
  void Click(const std::string& control) { Push(Action::Click).target = control; }
  void PressTab(const std::string& form = {}) { Push(Action::Tab).target = form; }
  void PressSpace(const std::string& form = {}) { Push(Action::Space).target = form; }
  void PressReturn(const std::string& form = {}) { Push(Action::Return).target = form; }
  void PressAccessKey(char key, const std::string& form = {}) {
    Action& action = Push(Action::AccessKey);
    action.target = form;
    action.key = key;
  }
  void CloseMainWindow() { Push(Action::Close); }
  // Closes another window by its form's name, as its close box does.
  void CloseWindow(const std::string& form) { Push(Action::Close).target = form; }
  // What a person does, decided when it is played (a test that finds its controls then).
  void Act(std::function<void(Person&)> act) { Push(Action::Act).act = std::move(act); }
  // Program code that the system calls back outside any control's event, as a timer's
  // would be (DeliverCall); it runs whether or not a dialog is open.
  void Call(std::function<void()> code) { Push(Action::Call).call = std::move(code); }
  void Answer(DialogButton button) { Push(Action::Answer).answer = button; }
  // Closes the dialog without a button, as Escape or its close box does.
  void Dismiss() { Push(Action::Answer); }
  // The desktop session ends (a logout, a signal asking the program to end): an open
  // dialog closes without a button, then the core ends the program as the system asks.
  void EndSession(const std::string& why) { Push(Action::EndSession).target = why; }

  // What happened, in order ("show Form1", "click Button1", "dialog", "close Form1", ...);
  // input the window itself did not take (a disabled control or window) is "ignored click
  // Button1"; a key is "tab Form1", "space Button1", "return Button1", "key N Button1", each
  // naming the control that had the window's focus when it came (or the window); the end
  // of the session is "end session", a dialog's return "dialog closed"; what the core
  // told the back-end after a window was made is "update Button1 caption" (bounds, font,
  // visible, enabled, tab order; "state": the class's own state), "update Form1 caption"
  // (bounds, font, enabled), "focus Button2" ("focus Form1": the window's own), "add
  // Button2", "destroy Button2" and "hide Form2".
  std::vector<std::string> events;
  std::vector<DialogRecord> dialogs;
  // The main form as shown, and again after every scripted action (inside dialogs too).
  std::vector<FormRecord> snapshots;
  // Every window as last seen, by its form's name: at every snapshot, and as it was when
  // it was hidden or destroyed.
  std::map<std::string, FormRecord> windows;
  bool applicationInitialized = false;
  bool backendFreed = false;

  struct Action {
    enum Kind { Click, Close, Answer, EndSession, Tab, Space, Return, AccessKey, Act, Call } kind = Click;
    std::string target;
    std::optional<DialogButton> answer;
    char key = 0;
    std::function<void(Person&)> act;
    std::function<void()> call;
  };
  std::deque<Action> actions;

 private:
  Action& Push(Action::Kind kind) {
    actions.emplace_back();
    actions.back().kind = kind;
    return actions.back();
  }
};

// How GoogleTest prints a record in a failure: every field on a line of its own, named
// by the record's path and the member ("Form1.Button1.text: \"Button1\"").
void PrintTo(const ControlRecord& control, std::ostream* os);
void PrintTo(const FormRecord& form, std::ostream* os);
void PrintTo(const DialogRecord& dialog, std::ostream* os);

// A back-end that plays and records `session`, which must outlive it.
std::unique_ptr<Backend> CreateBackend(Session& session);

// The form's window as the headless back-end shows it now, or nothing when it has made none
// for it: what the core told it, to compare with what the core holds.
std::optional<FormRecord> WindowRecord(Backend& headless, const TForm& form);
// The class's own state of the control as the core holds it now ("checked"), in the words
// of the control's record (ControlRecord::state): to compare with what the record shows.
std::string DescribeOwnState(Backend& headless, const TControl& control);
// The dialogs open now, the innermost last.
std::vector<DialogRequest> OpenDialogs(Backend& headless);

// The session used by CreateBackend() when a program links this back-end.
Session& DefaultSession();

}  // namespace toolkit::headless
