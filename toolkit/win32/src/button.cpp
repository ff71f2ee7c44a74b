// The push button on Windows: the system's BUTTON class, whose caption shows its "&" access
// key natively. A click reaches the core through BN_CLICKED; Space, Return and Alt with its
// key go to the core from the message loop, which decides what they press.

#include <windows.h>

#include "native.h"

namespace toolkit::win32 {
namespace {

HWND MakeButton(FormWindow& window, TControl& control, int id, DWORD style) {
  const TBounds b = control.ShownBounds();
  return CreateWindowExW(0, L"BUTTON", Widen(control.Caption()).data(), style | BS_PUSHBUTTON, b.Left, b.Top,
                         b.Width, b.Height, window.toplevel,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), window.backend->Instance(),
                         nullptr);
}

void ButtonCommand(TControl& control, WORD code) {
  if (code == BN_CLICKED) DeliverClick(control);
}

}  // namespace

void AddButton(ControlTable<NativeControl>& table) {
  table.Add(TButton::StaticClass(), {&MakeButton, &ButtonCommand});
}

}  // namespace toolkit::win32
