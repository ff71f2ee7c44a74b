// The push button on Windows: the system's BUTTON class, whose caption shows its "&" access
// key natively; the dialog manager presses it for Space, Enter and Alt with that key.

#include <windows.h>

#include "native.h"

namespace toolkit::win32 {
namespace {

HWND MakeButton(FormWindow& window, TControl& control, int id) {
  return CreateWindowExW(
      0, L"BUTTON", Widen(control.Caption()).data(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
      control.Left(), control.Top(), control.Width(), control.Height(), window.handle,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), window.backend->Instance(), nullptr);
}

void ButtonCommand(TControl& control, WORD code) {
  if (code == BN_CLICKED) control.Click();
}

const ControlEntry kButton(&TButton::StaticClass, {&MakeButton, &ButtonCommand});

}  // namespace
}  // namespace toolkit::win32
