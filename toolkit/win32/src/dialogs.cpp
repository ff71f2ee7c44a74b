// Dialogs on Windows: a message box for a plain OK, and the task dialog, which names its
// buttons freely, for other sets of buttons.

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

}  // namespace

std::optional<DialogButton> Win32Backend::ShowDialog(const DialogRequest& request) {
  // The application's dialog builder refuses a request without buttons; the answers below
  // rely on that.
  assert(!request.buttons.empty());
  HWND owner = nullptr;
  if (request.owner != nullptr) {
    if (FormWindow* window = WindowOf(*request.owner)) {
      if (IsWindowVisible(window->handle)) owner = window->handle;
    }
  }
  const WideText title = Widen(request.title);
  const WideText text = WidenWithWindowsLineBreaks(request.text);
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
  const UINT modality = owner != nullptr ? MB_APPLMODAL : MB_TASKMODAL;

  if (request.buttons.size() == 1 && request.buttons[0] == DialogButton::OK) {
    MessageBoxW(owner, text.data(), title.data(), MB_OK | symbol | modality);
    return DialogButton::OK;
  }

  // Other sets of buttons (OK and Abort, say) need the task dialog, which names them freely.
  using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
  const auto taskDialog = SystemFunction<TaskDialogFunction>(L"comctl32.dll", "TaskDialogIndirect");
  if (taskDialog != nullptr) {
    std::vector<TASKDIALOG_BUTTON> buttons;
    for (DialogButton b : request.buttons) buttons.push_back({FaceOf(b).id, FaceOf(b).text});
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = title.data();
    config.pszMainIcon = taskIcon;
    config.pszContent = text.data();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.data();
    config.nDefaultButton = FaceOf(request.defaultButton).id;
    int pressed = 0;
    if (SUCCEEDED(taskDialog(&config, &pressed, nullptr, nullptr))) {
      for (DialogButton b : request.buttons) {
        if (FaceOf(b).id == pressed) return b;
      }
      return std::nullopt;  // closed without a button, as Escape does
    }
  }
  // Without the task dialog: the nearest message box, whose Cancel closes it without a button.
  const int pressed = MessageBoxW(owner, text.data(), title.data(), MB_OKCANCEL | symbol | modality);
  if (pressed == IDOK) return DialogButton::OK;
  return std::nullopt;
}

}  // namespace toolkit::win32
