/*
 * Runs a small application in which each click on Button1 performs the next step of a fixed
 * series, changing live windows from code. The class descriptions tie the names of fields and
 * handlers to members of the forms. MainSequence creates Form1 before the event loop starts, while
 * Form2 stays null until the third step, so the fourth depends on the third having run.
 */
#include "seam.h"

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
                                     .Method("Button1Click", &TForm1::Button1Click)
                                     .Method("Button2Click", &TForm1::Button2Click)
                                     .Build();
  return info;
}

const TClassInfo& TForm2::StaticClass() {
  static const TClassInfo info = ClassBuilder<TForm2>("TForm2", TForm::StaticClass())
                                     .Creatable()
                                     .Field("Button1", &TForm2::Button1)
                                     .Build();
  return info;
}

// step_ is raised before it is tested, so the first click runs case 1. From the sixth click on,
// the default case leaves the windows as they are.
void TForm1::Button1Click(TObject*) {
  switch (++step_) {
    case 1:
      Button1->SetCaption("Step 2");
      Button1->SetBounds(20, 30, 200, 50);
      SetCaption("Form1 - step 2");
      // The negative height asks for letters 24 pixels high.
      Button2->SetFontHeight(-24);
      break;
    case 2:
      Button2->SetVisible(false);
      break;
    case 3:
      Button2->SetVisible(true);
      Application->CreateForm(Form2);
      Form2->Show();
      break;
    case 4:
      Form2->Close();
      break;
    case 5:
      delete Button2;  // the form's field no longer refers to it
      Button1->SetCaption("Done");
      break;
    default:
      break;
  }
}

void TForm1::Button2Click(TObject*) {
  // Buttons in an order of the program's choosing, not the system's usual one.
  Application->ShowDialog(DialogKind::Confirmation, "Button2 pressed",
                          {DialogButton::Cancel, DialogButton::OK});
}

void MainSequence() {
  RequireDerivedFormResource = true;
  Application->Scaled = true;
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->Run();
}
