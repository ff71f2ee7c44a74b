// Dialogs on Windows: a message box for a plain OK, and the task dialog, which names its
// buttons freely, for other sets of buttons; a message box again where the system has no
// task dialog.

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cassert>

#include "native.h"

namespace toolkit::win32 {
namespace {

struct ButtonFace {
  DialogButton button;
  int id;
  const wchar_t* text;
};

const ButtonFace kButtonFaces[] = {
    {DialogButton::OK, IDOK, L"OK"},
    {DialogButton::Cancel, IDCANCEL, L"Cancel"},
    {DialogButton::Abort, IDABORT, L"Abort"},
    {DialogButton::Retry, IDRETRY, L"Retry"},
    {DialogButton::Ignore, IDIGNORE, L"Ignore"},
    {DialogButton::Yes, IDYES, L"Yes"},
    {DialogButton::No, IDNO, L"No"},
};

const ButtonFace& FaceOf(DialogButton button) {
  for (const ButtonFace& face : kButtonFaces) {
    if (face.button == button) return face;
  }
  return kButtonFaces[0];
}

// The message box styles, each with its buttons in the order it shows them.
struct MessageBoxButtons {
  UINT style;
  DialogButton buttons[3];
  int count;
};

const MessageBoxButtons kMessageBoxes[] = {
    {MB_OK, {DialogButton::OK}, 1},
    {MB_OKCANCEL, {DialogButton::OK, DialogButton::Cancel}, 2},
    {MB_ABORTRETRYIGNORE, {DialogButton::Abort, DialogButton::Retry, DialogButton::Ignore}, 3},
    {MB_YESNOCANCEL, {DialogButton::Yes, DialogButton::No, DialogButton::Cancel}, 3},
    {MB_YESNO, {DialogButton::Yes, DialogButton::No}, 2},
    {MB_RETRYCANCEL, {DialogButton::Retry, DialogButton::Cancel}, 2},
};

const UINT kDefaultButtonStyles[] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3};

// The ids of a task dialog's buttons before its last, clear of the system's IDOK to IDNO.
constexpr int kFirstTaskButtonId = 100;

// A message box for the request's buttons: the style that shows exactly those buttons (in
// its own order), or, for a set no style shows but that includes OK, OK and Cancel, where
// Cancel closes without a button as Escape does. Any other set is an error rather than a
// box whose answers were never offered.
std::optional<DialogButton> ShowMessageBox(const DialogRequest& request, HWND owner, UINT flags) {
  unsigned asked = 0;
  for (DialogButton b : request.buttons) asked |= ButtonBit(b);
  const MessageBoxButtons* box = nullptr;
  for (const MessageBoxButtons& candidate : kMessageBoxes) {
    unsigned shown = 0;
    for (int i = 0; i < candidate.count; ++i) shown |= ButtonBit(candidate.buttons[i]);
    if (shown == asked) box = &candidate;
  }
  if (box == nullptr && (asked & ButtonBit(DialogButton::OK)) != 0) box = &kMessageBoxes[1];
  if (box == nullptr) {
    throw Exception("the system has neither the task dialog nor a message box with the buttons of \"" +
                    request.title + "\"");
  }
  int defaultIndex = 0;
  for (int i = 0; i < box->count; ++i) {
    if (box->buttons[i] == request.defaultButton) defaultIndex = i;
  }
  const int pressed =
      MessageBoxW(owner, WidenWithWindowsLineBreaks(request.text).data(), Widen(request.title).data(),
                  box->style | kDefaultButtonStyles[defaultIndex] | flags);
  if (pressed <= 0) {
    const DWORD code = GetLastError();
    ThrowSystemError("cannot show the message box \"" + request.title + "\"", code);
  }
  for (DialogButton b : request.buttons) {
    if (FaceOf(b).id == pressed) return b;
  }
  return std::nullopt;  // closed without a button the request offered
}

using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The task dialog, which names its buttons freely and shows them in the order asked. The
// last button takes IDCANCEL, the answer Escape and the close box give, so that closing the
// dialog without a button answers it as the toolkit's rule has it, whichever button it is;
// the others take ids of their own.
std::optional<DialogButton> ShowTaskDialog(const DialogRequest& request, HWND owner, PCWSTR icon,
                                           TaskDialogFunction taskDialog) {
  const WideText title = Widen(request.title);
  const WideText text = WidenWithWindowsLineBreaks(request.text);
  const int last = static_cast<int>(request.buttons.size()) - 1;
  const auto idOf = [last](int place) { return place == last ? IDCANCEL : kFirstTaskButtonId + place; };
  std::vector<TASKDIALOG_BUTTON> buttons;
  int defaultId = idOf(0);
  for (int place = 0; place <= last; ++place) {
    const DialogButton b = request.buttons[static_cast<std::size_t>(place)];
    buttons.push_back({idOf(place), FaceOf(b).text});
    if (b == request.defaultButton) defaultId = idOf(place);
  }
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.pszWindowTitle = title.data();
  config.pszMainIcon = icon;
  config.pszContent = text.data();
  config.cButtons = static_cast<UINT>(buttons.size());
  config.pButtons = buttons.data();
  config.nDefaultButton = defaultId;
  int pressed = 0;
  const HRESULT result = taskDialog(&config, &pressed, nullptr, nullptr);
  if (FAILED(result)) {
    ThrowSystemError("cannot show the task dialog \"" + request.title + "\"", static_cast<DWORD>(result));
  }
  for (int place = 0; place <= last; ++place) {
    if (idOf(place) == pressed) return request.buttons[static_cast<std::size_t>(place)];
  }
  return std::nullopt;
}

// The system's symbol for a kind of dialog, as a message box style and as a task
// dialog's icon.
struct Symbol {
  UINT messageBoxStyle;
  PCWSTR taskDialogIcon;
};

Symbol SymbolOf(DialogKind kind) {
  switch (kind) {
    case DialogKind::Warning:
      return {MB_ICONWARNING, TD_WARNING_ICON};
    case DialogKind::Error:
      return {MB_ICONERROR, TD_ERROR_ICON};
    case DialogKind::Information:
      return {MB_ICONINFORMATION, TD_INFORMATION_ICON};
    case DialogKind::Confirmation:
      return {MB_ICONQUESTION, nullptr};
    case DialogKind::Plain:
      break;
  }
  return {0, nullptr};
}

// Shows the request in the kind of box that can: the plain OK message in the system's
// message box; other sets of buttons (OK and Abort, say) in the task dialog, where the
// system has it, else in the message box that comes nearest.
std::optional<DialogButton> ShowBox(const DialogRequest& request, HWND owner) {
  const Symbol symbol = SymbolOf(request.kind);
  const UINT flags = symbol.messageBoxStyle | (owner != nullptr ? MB_APPLMODAL : MB_TASKMODAL);
  if (request.buttons.size() == 1 && request.buttons[0] == DialogButton::OK) {
    return ShowMessageBox(request, owner, flags);
  }
#ifdef HB_WITHOUT_TASK_DIALOG
  const TaskDialogFunction taskDialog = nullptr;  // a test build: as on a system without one
#else
  const auto taskDialog = SystemFunction<TaskDialogFunction>(L"comctl32.dll", "TaskDialogIndirect");
#endif
  if (taskDialog != nullptr) return ShowTaskDialog(request, owner, symbol.taskDialogIcon, taskDialog);
  return ShowMessageBox(request, owner, flags);
}

}  // namespace

