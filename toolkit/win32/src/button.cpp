// The push button on Windows: the system's BUTTON class, whose caption shows its "&" access
// key natively. A click reaches the core through BN_CLICKED; Space, Return and Alt with its
// key go to the core from the message loop, which decides what they press.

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
