#pragma once
// The headless back-end: shows nothing, records what a real back-end would show, and
// plays a script of user actions. Tests own a Session, hand it to the back-end, and read
// the records after the program has ended.

#include <cstdint>
#include <deque>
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
  std::string kind;  // the native control it stands for ("push button")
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

  bool operator==(const ControlRecord& o) const;
};

// A form as its window would appear: title, outer position, client size, controls.
struct FormRecord {
  std::string className;
  std::string name;
  std::string caption;
  int left = 0, top = 0, clientWidth = 0, clientHeight = 0;
  int fontHeight = 0;
  bool enabled = true;                  // false while a dialog is open: it takes no input
  std::string focused;                  // the control with the window's focus; empty: the window's own
  std::vector<ControlRecord> controls;  // in tab order
  bool visible = true;
  std::string fontName;

  bool operator==(const FormRecord& o) const;
};

struct DialogRecord {
  DialogRequest request;               // its owner pointer is cleared: the form is gone once a test reads it
  std::string owner;                   // the name of the form the dialog stood over, if any
  std::optional<DialogButton> answer;  // none: closed without a button
};

struct Session {
  // What the back-end reports; the executable's path only to a program that links this
  // back-end and starts through RunProgram(mainSequence, argc, argv).
  int desktopPixelsPerInch = 120;
  std::string executablePath = "C:\\Program Files\\hellobutton.exe";
  std::map<std::string, std::vector<std::uint8_t>> descriptions;  // by resource name

  // The script, played in order by the event loop and by the modal loop of an open dialog.
  // A dialog plays the actions up to the next answer (clicks, keys and closes then reach
  // forms that are disabled under it), and closes with that answer; with no answer left in
  // the script, it closes at once with its default. A control is named alone on the main
  // window, or as "Form2.Button1" on another window. A click gives the control the focus.
  void Click(const std::string& control) { actions.push_back({Action::Click, control, std::nullopt}); }
  // Keys on a window (the main one, or another by its form's name), as a dialog manager
  // takes them: Tab moves the focus to the next visible, enabled control in the window's
  // order (after the last, the first), Space presses the focused control.
  void PressTab(const std::string& form = {}) { actions.push_back({Action::Tab, form, std::nullopt}); }
  void PressSpace(const std::string& form = {}) { actions.push_back({Action::Space, form, std::nullopt}); }
  void CloseMainWindow() { actions.push_back({Action::Close, {}, std::nullopt}); }
  // Closes another window by its form's name, as its close box does.
  void CloseWindow(const std::string& form) { actions.push_back({Action::Close, form, std::nullopt}); }
  void Answer(DialogButton button) { actions.push_back({Action::Answer, {}, button}); }
  // Closes the dialog without a button, as Escape or its close box does.
  void Dismiss() { actions.push_back({Action::Answer, {}, std::nullopt}); }
  // The desktop session ends (a logout, a signal asking the program to end): an open
  // dialog closes without a button, then the core ends the program as the system asks.
  void EndSession(const std::string& why) { actions.push_back({Action::EndSession, why, std::nullopt}); }

  // What happened, in order ("show Form1", "click Button1", "dialog", "close Form1", ...);
  // input that a disabled form did not take is "ignored click Button1", "ignored close
  // Form1" or "ignored key Form1"; a key is "tab Form1" or "space Button1"; the end of the
  // session is "end session"; what the core told the back-end after a window was made is
  // "update Button1 caption" (bounds, font, visible, enabled, tab order), "update Form1
  // caption" (bounds, font), "focus Button2" ("focus Form1": the window's own),
  // "add Button2", "release Button2" and "hide Form2".
  std::vector<std::string> events;
  std::vector<DialogRecord> dialogs;
  // The main form as shown, and again after every scripted action (inside dialogs too).
  std::vector<FormRecord> snapshots;
  // Every window as last seen, by its form's name: at every snapshot, and as it was when
  // it was hidden or released.
  std::map<std::string, FormRecord> windows;
  bool applicationInitialized = false;
  bool backendFreed = false;

  struct Action {
    enum Kind { Click, Close, Answer, EndSession, Tab, Space } kind;
    std::string target;
    std::optional<DialogButton> answer;
  };
  std::deque<Action> actions;
};

// How GoogleTest prints a record in a failure: every field on a line of its own, named
// by the record's path and the member ("Form1.Button1.text: \"Button1\"").
void PrintTo(const ControlRecord& control, std::ostream* os);
void PrintTo(const FormRecord& form, std::ostream* os);
void PrintTo(const DialogRecord& dialog, std::ostream* os);

// A back-end that plays and records `session`, which must outlive it.
std::unique_ptr<Backend> CreateBackend(Session& session);

// The session used by CreateBackend() when a program links this back-end.
Session& DefaultSession();

}  // namespace toolkit::headless
