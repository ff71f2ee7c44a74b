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

// A set of buttons as bits, one for each kind.
unsigned Mask(DialogButton button) { return 1u << static_cast<unsigned>(button); }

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
  for (DialogButton b : request.buttons) asked |= Mask(b);
  const MessageBoxButtons* box = nullptr;
  for (const MessageBoxButtons& candidate : kMessageBoxes) {
    unsigned shown = 0;
    for (int i = 0; i < candidate.count; ++i) shown |= Mask(candidate.buttons[i]);
    if (shown == asked) box = &candidate;
  }
  if (box == nullptr && (asked & Mask(DialogButton::OK)) != 0) box = &kMessageBoxes[1];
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

}  // namespace

std::optional<DialogButton> Win32Backend::ShowDialog(const DialogRequest& request) {
  // The application's dialog builder refuses a request without buttons or with one twice;
  // the answers below rely on that.
  assert(!request.buttons.empty());
  const FormWindow* ownerWindow = WindowOf(request.owner);
  const HWND owner = ownerWindow != nullptr ? ownerWindow->handle : nullptr;
  UINT symbol = 0;
  PCWSTR taskIcon = nullptr;
  switch (request.kind) {
    case DialogKind::Plain:
      break;
    case DialogKind::Warning:
      symbol = MB_ICONWARNING;
      taskIcon = TD_WARNING_ICON;
      break;
    case DialogKind::Error:
      symbol = MB_ICONERROR;
      taskIcon = TD_ERROR_ICON;
      break;
    case DialogKind::Information:
      symbol = MB_ICONINFORMATION;
      taskIcon = TD_INFORMATION_ICON;
      break;
    case DialogKind::Confirmation:
      symbol = MB_ICONQUESTION;
      break;
  }

  // Every dialog is application-modal: the system's dialog disables its owner, and the
  // other shown windows are disabled here until it closes (those that are still there
  // then). A window already disabled by an outer dialog is left to that one.
  std::vector<HWND> disabled;
  for (const auto& [handle, window] : windows_) {
    if (handle != owner && IsWindowVisible(handle) && IsWindowEnabled(handle)) {
      EnableWindow(handle, FALSE);
      disabled.push_back(handle);
    }
  }
  struct Reenable {
    Win32Backend& backend;
    const std::vector<HWND>& windows;
    ~Reenable() {
      for (HWND handle : windows) {
        if (backend.windows_.count(handle) != 0) EnableWindow(handle, TRUE);
      }
    }
  } reenable{*this, disabled};

  // The plain OK message is the system's message box; other sets of buttons (OK and Abort,
  // say) need the task dialog, where the system has it.
  const UINT flags = symbol | (owner != nullptr ? MB_APPLMODAL : MB_TASKMODAL);
  if (request.buttons.size() == 1 && request.buttons[0] == DialogButton::OK) {
    return ShowMessageBox(request, owner, flags);
  }
#ifdef HB_WITHOUT_TASK_DIALOG
  const TaskDialogFunction taskDialog = nullptr;  // a test build: as on a system without one
#else
  const auto taskDialog = SystemFunction<TaskDialogFunction>(L"comctl32.dll", "TaskDialogIndirect");
#endif
  if (taskDialog != nullptr) return ShowTaskDialog(request, owner, taskIcon, taskDialog);
  return ShowMessageBox(request, owner, flags);
}

}  // namespace toolkit::win32
