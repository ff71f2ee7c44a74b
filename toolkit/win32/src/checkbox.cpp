// The check box on Windows: the system's BUTTON class as a check box, which screen readers
// see as a check box with its state, its "&" access key shown natively. BS_CHECKBOX, not
// BS_AUTOCHECKBOX: the system does not toggle it by itself. A click, Space while it has the
// focus, and Alt with its access key (the dialog manager) each send BN_CLICKED, which goes
// to the core; the core toggles Checked, and BM_SETCHECK shows what it holds.

#include <windows.h>

#include "native.h"

namespace toolkit::win32 {
namespace {

HWND MakeCheckBox(FormWindow& window, TControl& control, int id, DWORD style) {
  return CreateChildWindow(window, control, L"BUTTON", id, style | BS_CHECKBOX);
}

void ShowChecked(HWND handle, const TControl& control) {
  // The table's entry for TCheckBox is found only for a TCheckBox or a class derived from it.
  const bool checked = static_cast<const TCheckBox&>(control).Checked();
  SendMessageW(handle, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace

void AddCheckbox(ControlTable<NativeControl>& table) {
  table.Add(TCheckBox::StaticClass(), {&MakeCheckBox, &ButtonCommand, &ShowChecked});
}

}  // namespace toolkit::win32
