/*
 * Runs a one-window program whose check boxes report through Label1 and whose buttons flip
 * CheckBox1 or open a message. StaticClass ties names to the form's members and handlers, and
 * MainSequence creates the form before entering the event loop.
 */
#include "checkboxes.h"

#include <string>

#include "entry/main_sequence.h"
#include "toolkit/application.h"

using namespace toolkit;

TForm1* Form1 = nullptr;

const TClassInfo& TForm1::StaticClass() {
  // Built on the first call and shared by later ones, so callers get a reference to the same
  // object.
  static const TClassInfo info = ClassBuilder<TForm1>("TForm1", TForm::StaticClass())
                                     .Creatable()
                                     .Field("CheckBox1", &TForm1::CheckBox1)
                                     .Field("CheckBox2", &TForm1::CheckBox2)
                                     .Field("Button1", &TForm1::Button1)
                                     .Field("Button2", &TForm1::Button2)
                                     .Field("CheckBox3", &TForm1::CheckBox3)
                                     .Field("Label1", &TForm1::Label1)
                                     .Method("CheckBoxClick", &TForm1::CheckBoxClick)
                                     .Method("Button1Click", &TForm1::Button1Click)
                                     .Method("Button2Click", &TForm1::Button2Click)
                                     .Build();
  return info;
}

// The handler runs after the toggle: it reads the new state.
void TForm1::CheckBoxClick(TObject* Sender) {
  // The cast is unchecked, so this handler may be attached only to check boxes.
  const auto* box = static_cast<TCheckBox*>(Sender);
  // The count rises before the text is built and is shared by the boxes using this handler: a
  // first click that checks CheckBox1 gives "1 clicks, CheckBox1 checked".
  Label1->SetCaption(std::to_string(++clicks_) + " clicks, " + box->Name() + " " +
                     (box->Checked() ? "checked" : "unchecked"));
}

void TForm1::Button1Click(TObject*) { CheckBox1->SetChecked(!CheckBox1->Checked()); }

void TForm1::Button2Click(TObject*) { ShowMessage("Message open"); }

void MainSequence() {
  RequireDerivedFormResource = true;
  Application->Scaled = true;
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->Run();
}
