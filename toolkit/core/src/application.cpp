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
  // The forms go while this is still an application: they tell it they are going.
  DestroyComponents();
}

// Counts an open dialog, however it closes.
class DialogScope {
 public:
  explicit DialogScope(TApplication& application) : application_(application) { ++application_.openDialogs_; }
  DialogScope(const DialogScope&) = delete;
  DialogScope& operator=(const DialogScope&) = delete;
  ~DialogScope() { --application_.openDialogs_; }

 private:
  TApplication& application_;
};

void TApplication::ReleaseLater(TControl& control) {
  if (runningHandlers_ == 0) {
    delete &control;
    return;
  }
  if (std::find(released_.begin(), released_.end(), &control) == released_.end())
    released_.push_back(&control);
}

void TApplication::ForgetReleased(const TControl& control) {
  released_.erase(std::remove(released_.begin(), released_.end(), &control), released_.end());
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

void TApplication::FormDestroyed(const TForm& form) {
  if (inputForm_ == &form) inputForm_ = nullptr;
  if (mainForm_ != &form) return;
  mainForm_ = nullptr;
  Terminate();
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
  assert(formClass.create && formClass.InheritsFrom(TForm::StaticClass()));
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
  // From here on the stored layout is shown rescaled to the screen (or as stored); the
  // form took the back-end when it was made (TForm::TForm).
  const int screen = Screen != nullptr ? Screen->PixelsPerInch() : EffectivePixelsPerInch(0);
  form.pixelsPerInch_ = ShownPixelsPerInch(form.DesignTimePPI(), screen, {Scaled, form.Scaled()});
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
  if (openDialogs_ > 0) {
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
  if (request.owner == nullptr) request.owner = shown(inputForm_);
  if (request.owner == nullptr) request.owner = shown(mainForm_);
  for (std::size_t i = 0; i < ComponentCount() && request.owner == nullptr; ++i) {
    const TComponent* c = Components(i);
    if (c->ClassInfo().InheritsFrom(TForm::StaticClass()))
      request.owner = shown(static_cast<const TForm*>(c));
  }
  std::optional<DialogButton> answer;
  {
    const DialogScope open(*this);
    answer = GetBackend().ShowDialog(request);
  }
  // The session ended while dialogs were open: it ends now that the last has returned.
  if (endSessionPending_) {
    debuglog::Write("end of session: a dialog has closed");
    if (openDialogs_ == 0) EndSession({});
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
