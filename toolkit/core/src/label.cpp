// The label: static text that takes no input. In a file of its own, so that only a program
// that uses labels links their code.

#include "toolkit/controls.h"

namespace toolkit {

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {}

const TClassInfo& TLabel::StaticClass() {
  static const TClassInfo info = ClassBuilder<TLabel>("TLabel", TControl::StaticClass())
                                     .Creatable()
                                     // Its place among the controls: its access key moves the
                                     // focus to the next control of the tab sequence.
                                     .Integer<&TLabel::SetTabOrder>("TabOrder", -1, 32767)
                                     .Boolean<&TLabel::SetVisible>("Visible")
                                     .Boolean<&TLabel::SetEnabled>("Enabled")
                                     .Build();
  return info;
}
const TClassInfo& TLabel::ClassInfo() const { return StaticClass(); }

}  // namespace toolkit
