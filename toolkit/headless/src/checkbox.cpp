// The check box, as the headless back-end records it: the kind of native control, and its
// own state, ticked or not, as the core holds it when it tells the back-end.

#include "native.h"

namespace toolkit::headless {
namespace {

std::string DescribeChecked(const TControl& control) {
  // The table's entry for TCheckBox is found only for a TCheckBox or a class derived from it.
  return static_cast<const TCheckBox&>(control).Checked() ? "checked" : "unchecked";
}

}  // namespace

void AddCheckbox(ControlTable<NativeControl>& table) {
  table.Add(TCheckBox::StaticClass(), {"check box", &DescribeChecked});
}

}  // namespace toolkit::headless
