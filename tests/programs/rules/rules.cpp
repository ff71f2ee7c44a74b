/*
 * Two forms whose button handlers each put the toolkit through one awkward case: a control or form
 * released in its own click, controls made and deleted at run time, a message opened after
 * closing, focus on something hidden or disabled. MainSequence creates the first form and runs the
 * event loop; the second form is made on demand by a click on the first. The forms reach each
 * other through the two global pointers, and the class tables tie names to their fields and
 * handlers.
 */
#include "rules.h"

#include <chrono>
#include <string>
#include <thread>

#include "entry/main_sequence.h"
#include "toolkit/application.h"

using namespace toolkit;

TForm1* Form1 = nullptr;
// Stays null until Form1's Button5Click creates the form, so handlers of Form1 test it before use.
TForm2* Form2 = nullptr;

// Built once, on the first call, and shared afterwards. AddedClick and TargetClick are not in the
// table because the buttons that use them are made in code and given the method directly.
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
                                     .Field("Button8", &TForm1::Button8)
                                     .Field("Button9", &TForm1::Button9)
                                     .Field("Button10", &TForm1::Button10)
                                     .Field("Button11", &TForm1::Button11)
                                     .Field("Button12", &TForm1::Button12)
                                     .Method("Button1Click", &TForm1::Button1Click)
                                     .Method("Button2Click", &TForm1::Button2Click)
                                     .Method("Button3Click", &TForm1::Button3Click)
                                     .Method("Button4Click", &TForm1::Button4Click)
                                     .Method("Button5Click", &TForm1::Button5Click)
                                     .Method("Button6Click", &TForm1::Button6Click)
                                     .Method("Button7Click", &TForm1::Button7Click)
                                     .Method("Button8Click", &TForm1::Button8Click)
                                     .Method("Button9Click", &TForm1::Button9Click)
                                     .Method("Button10Click", &TForm1::Button10Click)
                                     .Method("Button11Click", &TForm1::Button11Click)
                                     .Method("Button12Click", &TForm1::Button12Click)
                                     .Build();
  return info;
}

// Button5 is registered as a field alone; it has no click handler.
const TClassInfo& TForm2::StaticClass() {
  static const TClassInfo info = ClassBuilder<TForm2>("TForm2", TForm::StaticClass())
                                     .Creatable()
                                     .Field("Button1", &TForm2::Button1)
                                     .Field("Button2", &TForm2::Button2)
                                     .Field("Button3", &TForm2::Button3)
                                     .Field("Button4", &TForm2::Button4)
                                     .Field("Button5", &TForm2::Button5)
                                     .Field("Button6", &TForm2::Button6)
                                     .Field("Button7", &TForm2::Button7)
                                     .Field("Button8", &TForm2::Button8)
                                     .Field("Button9", &TForm2::Button9)
                                     .Method("Button1Click", &TForm2::Button1Click)
                                     .Method("Button2Click", &TForm2::Button2Click)
                                     .Method("Button3Click", &TForm2::Button3Click)
                                     .Method("Button4Click", &TForm2::Button4Click)
                                     .Method("Button6Click", &TForm2::Button6Click)
                                     .Method("Button7Click", &TForm2::Button7Click)
                                     .Method("Button8Click", &TForm2::Button8Click)
                                     .Method("Button9Click", &TForm2::Button9Click)
                                     .Build();
  return info;
}

// No handler here shows the button again, which is why Button4Click asks CanFocus before focusing
// it.
void TForm1::Button1Click(TObject*) { Button1->SetVisible(false); }

void TForm1::Button2Click(TObject*) { ShowMessage("Message pressed"); }

void TForm1::Button3Click(TObject*) {
  // The pointer is copied first, so the later call does not depend on what the field holds after
  // Release.
  TButton* self = Button3;
  self->Release();
  // Released, it is still there until this handler returns.
  self->SetCaption("Freed");
}

void TForm1::Button4Click(TObject*) {
  SetBounds(40, 30, 400, 300);
  SetFontHeight(-20);
  Button2->SetFontName("DejaVu Sans Mono");
  auto* added = new TButton(this);
  added->SetName("Added");
  added->SetCaption("Added");
  added->SetBounds(10, 190, 145, 31);
  // The event pairs an object with a method. The cast to the general method type holds because the
  // object given is a TForm1.
  added->OnClick = TNotifyEvent(this, static_cast<TMethodCode>(&TForm1::AddedClick));
  added->SetParent(this);
  // Tab order is a place among the parent's controls, so it is set once the parent is known; 0
  // asks for the first place.
  added->SetTabOrder(0);
  if (Button1->CanFocus()) Button1->SetFocus();
}

