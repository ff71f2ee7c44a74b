// The push button on Windows: the system's BUTTON class, whose caption shows its "&" access
// key natively; the dialog manager presses it for Space, Enter and Alt with that key.

#include <windows.h>

#include "native.h"

namespace toolkit::win32 {
namespace {

HWND MakeButton(FormWindow& window, TControl& control, int id, DWORD style) {
  return CreateChildWindow(window, control, L"BUTTON", id, style | BS_PUSHBUTTON);
}

}  // namespace

void AddButton(ControlTable<NativeControl>& table) {
  table.Add(TButton::StaticClass(), {&MakeButton, &ButtonCommand, &NoOwnState});
}

}  // namespace toolkit::win32
