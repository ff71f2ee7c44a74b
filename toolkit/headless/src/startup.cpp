// The headless back-end's start-up and event loop: the process as a test describes it,
// the session's stored descriptions, and a loop that plays the session's script.

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "native.h"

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
         tabOrder == o.tabOrder && hasClickHandler == o.hasClickHandler;
}

bool FormRecord::operator==(const FormRecord& o) const {
  return className == o.className && name == o.name && caption == o.caption && left == o.left &&
         top == o.top && clientWidth == o.clientWidth && clientHeight == o.clientHeight &&
         fontHeight == o.fontHeight && enabled == o.enabled && focused == o.focused && controls == o.controls;
}

std::unique_ptr<Backend> CreateBackend(Session& session) {
  return std::make_unique<HeadlessBackend>(session);
}

Session& DefaultSession() {
  static Session session;
  return session;
}

HeadlessBackend::HeadlessBackend(Session& session) : session_(session) {}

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
    Snapshot();
  }
  session_.events.push_back("loop end");
}

void HeadlessBackend::Terminate() { terminated_ = true; }

bool HeadlessBackend::Disabled(const TForm* form) const {
  return std::find(disabled_.begin(), disabled_.end(), form) != disabled_.end();
}

void HeadlessBackend::Play(const Session::Action& action) {
  TForm* form = MainForm();
  if (form == nullptr) throw std::logic_error("headless event loop: no main window is shown");
  if (action.kind == Session::Action::Close) {
    if (Disabled(form)) {
      session_.events.push_back("ignored close " + form->Name());
      return;
    }
    session_.events.push_back("close " + form->Name());
    RunEventHandler([form] { form->Close(); });
    return;
  }
  for (TControl* c : form->Controls()) {
    if (SameName(c->Name(), action.target)) {
      if (Disabled(form)) {
        session_.events.push_back("ignored click " + c->Name());
        return;
      }
      session_.events.push_back("click " + c->Name());
      focused_[form] = c->Name();
      RunEventHandler([c] { c->Click(); });
      return;
    }
  }
  // A script naming no control is a mistake in the test, not something a user can do.
  throw std::logic_error("headless event loop: no control named " + action.target);
}

}  // namespace toolkit::headless
