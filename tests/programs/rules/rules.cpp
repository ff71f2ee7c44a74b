#include "rules.h"

#include <string>

#include "entry/main_sequence.h"
#include "toolkit/application.h"

using namespace toolkit;

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;

const TClassInfo& TForm1::StaticClass() {
  static const TClassInfo info = ClassBuilder<TForm1>("TForm1", TForm::StaticClass())
                                     .Creatable()
                                     .Field("Button1", &TForm1::Button1)
                                     .Field("Button2", &TForm1::Button2)
                                     .Field("Button3", &TForm1::Button3)
                                     .Field("Button4", &TForm1::Button4)
                                     .Field("Button5", &TForm1::Button5)
                                     .Field("Button6", &TForm1::Button6)
                                     .Field("Button7", &TForm1::Button7)
                                     .Method("Button1Click", &TForm1::Button1Click)
                                     .Method("Button2Click", &TForm1::Button2Click)
                                     .Method("Button3Click", &TForm1::Button3Click)
                                     .Method("Button4Click", &TForm1::Button4Click)
                                     .Method("Button5Click", &TForm1::Button5Click)
                                     .Method("Button6Click", &TForm1::Button6Click)
                                     .Method("Button7Click", &TForm1::Button7Click)
                                     .Build();
  return info;
}

const TClassInfo& TForm2::StaticClass() {
  static const TClassInfo info = ClassBuilder<TForm2>("TForm2", TForm::StaticClass())
                                     .Creatable()
                                     .Field("Button1", &TForm2::Button1)
                                     .Method("Button1Click", &TForm2::Button1Click)
                                     .Build();
  return info;
}

void TForm1::Button1Click(TObject*) { Button1->SetVisible(false); }

void TForm1::Button2Click(TObject*) { ShowMessage("Message pressed"); }

void TForm1::Button3Click(TObject*) { Button3->Release(); }

void TForm1::Button4Click(TObject*) {
  SetBounds(40, 30, 400, 300);
  SetFontHeight(-20);
  Button2->SetFontName("DejaVu Sans Mono");
  auto* added = new TButton(this);
  added->SetName("Added");
  added->SetCaption("Added");
  added->SetBounds(10, 190, 145, 31);
  added->OnClick = TNotifyEvent(this, static_cast<TMethodCode>(&TForm1::AddedClick));
  added->SetParent(this);
  added->SetTabOrder(0);
  if (Button1->CanFocus()) Button1->SetFocus();
}

void TForm1::Button5Click(TObject*) {
  if (Form2 == nullptr) Application->CreateForm(Form2);
  Form2->Show();
}

void TForm1::Button6Click(TObject*) {
  Close();
  ShowMessage("bye");
}

void TForm1::Button7Click(TObject*) { Release(); }

void TForm1::AddedClick(TObject* Sender) { static_cast<TButton*>(Sender)->SetCaption("Added pressed"); }

void TForm2::Button1Click(TObject*) { Button1->SetCaption("Other " + std::to_string(++presses_)); }

void MainSequence() {
  RequireDerivedFormResource = true;
  Application->Scaled = true;
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->Run();
}
