// The label on Windows: the system's STATIC class, which screen readers read as static
// text. It draws its caption from the top left of its rectangle on one line, cut with an
// ellipsis where it does not fit, and its "&" access key underlined; the dialog manager
// moves the focus to the next tab stop after it for Alt and that key, as the core's rule
// has it, since the windows are in tab order and only controls that take input are tab
// stops. It sends no notifications.

#include <windows.h>

#include "native.h"

namespace toolkit::win32 {
namespace {

HWND MakeLabel(FormWindow& window, TControl& control, int id, DWORD style) {
  const TBounds b = control.ShownBounds();
  return CreateWindowExW(0, L"STATIC", Widen(control.Caption()).data(), style | SS_LEFT | SS_ENDELLIPSIS, b.Left,
                         b.Top, b.Width, b.Height, window.toplevel, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         window.backend->Instance(), nullptr);
}

}  // namespace

void AddLabel(ControlTable<NativeControl>& table) { table.Add(TLabel::StaticClass(), {&MakeLabel, nullptr}); }

}  // namespace toolkit::win32
