#include "toolkit/headless.h"

#include <algorithm>
#include <stdexcept>

#include "toolkit/application.h"
#include "toolkit/controls.h"

namespace toolkit::headless {

bool ControlRecord::operator==(const ControlRecord& o) const {
  return className == o.className && name == o.name && text == o.text && left == o.left && top == o.top &&
         width == o.width && height == o.height && fontHeight == o.fontHeight && tabOrder == o.tabOrder &&
         hasClickHandler == o.hasClickHandler;
}

bool FormRecord::operator==(const FormRecord& o) const {
  return className == o.className && name == o.name && caption == o.caption && left == o.left &&
         top == o.top && clientWidth == o.clientWidth && clientHeight == o.clientHeight &&
         fontHeight == o.fontHeight && enabled == o.enabled && focused == o.focused && controls == o.controls;
}

namespace {

// Runs an event handler as a window procedure would: no error gets through; it goes to
// the application's error dialog and the loop carries on.
template <class Handler>
void Dispatch(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    Application->ShowException(error);
  }
}

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(Session& session) : session_(session) {}
  ~HeadlessBackend() override { session_.backendFreed = true; }

  int DesktopPixelsPerInch() const override { return session_.desktopPixelsPerInch; }
  std::string ExecutablePath() const override { return session_.executablePath; }

  std::optional<std::vector<std::uint8_t>> FindDescription(std::string_view name) const override {
    const auto it = session_.descriptions.find(std::string(name));
    if (it == session_.descriptions.end()) return std::nullopt;
    return it->second;
  }

  void InitializeApplication() override { session_.applicationInitialized = true; }

  void ShowForm(TForm& form) override {
    form.AttachWindow(this);
    if (std::find(shown_.begin(), shown_.end(), &form) == shown_.end()) shown_.push_back(&form);
    const auto sequence = form.TabSequence();
    focused_[&form] = sequence.empty() ? std::string() : sequence.front()->Name();
    session_.events.push_back("show " + form.Name());
    Snapshot();
  }

  void ReleaseForm(TForm& form) override {
    session_.events.push_back("release " + form.Name());
    shown_.erase(std::remove(shown_.begin(), shown_.end(), &form), shown_.end());
    focused_.erase(&form);
  }

  void RunEventLoop() override {
    session_.events.push_back("loop start");
    while (!terminated_) {
      if (session_.actions.empty()) {
        throw std::logic_error("headless event loop: the script ended while the main window is open");
      }
      const Session::Action action = session_.actions.front();
      session_.actions.pop_front();
      Play(action);
      Snapshot();
    }
    session_.events.push_back("loop end");
  }

  void Terminate() override { terminated_ = true; }

  DialogButton ShowDialog(const DialogRequest& request) override {
    DialogRecord record;
    record.request = request;
    TForm* owner = MainForm();
    if (owner != nullptr) {
      record.ownerDisabled = owner->Name();
      disabled_ = owner;
    }
    if (!session_.answers.empty()) {
      record.answer = session_.answers.front();
      session_.answers.pop_front();
    } else {
      record.answer = request.defaultButton;
    }
    disabled_ = nullptr;
    session_.events.push_back("dialog");
    session_.dialogs.push_back(record);
    return record.answer;
  }

 private:
  TForm* MainForm() const {
    if (Application == nullptr) return nullptr;
    TForm* main = Application->MainForm();
    return std::find(shown_.begin(), shown_.end(), main) != shown_.end() ? main : nullptr;
  }

  void Play(const Session::Action& action) {
    TForm* form = MainForm();
    if (form == nullptr) throw std::logic_error("headless event loop: no main window is shown");
    if (action.kind == Session::Action::Close) {
      session_.events.push_back("close " + form->Name());
      Dispatch([form] { form->Close(); });
      return;
    }
    for (TControl* c : form->Controls()) {
      if (SameName(c->Name(), action.target)) {
        session_.events.push_back("click " + c->Name());
        focused_[form] = c->Name();
        Dispatch([c] { c->Click(); });
        return;
      }
    }
    // A script naming no control is a mistake in the test, not something a user can do.
    throw std::logic_error("headless event loop: no control named " + action.target);
  }

  void Snapshot() {
    TForm* form = MainForm();
    if (form == nullptr) return;
    FormRecord r;
    r.className = form->ClassInfo().name;
    r.name = form->Name();
    r.caption = form->Caption();
    r.left = form->Left();
    r.top = form->Top();
    r.clientWidth = form->Width();
    r.clientHeight = form->Height();
    r.fontHeight = form->Font.Height;
    r.enabled = disabled_ != form;
    r.focused = focused_[form];
    for (const TControl* c : form->TabSequence()) {
      r.controls.push_back({c->ClassInfo().name, c->Name(), c->Caption(), c->Left(), c->Top(), c->Width(),
                            c->Height(), c->Font.Height, c->TabOrder(), static_cast<bool>(c->OnClick)});
    }
    session_.snapshots.push_back(std::move(r));
  }

  Session& session_;
  std::vector<TForm*> shown_;
  std::map<const TForm*, std::string> focused_;
  TForm* disabled_ = nullptr;
  bool terminated_ = false;
};

}  // namespace

std::unique_ptr<Backend> CreateBackend(Session& session) {
  return std::make_unique<HeadlessBackend>(session);
}

Session& DefaultSession() {
  static Session session;
  return session;
}

}  // namespace toolkit::headless

namespace toolkit {
std::unique_ptr<Backend> CreatePlatformBackend() {
  return headless::CreateBackend(headless::DefaultSession());
}
}  // namespace toolkit
