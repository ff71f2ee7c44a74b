// The headless back-end's start-up and event loop: the process as a test describes it,
// the session's stored descriptions, and a loop that plays the session's script.

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "native.h"
#include "toolkit/application.h"

namespace toolkit {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

std::string ExecutablePath() { return headless::DefaultSession().executablePath; }

std::string EnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? value : "";
}

std::FILE* OpenFileForAppending(const std::string& path) { return std::fopen(path.c_str(), "a"); }

std::unique_ptr<Backend> CreateBackend() { return headless::CreateBackend(headless::DefaultSession()); }

}  // namespace toolkit

namespace toolkit::headless {

bool ControlRecord::operator==(const ControlRecord& o) const {
  return kind == o.kind && className == o.className && name == o.name && text == o.text && left == o.left &&
         top == o.top && width == o.width && height == o.height && fontHeight == o.fontHeight &&
         tabOrder == o.tabOrder && hasClickHandler == o.hasClickHandler && visible == o.visible &&
         fontName == o.fontName && enabled == o.enabled && state == o.state;
}

bool FormRecord::operator==(const FormRecord& o) const {
  return className == o.className && name == o.name && caption == o.caption && left == o.left &&
         top == o.top && clientWidth == o.clientWidth && clientHeight == o.clientHeight &&
         fontHeight == o.fontHeight && enabled == o.enabled && focused == o.focused &&
         focusIndex == o.focusIndex && active == o.active && controls == o.controls && visible == o.visible &&
         fontName == o.fontName;
}

std::unique_ptr<Backend> CreateBackend(Session& session) {
  return std::make_unique<HeadlessBackend>(session);
}

Session& DefaultSession() {
  static Session session;
  return session;
}

HeadlessBackend::HeadlessBackend(Session& session) : session_(session) {
  AddButton(controls_);
  AddLabel(controls_);
  AddCheckbox(controls_);
}

HeadlessBackend::~HeadlessBackend() { session_.backendFreed = true; }

int HeadlessBackend::DesktopPixelsPerInch() const { return session_.desktopPixelsPerInch; }

std::optional<std::vector<std::uint8_t>> HeadlessBackend::FindDescription(std::string_view name) const {
  const auto it = session_.descriptions.find(std::string(name));
  if (it == session_.descriptions.end()) return std::nullopt;
  return it->second;
}

void HeadlessBackend::InitializeApplication() { session_.applicationInitialized = true; }

void HeadlessBackend::RunEventLoop() {
  session_.events.push_back("loop start");
  while (!terminated_) {
    if (session_.actions.empty()) {
      throw std::logic_error("headless event loop: the script ended while the main window is open");
    }
    const Session::Action action = session_.actions.front();
    session_.actions.pop_front();
    if (action.kind == Session::Action::Answer) {
      throw std::logic_error("headless event loop: an answer in the script, but no dialog is open");
    }
    Play(action);
    SnapshotAll();
  }
  session_.events.push_back("loop end");
}

void HeadlessBackend::Terminate() { terminated_ = true; }

FormWindow& HeadlessBackend::Target(const std::string& formName) {
  FormWindow* window = MainWindow();
  if (!formName.empty()) {
    window = nullptr;
    for (const auto& w : windows_) {
      if (SameName(w->shown.name, formName)) window = w.get();
    }
  }
  // A script naming no window, or one a person cannot see, is a mistake in the test.
  if (window == nullptr) throw std::logic_error("headless event loop: no window " + formName);
  if (!window->shown.visible)
    throw std::logic_error("headless event loop: " + window->shown.name + " is hidden");
  return *window;
}

void HeadlessBackend::Play(const Session::Action& action) {
  switch (action.kind) {
    case Session::Action::EndSession:
      // Not input: the session ends whatever a dialog holds the windows to.
      session_.events.push_back("end session");
      DeliverEndSession(action.target);
      return;
    case Session::Action::Close:
      CloseWindow(*Target(action.target).form);
      return;
    case Session::Action::Tab:
      PressTab(*Target(action.target).form);
      return;
    case Session::Action::Space:
      PressSpace(*Target(action.target).form);
      return;
    case Session::Action::Return:
      PressReturn(*Target(action.target).form);
      return;
    case Session::Action::AccessKey:
      PressAccessKey(*Target(action.target).form, action.key);
      return;
    case Session::Action::Act:
      action.act(*this);
      return;
    case Session::Action::Call:
      DeliverCall(action.call);
      return;
    case Session::Action::Click:
    case Session::Action::Answer:
      break;
  }
  const std::size_t dot = action.target.find('.');
  const std::string formName = dot == std::string::npos ? std::string() : action.target.substr(0, dot);
  const std::string controlName = dot == std::string::npos ? action.target : action.target.substr(dot + 1);
  FormWindow::Control* entry = Target(formName).EntryNamed(controlName);
  // A script naming no control, or one a person cannot see, is a mistake in the test.
  if (entry == nullptr) throw std::logic_error("headless event loop: no control named " + action.target);
  if (!entry->shown.visible) throw std::logic_error("headless event loop: " + controlName + " is hidden");
  Click(*entry->control);
}

FormWindow* HeadlessBackend::ShownWindow(const TForm& form) {
  FormWindow* window = WindowOf(&form);
  return window != nullptr && window->shown.visible ? window : nullptr;
}

// A person's input, on what the windows show. Like a real window, a disabled one takes
// none, and neither does a disabled control; everything else goes to the core, which
// decides whether it counts.
void HeadlessBackend::Click(TControl& control) {
  FormWindow* window = control.Parent() != nullptr ? ShownWindow(*control.Parent()) : nullptr;
  FormWindow::Control* entry = window != nullptr ? window->EntryOf(&control) : nullptr;
  if (entry == nullptr || !entry->shown.visible) return;  // not there to be clicked
  // A window clips its controls: one whose middle lies outside the client area is not
  // where a person can click it.
  const int x = entry->shown.left + entry->shown.width / 2;
  const int y = entry->shown.top + entry->shown.height / 2;
  if (x < 0 || y < 0 || x >= window->shown.clientWidth || y >= window->shown.clientHeight) return;
  if (!window->shown.enabled || !entry->shown.enabled) {
    session_.events.push_back("ignored click " + entry->shown.name);
    return;
  }
  session_.events.push_back("click " + entry->shown.name);
  // A click activates the window, as on every desktop; whether it reaches the control, and
  // where the focus goes, the core decides.
  Activate(*window);
  DeliverClick(control);
}

// While a dialog is open the keyboard is the dialog's, wherever a person meant to type:
// Space and Return press its focused button, the default one, and other keys do nothing
// there. Whether the dialog took the key.
bool HeadlessBackend::KeyToDialog(const char* key, bool pressesButton) {
  if (openDialogs_.empty()) return false;
  session_.events.push_back(std::string(key) + " dialog");
  if (pressesButton) {
    const DialogRequest& open = *openDialogs_.back();
    const auto place = std::find(open.buttons.begin(), open.buttons.end(), open.defaultButton);
    AnswerDialog(static_cast<std::size_t>(place - open.buttons.begin()));
  }
  return true;
}

// The window a person types into: they bring it to the front first, as a click on it does.
// A disabled window cannot be brought there, and takes no keys: null.
FormWindow* HeadlessBackend::KeyWindow(TForm& form) {
  FormWindow* window = ShownWindow(form);
  if (window == nullptr || !window->shown.enabled) return nullptr;
  Activate(*window);
  return window;
}

// Keys as a dialog manager takes them, on what the window itself shows: a hidden or
// disabled control is skipped by Tab, but a focus left on one is where Space goes.
void HeadlessBackend::PressTab(TForm& form) {
  if (KeyToDialog("tab", false)) return;
  FormWindow* window = KeyWindow(form);
  if (window == nullptr) return;
  const auto focused = std::find_if(window->controls.begin(), window->controls.end(),
                                    [&](const FormWindow::Control& c) { return c.control == window->focus; });
  const std::size_t count = window->controls.size();
  const std::size_t from = focused != window->controls.end()
                               ? static_cast<std::size_t>(focused - window->controls.begin())
                               : count - 1;
  for (std::size_t step = 1; step <= count; ++step) {
    const FormWindow::Control& c = window->controls[(from + step) % count];
    if (c.interactive && c.shown.visible && c.shown.enabled) {
      window->focus = c.control;
      break;
    }
  }
  session_.events.push_back("tab " + window->shown.name);
}

// Return, Space and access keys go to the core, which decides which control they reach;
// the record names the control that had the focus when the key came, or the window.
void HeadlessBackend::PressKey(TForm& form, const std::string& name, const Key& key) {
  FormWindow* window = KeyWindow(form);
  if (window == nullptr) return;
  const FormWindow::Control* entry = window->EntryOf(window->focus);
  session_.events.push_back(name + " " + (entry != nullptr ? entry->shown.name : window->shown.name));
  DeliverKey(form, key);
}

void HeadlessBackend::PressSpace(TForm& form) {
  if (!KeyToDialog("space", true)) PressKey(form, "space", {Key::Space});
}

void HeadlessBackend::PressReturn(TForm& form) {
  if (!KeyToDialog("return", true)) PressKey(form, "return", {Key::Return});
}

void HeadlessBackend::PressAccessKey(TForm& form, char key) {
  if (KeyToDialog("key", false)) return;
  PressKey(form, std::string("key ") + key, {Key::Character, static_cast<unsigned char>(key), true});
}

void HeadlessBackend::CloseWindow(TForm& form) {
  FormWindow* window = ShownWindow(form);
  if (window == nullptr) return;
  if (!window->shown.enabled) {
    session_.events.push_back("ignored close " + form.Name());
    return;
  }
  session_.events.push_back("close " + form.Name());
  DeliverCloseRequest(form);
}

void HeadlessBackend::AnswerDialog(std::optional<std::size_t> place) {
  if (openDialogs_.empty()) return;
  const DialogRequest& open = *openDialogs_.back();
  // The dialog's loop takes it next.
  session_.actions.emplace_front();
  session_.actions.front().kind = Session::Action::Answer;
  if (place) session_.actions.front().answer = open.buttons[std::min(*place, open.buttons.size() - 1)];
}

void HeadlessBackend::EndSession(const std::string& why) {
  if (openDialogs_.empty()) {
    session_.events.push_back("end session");
    DeliverEndSession(why);
    return;
  }
  // The open dialog's loop closes it first.
  session_.actions.emplace_front();
  session_.actions.front().kind = Session::Action::EndSession;
  session_.actions.front().target = why;
}

}  // namespace toolkit::headless
