// The check box: a control with a state of its own, Checked, which the core alone changes.
// In a file of its own, so that only a program that uses check boxes links their code.

#include "toolkit/controls.h"

namespace toolkit {

TCheckBox::TCheckBox(TComponent* AOwner) : TControl(AOwner) {}

const TClassInfo& TCheckBox::StaticClass() {
  static const TClassInfo info = ClassBuilder<TCheckBox>("TCheckBox", TControl::StaticClass())
                                     .Creatable()
                                     .Integer<&TCheckBox::SetTabOrder>("TabOrder", -1, 32767)
                                     .Boolean<&TCheckBox::SetVisible>("Visible")
                                     .Boolean<&TCheckBox::SetEnabled>("Enabled")
                                     .Boolean<&TCheckBox::SetChecked>("Checked")
                                     .Event<&TCheckBox::OnClick>("OnClick")
                                     .Build();
  return info;
}
const TClassInfo& TCheckBox::ClassInfo() const { return StaticClass(); }

void TCheckBox::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  OwnStateChanged();
}

void TCheckBox::Click() {
  // The new state first, so that the handler reads it, as it does on every desktop.
  SetChecked(!checked_);
  TControl::Click();
}

}  // namespace toolkit
