#pragma once
// A test-only program for the toolkit's rules that every back-end keeps alike: where the
// keyboard focus goes, that a message holds every window, what a handler may free, and
// changes from code after showing. Each button of its first window does one thing:
//
//   Button1 "Hide"     hides itself (the focus passes to Button2).
//   Button2 "Message"  shows the message "Message pressed".
//   Button3 "Free"     releases itself, then still sets its caption to "Freed" (it is freed
//                      once its handler has returned; the focus passes on).
//   Button4 "Change"   moves the window to (40, 30) and makes its client area 400 x 300; makes
//                      the window's font 20 pixels high (every button without a height of
//                      its own grows); gives Button2 the family "DejaVu Sans Mono"; adds a
//                      button "Added" at (10, 190), 145 x 31, to the shown window, and only
//                      then gives it the tab order 0, after Button1 and before Button2;
//                      and puts the focus on Button1.
//   Button5 "Second"   opens the second window, Form2, or shows it again.
//   Button6 "Bye"      closes the window, which ends the program, then shows "bye".
//   Button7 "Quit"     frees its own window, which ends the program.
//   Button8 "Shrink"   makes the window's client area 150 x 100, less than its buttons reach.
//   Button9 "Off"      is stored disabled; pressed, it would show "Off pressed".
//   Button10 "Churn"   makes 40 hidden labels in the window one after another, each while
//                      the one before still lives, then frees that one; then adds a button
//                      "Target" at (165, 145), 145 x 31, which pressed reads "Target
//                      pressed". (The test-only Windows build with 16 control ids,
//                      hellobutton_rules_few_ids, has fewer ids than that.)
//   Button11 "Toggle"  disables the second window, or enables it again.
//   Button12 "Fill"    adds 20 hidden labels to the window that stay: more than the build with
//                      16 control ids can hold at once.
//
// "Added", pressed, reads "Added pressed". The second window, Form2 "Second", in the font
// Tahoma 14 pixels high:
//
//   Button1 "Other"       counts its presses in its caption ("Other 1", "Other 2", ...).
//   Button2 "Say"         shows the message "Second says".
//   Button3 "Hide first"  hides the first window.
//   Button4 "Hide theirs" hides the first window's focused button.
//   Button5 "Same font"   sets the font its window has, Tahoma 14 pixels high, as its own.
//   Button6 "Fonts"       changes its window's font twice: 18 pixels high, then 22.
//   Button7 "Off all"     disables every button of its window, itself last, then says in
//                         Button1's caption where its window's focus is: "No focus", or
//                         "Focus on" and the caption of the button that has it.
//   Button8 "Collapse"    makes its window's client area 0 x 0, which every system shows
//                         1 x 1, as the core says.
//   Button9 "Busy"        shows the message "Busy says", then, once it is answered, works
//                         on for two seconds without returning to the event loop, and
//                         then titles its window "Second: done".
//
// Positions and sizes are those of the 120 pixels per inch the descriptions are made for;
// the tab order is the buttons' numbers.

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
  toolkit::TButton* Button8 = nullptr;
  toolkit::TButton* Button9 = nullptr;
  toolkit::TButton* Button10 = nullptr;
  toolkit::TButton* Button11 = nullptr;
  toolkit::TButton* Button12 = nullptr;
  void Button1Click(toolkit::TObject* Sender);
  void Button2Click(toolkit::TObject* Sender);
  void Button3Click(toolkit::TObject* Sender);
  void Button4Click(toolkit::TObject* Sender);
  void Button5Click(toolkit::TObject* Sender);
  void Button6Click(toolkit::TObject* Sender);
  void Button7Click(toolkit::TObject* Sender);
  void Button8Click(toolkit::TObject* Sender);
  void Button9Click(toolkit::TObject* Sender);
  void Button10Click(toolkit::TObject* Sender);
  void Button11Click(toolkit::TObject* Sender);
  void Button12Click(toolkit::TObject* Sender);
  void AddedClick(toolkit::TObject* Sender);
  void TargetClick(toolkit::TObject* Sender);
};

class TForm2 : public toolkit::TForm {
 public:
  explicit TForm2(toolkit::TComponent* AOwner) : toolkit::TForm(AOwner) {}
  const toolkit::TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const toolkit::TClassInfo& StaticClass();

  toolkit::TButton* Button1 = nullptr;
  toolkit::TButton* Button2 = nullptr;
  toolkit::TButton* Button3 = nullptr;
  toolkit::TButton* Button4 = nullptr;
  toolkit::TButton* Button5 = nullptr;
  toolkit::TButton* Button6 = nullptr;
  toolkit::TButton* Button7 = nullptr;
  toolkit::TButton* Button8 = nullptr;
  toolkit::TButton* Button9 = nullptr;
  void Button1Click(toolkit::TObject* Sender);
  void Button2Click(toolkit::TObject* Sender);
  void Button3Click(toolkit::TObject* Sender);
  void Button4Click(toolkit::TObject* Sender);
  void Button6Click(toolkit::TObject* Sender);
  void Button7Click(toolkit::TObject* Sender);
  void Button8Click(toolkit::TObject* Sender);
  void Button9Click(toolkit::TObject* Sender);

 private:
  int presses_ = 0;
};

extern TForm1* Form1;
extern TForm2* Form2;
