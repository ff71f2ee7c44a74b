#include "toolkit/application.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <stdexcept>

#include "input.h"
#include "toolkit/backend.h"
#include "toolkit/description.h"
#include "toolkit/scaling.h"

namespace toolkit {

TApplication* Application = nullptr;
TScreen* Screen = nullptr;
bool RequireDerivedFormResource = false;

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

const TClassInfo& TScreen::StaticClass() {
  static const TClassInfo info = ClassBuilder<TScreen>("TScreen", TComponent::StaticClass()).Build();
  return info;
}
const TClassInfo& TScreen::ClassInfo() const { return StaticClass(); }

void TScreen::SetPixelsPerInch(int desktopValue) { pixelsPerInch_ = EffectivePixelsPerInch(desktopValue); }

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() {
  debuglog::Write("free application object");
  FreeReleased();
  // Every form and control goes while this is still an application and the back-end is
  // still there: they tell it they are going, and their windows go through it.
  FreeEveryControl();
  DestroyComponents();
}

// Keeps an open dialog's request, however the dialog closes, so that its owner is
// forgotten if that form is freed while it is open.
class DialogScope {
 public:
  DialogScope(TApplication& application, DialogRequest& request)
      : application_(application), outer_(application.innermostDialog_), request_(request) {
    application_.innermostDialog_ = this;
  }
  DialogScope(const DialogScope&) = delete;
  DialogScope& operator=(const DialogScope&) = delete;
  ~DialogScope() { application_.innermostDialog_ = outer_; }

 private:
  friend class TApplication;  // forgets a freed owner
  TApplication& application_;
  DialogScope* outer_;
  DialogRequest& request_;
};

void TApplication::ReleaseLater(TControl& control) {
  if (innermostHandler_ == nullptr) {
    delete &control;
    return;
  }
  if (std::find(released_.begin(), released_.end(), &control) == released_.end())
    released_.push_back(&control);
}

void TApplication::FreeReleased() {
  // Each goes off the list before it is freed; freeing one may free others on it (its
  // children), which leave the list as they go.
  while (!released_.empty()) {
    TControl* control = released_.front();
    released_.erase(released_.begin());
    delete control;
  }
}

const TForm* TApplication::InputForm() const {
  return innermostHandler_ != nullptr ? innermostHandler_->form_ : nullptr;
}

void TApplication::ControlMade(TControl& control) { live_.push_back(&control); }

void TApplication::Forget(const TControl& control) {
  // Freed mostly in the reverse order of their making, so the search starts at the back.
  const auto live = std::find(live_.rbegin(), live_.rend(), &control);
  if (live != live_.rend()) live_.erase(std::next(live).base());
  released_.erase(std::remove(released_.begin(), released_.end(), &control), released_.end());
  // What a form is to the core. Only addresses are compared: the form is half gone.
  for (HandlerScope* handler = innermostHandler_; handler != nullptr; handler = handler->outer_) {
    if (handler->form_ == static_cast<const void*>(&control)) handler->form_ = nullptr;
  }
  for (DialogScope* dialog = innermostDialog_; dialog != nullptr; dialog = dialog->outer_) {
    if (dialog->request_.owner == static_cast<const void*>(&control)) dialog->request_.owner = nullptr;
  }
  if (mainForm_ != static_cast<const void*>(&control)) return;
  mainForm_ = nullptr;
  Terminate();
}

void TApplication::FreeEveryControl() {
  const auto isForm = [](const TControl* c) { return c->Form() == c; };
  for (;;) {
    const auto form = std::find_if(live_.rbegin(), live_.rend(), isForm);
    if (form == live_.rend()) break;
    delete *form;  // with what it owns, which leaves the list as it goes
  }
  while (!live_.empty()) delete live_.back();
}

const TClassInfo& TApplication::StaticClass() {
  static const TClassInfo info =
      ClassBuilder<TApplication>("TApplication", TComponent::StaticClass()).Build();
  return info;
}
const TClassInfo& TApplication::ClassInfo() const { return StaticClass(); }

Backend& TApplication::GetBackend() const {
  assert(backend_ != nullptr && "the back-end is set during start-up");
  return *backend_;
}

void TApplication::Initialize() { GetBackend().InitializeApplication(); }

TForm* TApplication::CreateFormOfClass(const TClassInfo& formClass) {
  // A program can name any class here: one that makes no form is refused before anything
  // is made, as the reader refuses a root object of the wrong class.
  if (!formClass.InheritsFrom(TForm::StaticClass())) {
    throw EInvalidOperation("cannot create a form of class " + formClass.name + ": it is no form class");
  }
  if (!formClass.create) {
    throw EInvalidOperation("cannot create a form of class " + formClass.name +
                            ": the class cannot be created");
  }
  std::unique_ptr<TComponent> instance(formClass.create(this));
  auto& form = static_cast<TForm&>(*instance);
  // The description is stored under the class name in capitals.
  const std::string resource = NameKey(formClass.name);
  const auto bytes = GetBackend().FindDescription(resource);
  if (bytes) {
    const StoredObject root = ReadDescription(resource, bytes->data(), bytes->size());
    ApplyDescription(form, root, Classes(), resource);
  } else if (RequireDerivedFormResource && &formClass != &TForm::StaticClass()) {
    throw EResNotFound("Form resource " + formClass.name +
                       " not found. For resourceless forms CreateNew constructor must be used. "
                       "See the global variable RequireDerivedFormResource.");
  } else {
    // A form without a description: an empty window of a plain default size.
    form.SetBounds(0, 0, 320, 240);
    form.SetDesignTimePPI(96);
  }
  // The stored layout is shown rescaled to the screen (or as stored), as the form worked out
  // from its switches while its description set them.
  if (mainForm_ == nullptr) mainForm_ = &form;
  debuglog::Write("create " + formClass.name + " " + form.Name());
  return static_cast<TForm*>(instance.release());
}

void TApplication::Run() {
  if (mainForm_ == nullptr || terminated_) return;
  mainForm_->Show();
  if (!terminated_) GetBackend().RunEventLoop();
}

void TApplication::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  if (backend_ != nullptr) backend_->Terminate();
}

