/*
 * Runs a one-window program in which one button opens a message and the other changes three labels
 * in place. MainSequence creates the form, attaches a click handler to Label2 in code, and then
 * enters the event loop.
 */
#include "labels.h"

#include "entry/main_sequence.h"
#include "toolkit/application.h"

using namespace toolkit;

TForm1* Form1 = nullptr;

const TClassInfo& TForm1::StaticClass() {
  static const TClassInfo info = ClassBuilder<TForm1>("TForm1", TForm::StaticClass())
                                     .Creatable()
                                     .Field("Label1", &TForm1::Label1)
                                     .Field("Button1", &TForm1::Button1)
                                     .Field("Button2", &TForm1::Button2)
                                     .Field("Label2", &TForm1::Label2)
                                     .Field("Label3", &TForm1::Label3)
                                     .Field("Label4", &TForm1::Label4)
                                     .Method("Button1Click", &TForm1::Button1Click)
                                     .Method("Button2Click", &TForm1::Button2Click)
                                     .Build();
  return info;
}

void TForm1::Button1Click(TObject*) { ShowMessage("Button1 pressed"); }

// Each value is absolute, so a second press leaves the labels as the first did.
void TForm1::Button2Click(TObject*) {
  // The "&" still precedes an n, so the access key stays Alt+N although its letter is now inside
  // the caption.
  Label1->SetCaption("Your &name:");
  Label1->SetBounds(10, 190, 200, 31);
  Label1->SetFontHeight(-20);
  Label2->SetEnabled(false);
  Label3->SetVisible(false);
}

// StaticClass does not register this handler; MainSequence attaches it directly.
void TForm1::Label2Click(TObject*) { Label2->SetCaption("Clicked"); }

void MainSequence() {
  RequireDerivedFormResource = true;
  Application->Scaled = true;
  Application->Initialize();
  // This must precede the hook below, which dereferences Form1, null until the form is created.
  Application->CreateForm(Form1);
  // A label publishes no OnClick; set from code, it must still never run.
  Form1->Label2->OnClick = TNotifyEvent(Form1, static_cast<TMethodCode>(&TForm1::Label2Click));
  Application->Run();
}
