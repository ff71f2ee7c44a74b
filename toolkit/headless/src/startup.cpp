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
         fontName == o.fontName && enabled == o.enabled;
}

bool FormRecord::operator==(const FormRecord& o) const {
  return className == o.className && name == o.name && caption == o.caption && left == o.left &&
         top == o.top && clientWidth == o.clientWidth && clientHeight == o.clientHeight &&
         fontHeight == o.fontHeight && enabled == o.enabled && focused == o.focused &&
         controls == o.controls && visible == o.visible && fontName == o.fontName;
}

std::unique_ptr<Backend> CreateBackend(Session& session) {
  return std::make_unique<HeadlessBackend>(session);
}

Session& DefaultSession() {
  static Session session;
  return session;
}

HeadlessBackend::HeadlessBackend(Session& session) : session_(session) { AddButton(controls_); }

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
    case Session::Action::Close: {
      TForm* form = Target(action.target).form;
      if (!TakesInput()) {
        session_.events.push_back("ignored close " + form->Name());
        return;
      }
      session_.events.push_back("close " + form->Name());
      DeliverCloseRequest(*form);
      return;
    }
    case Session::Action::Tab:
    case Session::Action::Space:
      PlayKey(action);
      return;
    case Session::Action::Click:
    case Session::Action::Answer:
      break;
  }
  const std::size_t dot = action.target.find('.');
  const std::string formName = dot == std::string::npos ? std::string() : action.target.substr(0, dot);
  const std::string controlName = dot == std::string::npos ? action.target : action.target.substr(dot + 1);
  FormWindow& window = Target(formName);
  FormWindow::Control* entry = window.EntryNamed(controlName);
  // A script naming no control, or one a person cannot see, is a mistake in the test.
  if (entry == nullptr) throw std::logic_error("headless event loop: no control named " + action.target);
  if (!entry->shown.visible) throw std::logic_error("headless event loop: " + controlName + " is hidden");
  if (!TakesInput() || !entry->shown.enabled) {
    session_.events.push_back("ignored click " + entry->shown.name);
    return;
  }
  session_.events.push_back("click " + entry->shown.name);
  // A click focuses what it presses, as on every desktop.
  window.shown.focused = entry->shown.name;
  DeliverClick(*entry->control);
}

// Keys as a dialog manager takes them, on what the window itself shows: a hidden or
// disabled control is skipped by Tab, but a focus left on one is where Space goes.
void HeadlessBackend::PlayKey(const Session::Action& action) {
  FormWindow& window = Target(action.target);
  if (!TakesInput()) {
    session_.events.push_back("ignored key " + window.shown.name);
    return;
  }
  if (action.kind == Session::Action::Tab) {
    const auto focused =
        std::find_if(window.controls.begin(), window.controls.end(),
                     [&](const FormWindow::Control& c) { return c.shown.name == window.shown.focused; });
    const std::size_t count = window.controls.size();
    const std::size_t from = focused != window.controls.end()
                                 ? static_cast<std::size_t>(focused - window.controls.begin())
                                 : count - 1;
    for (std::size_t step = 1; step <= count; ++step) {
      const FormWindow::Control& c = window.controls[(from + step) % count];
      if (c.shown.visible && c.shown.enabled) {
        window.shown.focused = c.shown.name;
        break;
      }
    }
    session_.events.push_back("tab " + window.shown.name);
    return;
  }
  FormWindow::Control* entry = window.EntryNamed(window.shown.focused);
  session_.events.push_back("space " + (entry != nullptr ? entry->shown.name : window.shown.name));
  if (entry != nullptr) DeliverClick(*entry->control);
}

}  // namespace toolkit::headless