void TApplication::EndSession(std::string_view why) {
  // Noted at once; a second call, once the last open dialog has returned, has nothing new
  // to note (ShowDialog).
  if (!why.empty()) debuglog::Write("end of session: " + std::string(why));
  if (innermostDialog_ != nullptr) {
    endSessionPending_ = true;
    return;
  }
  endSessionPending_ = false;
  debuglog::Write("end of session: the main form closes");
  if (mainForm_ != nullptr) {
    mainForm_->Close();
  } else {
    Terminate();
  }
}

std::string TApplication::Title() const {
  return title_.empty() ? TitleFromExecutablePath(exeName_) : title_;
}

DialogButton TApplication::ShowDialog(DialogKind kind, std::string_view text,
                                      std::vector<DialogButton> buttons) {
  if (buttons.empty()) throw Exception("a dialog needs at least one button");
  unsigned offered = 0;
  for (const DialogButton b : buttons) {
    if ((offered & ButtonBit(b)) != 0) throw Exception("a dialog cannot offer the same button twice");
    offered |= ButtonBit(b);
  }
  DialogRequest request;
  request.kind = kind;
  request.title = DisplayText(Title());
  request.text = DisplayText(text);
  request.defaultButton = buttons.front();
  request.buttons = std::move(buttons);
  // Over the form whose window is active, else the form of the control whose handler runs,
  // else the main form, else any shown form.
  const auto shown = [](const TForm* form) { return form != nullptr && form->Visible() ? form : nullptr; };
  request.owner = shown(GetBackend().ActiveForm());
  if (request.owner == nullptr) request.owner = shown(InputForm());
  if (request.owner == nullptr) request.owner = shown(mainForm_);
  for (std::size_t i = 0; i < live_.size() && request.owner == nullptr; ++i) {
    if (live_[i]->Form() == live_[i]) request.owner = shown(live_[i]->Form());
  }
  std::optional<DialogButton> answer;
  {
    const DialogScope open(*this, request);
    answer = GetBackend().ShowDialog(request);
  }
  // The session ended while dialogs were open: it ends now that the last has returned.
  if (endSessionPending_) {
    debuglog::Write("end of session: a dialog has closed");
    if (innermostDialog_ == nullptr) EndSession({});
  }
  // Closed without a button (Escape, the close box): the last button, the one that
  // cancels, as on every desktop.
  return answer ? *answer : request.buttons.back();
}

void ReportHandlerError(const std::exception* error) noexcept {
  if (Application == nullptr) return;
  try {
    const std::string what = error != nullptr ? error->what() : kUnknownErrorText;
    debuglog::Write("error in an event handler: " + what);
    Application->ShowDialog(DialogKind::Error, what, {DialogButton::OK});
    return;
  } catch (const std::exception& failure) {
    // Building or showing the report failed (out of memory, a desktop that refuses the
    // box): fall back to a text that needs nothing.
    try {
      debuglog::Write("the error report failed: " + std::string(failure.what()));
    } catch (...) {
    }
  } catch (...) {
  }
  try {
    SeamAccess::BackendOf(*Application)
        .ShowDialog({DialogKind::Error,
                     "Error",
                     "An event handler failed.",
                     {DialogButton::OK},
                     DialogButton::OK,
                     nullptr});
  } catch (...) {
    // Nothing is left to report with; the event loop carries on regardless.
  }
}

void DeliverCloseRequest(TForm& form) noexcept {
  if (!TakesInput(&form)) return;
  const HandlerScope handler(*Application, &form);
  RunEventHandler([&form] { form.Close(); });
}

void DeliverEndSession(std::string_view why) noexcept {
  if (Application == nullptr) return;
  const HandlerScope handler(*Application, nullptr);
  RunEventHandler([why] { SeamAccess::EndSession(*Application, why); });
}

void ShowMessage(const std::string& text) {
  assert(Application != nullptr);
  Application->ShowDialog(DialogKind::Plain, text, {DialogButton::OK});
}

}  // namespace toolkit
