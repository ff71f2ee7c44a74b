/*
 * Plays a scripted session in place of a real desktop and records what happens. The back-end takes
 * actions from the front of the session's queue, applies them to the first form still shown, and
 * appends events, form snapshots and dialog records to the same session. Two loops drain that
 * queue: the event loop, and the loop of an open dialog, which can run nested inside an action. A
 * form must be shown before the event loop plays an action, and the session must outlive the
 * back-end, whose destructor still writes to it.
 */
#include "toolkit/headless.h"

#include <algorithm>
#include <stdexcept>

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
    // Showing a form again keeps its place in the list, because the front entry is the main form;
    // its focus still goes back to the first control in tab order.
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
      if (action.kind == Session::Action::Answer) {
        throw std::logic_error("headless event loop: an answer in the script, but no dialog is open");
      }
      Play(action);
      Snapshot();
    }
    session_.events.push_back("loop end");
  }

  void Terminate() override { terminated_ = true; }

  DialogButton ShowDialog(const DialogRequest& request) override {
    DialogRecord record;
    record.request = request;
    // The record keeps the owner's name instead of its pointer, since the session's records can
    // outlive the form.
    record.request.owner = nullptr;
    if (request.owner != nullptr) record.owner = request.owner->Name();
    session_.events.push_back("dialog");
    // The dialog's own loop: its owner takes no input until an answer closes it.
    disabled_.push_back(request.owner);
    // With no answer left in the script, the dialog returns its default button at once and leaves
    // the queue untouched for the event loop. With a click and then an answer of Yes queued, the
    // click is played first while the owner is disabled, and the dialog then returns Yes.
    record.answer = request.defaultButton;
    const auto answer =
        std::find_if(session_.actions.begin(), session_.actions.end(),
                     [](const Session::Action& a) { return a.kind == Session::Action::Answer; });
    if (answer != session_.actions.end()) {
      for (;;) {
        const Session::Action action = session_.actions.front();
        session_.actions.pop_front();
        if (action.kind == Session::Action::Answer) {
          record.answer = action.answer;
          break;
        }
        Play(action);
        Snapshot();
      }
    }
    disabled_.pop_back();
    // Recorded on closing, so a dialog opened by an action played above is listed before this one,
    // though its "dialog" event comes later.
    session_.dialogs.push_back(record);
    return record.answer;
  }

 private:
  // The first form shown is the one the script's clicks and closes reach.
  TForm* MainForm() const { return shown_.empty() ? nullptr : shown_.front(); }

  // A dialog without an owner puts null in the list, which matches no form, so the main form keeps
  // taking input. An owner listed twice stays disabled until both dialogs have closed.
  bool Disabled(const TForm* form) const {
    return std::find(disabled_.begin(), disabled_.end(), form) != disabled_.end();
  }

  void Play(const Session::Action& action) {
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
        // The focus is set before the handler runs: if the handler releases the form, its entry is
        // erased, and writing it afterwards would bring back an entry for a released form.
        focused_[form] = c->Name();
        RunEventHandler([c] { c->Click(); });
        return;
      }
    }
    // A script naming no control is a mistake in the test, not something a user can do.
    throw std::logic_error("headless event loop: no control named " + action.target);
  }

  // Only the main form is recorded, whichever form was shown last; once it is released the next
  // one in the list takes its place, and with none left nothing is recorded.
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
    r.enabled = !Disabled(form);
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
  std::vector<const TForm*> disabled_;  // the owners of the open dialogs, innermost last
  bool terminated_ = false;
};

}  // namespace

std::unique_ptr<Backend> CreateBackend(Session& session) {
  return std::make_unique<HeadlessBackend>(session);
}

Session& DefaultSession() {
  // Built on the first call and shared from then on, so back-ends made one after another add to
  // the same records.
  static Session session;
  return session;
}

}  // namespace toolkit::headless

namespace toolkit {
std::unique_ptr<Backend> CreatePlatformBackend() {
  return headless::CreateBackend(headless::DefaultSession());
}
}  // namespace toolkit
