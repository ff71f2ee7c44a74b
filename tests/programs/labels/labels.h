#pragma once
// A test-only program with labels beside buttons: what a label shows and what it does not
// do, on every back-end. Its one window, "Labels":
//
//   Label1  "&Name:"         tab order 0: its access key (Alt+N) moves the focus to Button1,
//                            the next control of the tab sequence that takes it.
//   Button1 "Button1"        tab order 1: shows the message "Button1 pressed".
//   Button2 "Change"         tab order 2: changes the labels after showing: Label1 reads
//                            "Your &name:", moves to (10, 190), 200 x 31, and its font is 20
//                            pixels high; Label2 is disabled; Label3 is hidden.
//   Label2  "Click here: nothing happens"
//                            tab order 3: a click on it runs nothing. Its OnClick, set from
//                            code (a label publishes none), would make it read "Clicked".
//   Label3  "Hidden by Change && gone"    tab order 4: "&&" is a literal "&", no access key.
//   Label4  "A caption far too long for its label"
//                            tab order 5: cut with an ellipsis at the end of its rectangle.
//
// Tab never stops on a label: from Change it goes round to Button1. Positions and sizes are
// those of the 120 pixels per inch the description is made for.

#include "toolkit/controls.h"

class TForm1 : public toolkit::TForm {
 public:
  explicit TForm1(toolkit::TComponent* AOwner) : toolkit::TForm(AOwner) {}
  const toolkit::TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const toolkit::TClassInfo& StaticClass();

  toolkit::TLabel* Label1 = nullptr;
  toolkit::TButton* Button1 = nullptr;
  toolkit::TButton* Button2 = nullptr;
  toolkit::TLabel* Label2 = nullptr;
  toolkit::TLabel* Label3 = nullptr;
  toolkit::TLabel* Label4 = nullptr;
  void Button1Click(toolkit::TObject* Sender);
  void Button2Click(toolkit::TObject* Sender);
  // Never run: a label takes no click.
  void Label2Click(toolkit::TObject* Sender);
};

extern TForm1* Form1;