void TForm1::Button5Click(TObject*) {
  // A second click shows the same form again instead of making another.
  if (Form2 == nullptr) Application->CreateForm(Form2);
  Form2->Show();
}

// The message is opened after Close, so its loop runs while the form has already been told to
// close.
void TForm1::Button6Click(TObject*) {
  Close();
  ShowMessage("bye");
}

void TForm1::Button7Click(TObject*) { Release(); }

// Keeps the position but leaves 100 of height, so the buttons added at run time, with tops at 145
// and 190, fall outside the window.
void TForm1::Button8Click(TObject*) { SetBounds(Left(), Top(), 150, 100); }

void TForm1::Button9Click(TObject*) { ShowMessage("Off pressed"); }

void TForm1::Button10Click(TObject*) {
  // More controls than the window has control ids (in the test build with 16 of them), each
  // made while the one before it still lives, then that one freed: the id a new one takes
  // is one freed below a live control, which must be reused. Hidden labels, the cheapest
  // controls to make: only a child window and its id come and go.
  constexpr int kChurned = 40;
  TLabel* before = nullptr;
  for (int i = 0; i < kChurned; ++i) {
    auto* churned = new TLabel(this);
    churned->SetBounds(165, 145, 145, 31);
    churned->SetVisible(false);
    churned->SetParent(this);
    // Deleted only after the new label has its parent, so two labels overlap in life on every pass
    // but the first, where before is null and delete does nothing. With 16 ids, the 17th label at
    // the latest must take a used one.
    delete before;
    before = churned;
  }
  delete before;
  auto* target = new TButton(this);
  target->SetName("Target");
  target->SetCaption("Target");
  target->SetBounds(165, 145, 145, 31);
  target->OnClick = TNotifyEvent(this, static_cast<TMethodCode>(&TForm1::TargetClick));
  target->SetParent(this);
}

// Unlike Button10Click, nothing is deleted here: with 16 ids, 20 living labels cannot each have
// their own, and every click adds 20 more.
void TForm1::Button12Click(TObject*) {
  for (int i = 0; i < 20; ++i) {
    auto* kept = new TLabel(this);
    kept->SetBounds(165, 190, 145, 31);
    kept->SetVisible(false);
    kept->SetParent(this);
  }
}

void TForm1::Button11Click(TObject*) {
  if (Form2 != nullptr) Form2->SetEnabled(!Form2->Enabled());
}

// Only TButton objects are given this handler, so the unchecked cast of Sender holds.
void TForm1::AddedClick(TObject* Sender) { static_cast<TButton*>(Sender)->SetCaption("Added pressed"); }

void TForm1::TargetClick(TObject* Sender) { static_cast<TButton*>(Sender)->SetCaption("Target pressed"); }

// The count goes up before the text is made: from 0, the first press gives "Other 1".
void TForm2::Button1Click(TObject*) { Button1->SetCaption("Other " + std::to_string(++presses_)); }

void TForm2::Button2Click(TObject*) { ShowMessage("Second says"); }

void TForm2::Button3Click(TObject*) { Form1->Hide(); }

void TForm2::Button4Click(TObject*) {
  // The focused control is hidden from the other form; with no active control there is nothing to
  // do.
  if (TControl* focused = Form1->ActiveControl()) focused->SetVisible(false);
}

void TForm2::Button6Click(TObject*) {
  SetFontHeight(-18);
  // Follows within the same handler, so this change starts from -18 and the form ends at -22.
  SetFontHeight(-22);
}

void TForm2::Button7Click(TObject*) {
  for (TControl* control : Controls()) control->SetEnabled(false);
  // Read after the loop, to report what the form counts as focused once its controls, Button1
  // included, are disabled.
  const TControl* focused = ActiveControl();
  Button1->SetCaption(focused != nullptr ? "Focus on " + focused->Caption() : "No focus");
}

void TForm2::Button8Click(TObject*) { SetBounds(Left(), Top(), 0, 0); }

void TForm2::Button9Click(TObject*) {
  ShowMessage("Busy says");
  constexpr auto kWork = std::chrono::seconds(2);
  // Starts once the message is answered and blocks the event loop's own thread, so no input or
  // painting is handled for two seconds and the new caption comes only afterwards.
  std::this_thread::sleep_for(kWork);
  SetCaption("Second: done");
}

// Both switches are set before the form is created, so they already hold while it is made. Run
// returns when the program ends.
void MainSequence() {
  RequireDerivedFormResource = true;
  Application->Scaled = true;
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->Run();
}
