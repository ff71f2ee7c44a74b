// The label on Windows: the system's STATIC class, which screen readers read as static
// text. It draws its caption from the top left of its rectangle on one line, cut with an
// ellipsis where it does not fit, its "&" access key underlined, and greyed when disabled.
// Without SS_NOTIFY it sends no notifications and a click passes through it to the form,
// which does nothing with it. Alt and its access key go to the core from the message loop,
// which moves the focus to the next control of the tab sequence that can take it.

#include <windows.h>

#include "native.h"

namespace toolkit::win32 {
namespace {

HWND MakeLabel(FormWindow& window, TControl& control, int id, DWORD style) {
  return CreateChildWindow(window, control, L"STATIC", id, style | SS_LEFT | SS_ENDELLIPSIS);
}

}  // namespace

void AddLabel(ControlTable<NativeControl>& table) {
  table.Add(TLabel::StaticClass(), {&MakeLabel, nullptr, &NoOwnState});
}

}  // namespace toolkit::win32