// Every dialog is application-modal: the system's dialog disables its owner, and the
// other shown windows are disabled here while it is open. A window already disabled (by
// an outer dialog, or because its form is) is left as it is; once the dialog has closed,
// each window disabled here that is still there takes input again if its form does.
class Win32Backend::OtherWindowsDisabled {
 public:
  OtherWindowsDisabled(Win32Backend& backend, HWND owner) : backend_(backend) {
    for (const auto& window : backend_.windows_) {
      const HWND handle = window->toplevel;
      if (handle != owner && IsWindowVisible(handle) && IsWindowEnabled(handle)) {
        EnableWindow(handle, FALSE);
        disabled_.push_back(handle);
      }
    }
  }
  OtherWindowsDisabled(const OtherWindowsDisabled&) = delete;
  OtherWindowsDisabled& operator=(const OtherWindowsDisabled&) = delete;
  ~OtherWindowsDisabled() {
    for (HWND handle : disabled_) {
      const FormWindow* window = backend_.WindowOfHandle(handle);
      if (window != nullptr && window->form != nullptr && window->form->Enabled()) EnableWindow(handle, TRUE);
    }
  }

 private:
  Win32Backend& backend_;
  std::vector<HWND> disabled_;
};

std::optional<DialogButton> Win32Backend::ShowDialog(const DialogRequest& request) {
  // The application's dialog builder refuses a request without buttons or with one twice;
  // the answers below rely on that.
  assert(!request.buttons.empty());
  const FormWindow* ownerWindow = WindowOf(request.owner);
  const HWND owner = ownerWindow != nullptr ? ownerWindow->toplevel : nullptr;
  const OtherWindowsDisabled modal(*this, owner);
  const DialogsFollowColorScheme colorScheme(*this);
  return ShowBox(request, owner);
}

}  // namespace toolkit::win32
