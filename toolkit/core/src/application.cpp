#include "toolkit/application.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <stdexcept>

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

// Counts a handler the program runs for a back-end's input, and keeps the form of the
// control it runs for (a dialog it raises stands over that form); once the outermost one
// has returned, what the program released is freed.
class HandlerScope {
 public:
  HandlerScope(TApplication& application, const TForm* form)
      : application_(application), outerForm_(application.inputForm_) {
    ++application_.runningHandlers_;
    if (form != nullptr) application_.inputForm_ = form;
  }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
  ~HandlerScope() {
    application_.inputForm_ = outerForm_;
    if (--application_.runningHandlers_ == 0) application_.FreeReleased();
  }

 private:
  TApplication& application_;
  const TForm* outerForm_;
};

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

void TApplication::AdoptForm(TForm& form) {
  const int screen = Screen != nullptr ? Screen->PixelsPerInch() : EffectivePixelsPerInch(0);
  form.pixelsPerInch_ = ShownPixelsPerInch(form.DesignTimePPI(), screen, {Scaled, form.Scaled()});
  form.backend_ = backend_;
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
  // From here on the stored layout is shown rescaled to the screen (or as stored).
  AdoptForm(form);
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
  debuglog::Write("end of session: " + std::string(why));
  if (openDialogs_ > 0) {
    endSessionPending_ = true;  // once the last open dialog has returned
    return;
  }
  EndSessionNow();
}

void TApplication::EndSessionNow() {
  endSessionPending_ = false;
  debuglog::Write("end of session: the main form closes");
  if (mainForm_ != nullptr) {
    mainForm_->Close();
  } else {
    Terminate();
  }
}

const TForm* TApplication::DialogOwner() const {
  const auto shown = [](const TForm* form) { return form != nullptr && form->Visible() ? form : nullptr; };
  if (const TForm* active = shown(GetBackend().ActiveForm())) return active;
  if (const TForm* input = shown(inputForm_)) return input;
  if (const TForm* main = shown(mainForm_)) return main;
  for (std::size_t i = 0; i < ComponentCount(); ++i) {
    if (const TForm* form = shown(dynamic_cast<const TForm*>(Components(i)))) return form;
  }
  return nullptr;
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
  request.owner = DialogOwner();
  std::optional<DialogButton> answer;
  {
    const DialogScope open(*this);
    answer = GetBackend().ShowDialog(request);
  }
  // The session ended while dialogs were open: it ends now that the last has returned.
  if (endSessionPending_) {
    debuglog::Write("end of session: a dialog has closed");
    if (openDialogs_ == 0) EndSessionNow();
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
    SeamAccess::BackendOf(*Application).ShowDialog({DialogKind::Error,
                                          "Error",
                                          "An event handler failed.",
                                          {DialogButton::OK},
                                          DialogButton::OK,
                                          nullptr});
  } catch (...) {
    // Nothing is left to report with; the event loop carries on regardless.
  }
}

namespace {

// Whether a person's input for `form` counts now: not while a dialog is open, which every
// shown form waits for, nor for a disabled form.
bool TakesInput(const TForm* form) {
#ifdef HB_TEST_CORE_WITHOUT_MODALITY
  // Test-only (toolkit_core_without_modality): input counts while a dialog is open, so that
  // a test shows the native layer's own modality holding alone.
  return Application != nullptr && (form == nullptr || form->Enabled());
#else
  return Application != nullptr && !Application->ModalDialogOpen() && (form == nullptr || form->Enabled());
#endif
}

}  // namespace

void DeliverClick(TControl& control) noexcept {
  if (!TakesInput(control.Form()) || !control.Interactive() || !control.Enabled() || !control.Visible()) return;
  const HandlerScope handler(*Application, control.Form());
  RunEventHandler([&control] { control.Click(); });
}

void DeliverAccessKey(TControl& control) noexcept {
  TForm* form = control.Parent();
  if (form == nullptr || !TakesInput(form) || !control.Visible() || !control.Enabled()) return;
  const HandlerScope handler(*Application, form);
  RunEventHandler([form, &control] { SeamAccess::FocusNextAfter(*form, control); });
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

void DeliverCall(const std::function<void()>& code) noexcept {
  if (Application == nullptr) return;
  const HandlerScope handler(*Application, nullptr);
  RunEventHandler(code);
}

void ShowMessage(const std::string& text) {
  assert(Application != nullptr);
  Application->ShowDialog(DialogKind::Plain, text, {DialogButton::OK});
}

}  // namespace toolkit
