// Calls a program makes on its controls that the toolkit itself never makes: moving the
// focus, asking for it, freeing a control later. In a file of their own, so that a program
// that makes none of them links none of them.

#include "refuse.h"
#include "toolkit/application.h"
#include "toolkit/backend.h"
#include "toolkit/controls.h"

namespace toolkit {

bool TControl::Focused() const { return parent_ != nullptr && parent_->ActiveControl() == this; }

void TControl::SetFocus() {
  if (!Interactive()) Refuse("focus", *this, "a " + ClassInfo().name + " takes no input");
  Backend* backend = parent_ != nullptr ? parent_->GetBackend() : nullptr;
  if (backend == nullptr || !parent_->Visible()) Refuse("focus", *this, "it is in no shown form");
  if (!visible_ || !enabled_) Refuse("focus", *this, visible_ ? "it is disabled" : "it is hidden");
  backend->GiveFocus(*parent_, this);
}

void TControl::Release() {
  if (Application != nullptr) {
    Application->ReleaseLater(*this);
  } else {
    delete this;
  }
}

}  // namespace toolkit
