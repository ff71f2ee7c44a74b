#pragma once
// A test-only program that changes its windows from code after they are shown, one step
// per click of its first button, so that the end-to-end suites can watch the screen follow:
//
//   1. Button1 reads "Step 2" and moves to (20, 30), 200 x 50; the window's title becomes
//      "Form1 - step 2"; Button2's font grows to 24 pixels.
//   2. Button2 is hidden.
//   3. Button2 is shown again; a second window, Form2, opens.
//   4. Form2 is closed from code: it is hidden, and the program goes on.
//   5. Button2 is freed while it is shown; Button1 reads "Done".
//
// Button2's own click asks "Button2 pressed" with the buttons Cancel and OK, in that order.
// Positions and sizes are those of the 120 pixels per inch the descriptions are made for.

#include "toolkit/controls.h"

class TForm1 : public toolkit::TForm {
 public:
  explicit TForm1(toolkit::TComponent* AOwner) : toolkit::TForm(AOwner) {}
  const toolkit::TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const toolkit::TClassInfo& StaticClass();

  toolkit::TButton* Button1 = nullptr;
  toolkit::TButton* Button2 = nullptr;
  void Button1Click(toolkit::TObject* Sender);
  void Button2Click(toolkit::TObject* Sender);

 private:
  int step_ = 0;
};

class TForm2 : public toolkit::TForm {
 public:
  explicit TForm2(toolkit::TComponent* AOwner) : toolkit::TForm(AOwner) {}
  const toolkit::TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const toolkit::TClassInfo& StaticClass();

  toolkit::TButton* Button1 = nullptr;
};

extern TForm1* Form1;
extern TForm2* Form2;
