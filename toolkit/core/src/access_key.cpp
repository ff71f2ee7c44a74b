// The access key of a control that takes no input itself (a label): in a file of its own,
// so that a back-end can hand it to the core without bringing the label's class into every
// program.

#include "input.h"
#include "toolkit/backend.h"

namespace toolkit {

void DeliverAccessKey(TControl& control) noexcept {
  TForm* form = control.Parent();
  if (form == nullptr || !TakesInput(form) || !control.Visible() || !control.Enabled()) return;
  const HandlerScope handler(*Application, form);
  RunEventHandler([form, &control] { SeamAccess::FocusNextAfter(*form, control); });
}

}  // namespace toolkit
