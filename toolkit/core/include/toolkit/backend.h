#pragma once
// The seam between the toolkit's core and a windowing system. The core decides what is
// shown; a back-end makes it real and reports the user's actions back through
// TControl::Click and TForm::Close, run inside RunEventHandler so that no exception
// escapes into the system.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class TForm;

enum class DialogKind { Plain, Warning, Error, Information, Confirmation };
enum class DialogButton { OK, Cancel, Abort, Retry, Ignore, Yes, No };

struct DialogRequest {
  DialogKind kind = DialogKind::Plain;
  std::string title;
  std::string text;                   // line breaks are CR LF
  std::vector<DialogButton> buttons;  // never empty
  DialogButton defaultButton = DialogButton::OK;
  // The shown form the dialog is modal to: it takes no input until the dialog closes.
  // Null when no form is shown (a failed start), and the dialog then stands alone.
  const TForm* owner = nullptr;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // The desktop's resolution as read at start-up; may be 0 or less if unknown.
  virtual int DesktopPixelsPerInch() const = 0;
  // Full path of the running executable (either path separator).
  virtual std::string ExecutablePath() const = 0;
  // The bytes of the stored description resource with this (upper-case) name, if present.
  virtual std::optional<std::vector<std::uint8_t>> FindDescription(std::string_view name) const = 0;

  // Loads what the application needs before windows exist (its icon).
  virtual void InitializeApplication() = 0;
  // Creates the form's window and its controls' windows if needed, and shows them with the
  // first control of the tab sequence focused.
  virtual void ShowForm(TForm& form) = 0;
  // The form is being freed: release everything made for it.
  virtual void ReleaseForm(TForm& form) = 0;
  // Dispatches events until Terminate is called.
  virtual void RunEventLoop() = 0;
  virtual void Terminate() = 0;
  // Shows a modal dialog and returns the button that closed it.
  virtual DialogButton ShowDialog(const DialogRequest& request) = 0;
};

// Made by whichever back-end the executable links: the platform's own.
std::unique_ptr<Backend> CreatePlatformBackend();

// Shows an error that escaped an event handler (null: not a standard exception) in the
// application's error dialog. Never throws: if even the report fails, it gives up silently.
void ReportHandlerError(const std::exception* error) noexcept;

// Runs program code that the system calls back (a click, a close request). An error goes
// to the application's error dialog and the event loop carries on; nothing escapes into the
// system's stack, which C callbacks and window procedures cannot unwind.
template <class Handler>
void RunEventHandler(Handler&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    ReportHandlerError(&error);
  } catch (...) {
    ReportHandlerError(nullptr);
  }
}

}  // namespace toolkit
