#pragma once
// The headless back-end: shows nothing, records what a real back-end would show, and
// plays a script of user actions. Tests own a Session, hand it to the back-end, and read
// the records after the program has ended.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/backend.h"

namespace toolkit::headless {

struct ControlRecord {
  std::string className;
  std::string name;
  std::string text;
  int left = 0, top = 0, width = 0, height = 0;  // in the form's client area
  int fontHeight = 0;
  int tabOrder = -1;
  bool hasClickHandler = false;

  bool operator==(const ControlRecord& o) const;
};

// A form as its window would appear: title, outer position, client size, controls.
struct FormRecord {
  std::string className;
  std::string name;
  std::string caption;
  int left = 0, top = 0, clientWidth = 0, clientHeight = 0;
  int fontHeight = 0;
  bool enabled = true;
  std::string focused;                  // name of the control with keyboard focus
  std::vector<ControlRecord> controls;  // in tab order

  bool operator==(const FormRecord& o) const;
};

struct DialogRecord {
  DialogRequest request;
  DialogButton answer = DialogButton::OK;
  std::string ownerDisabled;  // the form that took no input while it was open, if any
};

struct Session {
  // What the back-end reports.
  int desktopPixelsPerInch = 120;
  std::string executablePath = "C:\\Program Files\\hellobutton.exe";
  std::map<std::string, std::vector<std::uint8_t>> descriptions;  // by resource name

  // The script, played by the event loop in order.
  void Click(const std::string& control) { actions.push_back({Action::Click, control}); }
  void CloseMainWindow() { actions.push_back({Action::Close, {}}); }
  // Answers for dialogs, in order; a dialog with no answer left is closed with its default.
  void Answer(DialogButton button) { answers.push_back(button); }

  // What happened, in order ("show Form1", "click Button1", "dialog", "close Form1", ...).
  std::vector<std::string> events;
  std::vector<DialogRecord> dialogs;
  // The main form as shown, and again after every scripted action.
  std::vector<FormRecord> snapshots;
  bool applicationInitialized = false;
  bool backendFreed = false;

  struct Action {
    enum Kind { Click, Close } kind;
    std::string target;
  };
  std::deque<Action> actions;
  std::deque<DialogButton> answers;
};

// A back-end that plays and records `session`, which must outlive it.
std::unique_ptr<Backend> CreateBackend(Session& session);

// The session used by CreatePlatformBackend when a program links this back-end.
Session& DefaultSession();

}  // namespace toolkit::headless
