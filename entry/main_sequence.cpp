/*
 * Sets two toolkit options before initialising, then creates the main form and runs the
 * application.
 */
#include "entry/main_sequence.h"

#include "mainwindow/unit1.h"
#include "toolkit/application.h"

using namespace toolkit;

void MainSequence() {
  RequireDerivedFormResource = true;
  Application->Scaled = true;
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->Run();
}
