#include "toolkit/application.h"

#include <cassert>
#include <cstdio>
#include <stdexcept>

#include "toolkit/description.h"
#include "toolkit/scaling.h"

namespace toolkit {

TApplication* Application = nullptr;
TScreen* Screen = nullptr;
bool RequireDerivedFormResource = false;

namespace debuglog {
namespace {
Sink& CurrentSink() {
  static Sink sink;
  return sink;
}
}  // namespace
void SetSink(Sink sink) { CurrentSink() = std::move(sink); }
bool Enabled() { return static_cast<bool>(CurrentSink()); }
void Write(std::string_view line) {
  if (Enabled()) CurrentSink()(line);
}
}  // namespace debuglog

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
  // The forms go while this is still an application: they tell it they are going.
  DestroyComponents();
}

const TClassInfo& TApplication::StaticClass() {
  static const TClassInfo info =
      ClassBuilder<TApplication>("TApplication", TComponent::StaticClass()).Build();
  return info;
}
const TClassInfo& TApplication::ClassInfo() const { return StaticClass(); }

Backend& TApplication::Platform() const {
  assert(backend_ != nullptr && "the back-end is attached during start-up");
  return *backend_;
}

void TApplication::Initialize() { Platform().InitializeApplication(); }

namespace {

// Brings a freshly read form from its design resolution to the screen's.
void ScaleToScreen(TForm& form, bool applicationScaled) {
  Layout stored;
  stored.form = {form.Left(), form.Top(), form.Width(), form.Height(), form.Font.Height};
  for (const TControl* c : form.Controls()) {
    stored.controls.push_back({c->Left(), c->Top(), c->Width(), c->Height(), c->Font.Height});
  }
  const int screen = Screen != nullptr ? Screen->PixelsPerInch() : EffectivePixelsPerInch(0);
  const Layout shown =
      RescaleLayout(stored, form.DesignTimePPI(), screen, {applicationScaled, form.Scaled()});
  if (shown == stored) {
    form.SetPixelsPerInch(form.DesignTimePPI());
    return;
  }
  form.SetPixelsPerInch(screen);
  for (std::size_t i = 0; i < form.Controls().size(); ++i) {
    TControl& c = *form.Controls()[i];
    const Geometry& g = shown.controls[i];
    c.SetBounds(g.left, g.top, g.width, g.height);
    c.Font.Height = g.fontHeight;
  }
  form.SetBounds(shown.form.left, shown.form.top, shown.form.width, shown.form.height);
  form.Font.Height = shown.form.fontHeight;
}

}  // namespace

TForm* TApplication::CreateFormOfClass(const TClassInfo& formClass) {
  assert(formClass.create && formClass.InheritsFrom(TForm::StaticClass()));
  std::unique_ptr<TComponent> instance(formClass.create(this));
  auto& form = static_cast<TForm&>(*instance);
  // The description is stored under the class name in capitals.
  const std::string resource = NameKey(formClass.name);
  const auto bytes = Platform().FindDescription(resource);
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
  ScaleToScreen(form, Scaled);
  form.SetBackend(&Platform());
  if (mainForm_ == nullptr) mainForm_ = &form;
  debuglog::Write("create " + formClass.name + " " + form.Name());
  return static_cast<TForm*>(instance.release());
}

void TApplication::Run() {
  if (mainForm_ == nullptr || terminated_) return;
  mainForm_->Show();
  if (!terminated_) Platform().RunEventLoop();
}

void TApplication::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  Platform().Terminate();
}

std::string TApplication::Title() const {
  return title_.empty() ? TitleFromExecutablePath(Platform().ExecutablePath()) : title_;
}

void TApplication::ShowException(const std::exception& error) {
  ShowDialog(DialogKind::Error, error.what(), {DialogButton::OK});
}

DialogButton TApplication::ShowDialog(DialogKind kind, std::string_view text,
                                      std::vector<DialogButton> buttons) {
  if (buttons.empty()) throw std::invalid_argument("a dialog needs at least one button");
  DialogRequest request;
  request.kind = kind;
  request.title = Title();
  request.text = NormalizeLineBreaks(text);
  request.defaultButton = buttons.front();
  request.buttons = std::move(buttons);
  if (mainForm_ != nullptr && mainForm_->Visible()) request.owner = mainForm_;
  return Platform().ShowDialog(request);
}

void ReportHandlerError(const std::exception* error) noexcept {
  if (Application == nullptr) return;
  try {
    Application->ShowDialog(DialogKind::Error,
                            error != nullptr ? error->what() : "An unknown error occurred.",
                            {DialogButton::OK});
    return;
  } catch (...) {
    // Building the report failed (out of memory, say): fall back to a text that needs nothing.
  }
  try {
    Application->Platform().ShowDialog(
        {DialogKind::Error, "Error", "An event handler failed.", {DialogButton::OK}});
  } catch (...) {
    // Nothing is left to report with; the event loop carries on regardless.
  }
}

void ShowMessage(const std::string& text) {
  assert(Application != nullptr);
  Application->ShowDialog(DialogKind::Plain, text, {DialogButton::OK});
}

std::string NormalizeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      out += c;
      continue;
    }
    // A CR LF or LF CR pair is one break; a lone CR or LF is one break too.
    const char partner = c == '\r' ? '\n' : '\r';
    if (i + 1 < text.size() && text[i + 1] == partner) ++i;
    out += "\r\n";
  }
  return out;
}

std::string TitleFromExecutablePath(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // A name that is only an extension (".exe") is kept whole rather than left empty.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

namespace {

// What the unhandled-error path shows before the program ends.
void ShowUnhandledError(const std::exception& error) {
  const std::string text = std::string(error.what()) +
                           "\n\nPress OK to ignore and risk data corruption.\n"
                           "Press Abort to kill the program.";
  const DialogButton answer =
      Application->ShowDialog(DialogKind::Error, text, {DialogButton::OK, DialogButton::Abort});
  debuglog::Write(answer == DialogButton::Abort ? "unhandled error: Abort" : "unhandled error: OK");
}

}  // namespace

int RunProgram(void (*mainSequence)(), const BackendFactory& makeBackend) {
  RegisterStandardClasses(Classes());
  int exitCode = 0;

  auto screen = std::make_unique<TScreen>(nullptr);
  Screen = screen.get();
  debuglog::Write("create screen object");
  auto application = std::make_unique<TApplication>(nullptr);
  Application = application.get();
  debuglog::Write("create application object");
  std::unique_ptr<Backend> backend;
  try {
    backend = makeBackend();
  } catch (const std::exception& error) {
    // Without a back-end nothing can be shown; the standard error stream is all there is.
    debuglog::Write(std::string("back-end failed to start: ") + error.what());
    std::fputs(error.what(), stderr);
    std::fputc('\n', stderr);
    exitCode = kUnhandledErrorExitCode;
  }

  if (backend) {
    debuglog::Write("create back-end");
    Application->AttachPlatform(backend.get());
    Screen->SetPixelsPerInch(backend->DesktopPixelsPerInch());
    try {
      mainSequence();
    } catch (const std::exception& error) {
      ShowUnhandledError(error);
      exitCode = kUnhandledErrorExitCode;
    }
  }

  // Finalisation: the back-end's module frees the application object and then the
  // back-end itself; the screen object goes last.
  application.reset();
  Application = nullptr;
  backend.reset();
  debuglog::Write("free back-end");
  screen.reset();
  Screen = nullptr;
  debuglog::Write("free screen object");
  return exitCode;
}

}  // namespace toolkit
