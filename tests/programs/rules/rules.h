#pragma once
// A test-only program for the toolkit's rules that every back-end keeps alike: where the
// keyboard focus goes, that a message holds every window, what a handler may free, and
// changes from code after showing. Each button of its first window does one thing:
//
//   Button1 "Hide"     hides itself (the focus passes to Button2).
//   Button2 "Message"  shows the message "Message pressed".
//   Button3 "Free"     frees itself once its handler has returned (the focus passes on).
//   Button4 "Change"   moves the window to (40, 30) and makes its client area 400 x 300; makes
//                      the window's font 20 pixels high (every button without a height of
//                      its own grows); gives Button2 the family "DejaVu Sans Mono"; adds a
//                      button "Added" at (10, 190), 145 x 31, to the shown window, and only
//                      then gives it the tab order 0, after Button1 and before Button2;
//                      and puts the focus on Button1.
//   Button5 "Second"   opens the second window, Form2, or shows it again.
//   Button6 "Bye"      closes the window, which ends the program, then shows "bye".
//   Button7 "Quit"     frees its own window, which ends the program.
//
// "Added", pressed, reads "Added pressed". Form2's one button, "Other", counts its presses
// in its caption ("Other 1", "Other 2", ...). Positions and sizes are those of the 120
// pixels per inch the descriptions are made for; the tab order is the buttons' numbers.

#include "toolkit/controls.h"

class TForm1 : public toolkit::TForm {
 public:
  explicit TForm1(toolkit::TComponent* AOwner) : toolkit::TForm(AOwner) {}
  const toolkit::TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const toolkit::TClassInfo& StaticClass();

  toolkit::TButton* Button1 = nullptr;
  toolkit::TButton* Button2 = nullptr;
  toolkit::TButton* Button3 = nullptr;
  toolkit::TButton* Button4 = nullptr;
  toolkit::TButton* Button5 = nullptr;
  toolkit::TButton* Button6 = nullptr;
  toolkit::TButton* Button7 = nullptr;
  void Button1Click(toolkit::TObject* Sender);
  void Button2Click(toolkit::TObject* Sender);
  void Button3Click(toolkit::TObject* Sender);
  void Button4Click(toolkit::TObject* Sender);
  void Button5Click(toolkit::TObject* Sender);
  void Button6Click(toolkit::TObject* Sender);
  void Button7Click(toolkit::TObject* Sender);
  void AddedClick(toolkit::TObject* Sender);
};

class TForm2 : public toolkit::TForm {
 public:
  explicit TForm2(toolkit::TComponent* AOwner) : toolkit::TForm(AOwner) {}
  const toolkit::TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const toolkit::TClassInfo& StaticClass();

  toolkit::TButton* Button1 = nullptr;
  void Button1Click(toolkit::TObject* Sender);

 private:
  int presses_ = 0;
};

extern TForm1* Form1;
extern TForm2* Form2;
