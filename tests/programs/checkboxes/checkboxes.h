#pragma once
// A test-only program with check boxes beside a button and a label: what a check box shows
// and when it toggles, on every back-end. Its one window, "Check boxes":
//
//   CheckBox1 "&Remember me"  tab order 0, unchecked: a click, Space or Alt+R toggles it and
//                             then runs CheckBox1Click, which writes in Label1 how often it
//                             ran and the state it read ("1 clicks, checked").
//   CheckBox2 "Show &details" tab order 1, checked in the description, the same handler.
//   Button1   "Set from &code" tab order 2: sets CheckBox1's Checked to the opposite from
//                             code, which runs no handler (Label1 stays as it was).
//   Button2   "&Message"      tab order 3: shows the message "Message open"; while it is
//                             open no check box toggles.
//   CheckBox3 "Dis&abled"     tab order 4, disabled and checked: nothing toggles it.
//   Label1    "0 clicks"      tab order 5.
//
// Positions and sizes are those of the 120 pixels per inch the description is made for.

#include "toolkit/controls.h"

class TForm1 : public toolkit::TForm {
 public:
  explicit TForm1(toolkit::TComponent* AOwner) : toolkit::TForm(AOwner) {}
  const toolkit::TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const toolkit::TClassInfo& StaticClass();

  toolkit::TCheckBox* CheckBox1 = nullptr;
  toolkit::TCheckBox* CheckBox2 = nullptr;
  toolkit::TButton* Button1 = nullptr;
  toolkit::TButton* Button2 = nullptr;
  toolkit::TCheckBox* CheckBox3 = nullptr;
  toolkit::TLabel* Label1 = nullptr;
  void CheckBoxClick(toolkit::TObject* Sender);
  void Button1Click(toolkit::TObject* Sender);
  void Button2Click(toolkit::TObject* Sender);

 private:
  int clicks_ = 0;
};

extern TForm1* Form1;
