#pragma once
// Module Unit1: the program's main window.

#include "toolkit/controls.h"

class TForm1 : public toolkit::TForm {
 public:
  explicit TForm1(toolkit::TComponent* AOwner) : toolkit::TForm(AOwner) {}

  const toolkit::TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const toolkit::TClassInfo& StaticClass();

  // Published: set from the stored description.
  toolkit::TButton* Button1 = nullptr;  // owned by the form
  void Button1Click(toolkit::TObject* Sender);
};

// The main window; owned by the application object, not by this reference.
extern TForm1* Form1;
