/*
 * Describes TForm1's button and click handler by name, and implements that handler.
 */
#include "mainwindow/unit1.h"

#include "toolkit/application.h"

using namespace toolkit;

TForm1* Form1 = nullptr;

const TClassInfo& TForm1::StaticClass() {
  // Built once, on the first call; later calls return the same object, so references stay valid.
  static const TClassInfo info = ClassBuilder<TForm1>("TForm1", TForm::StaticClass())
                                     .Creatable()
                                     .Field("Button1", &TForm1::Button1)
                                     .Method("Button1Click", &TForm1::Button1Click)
                                     .Build();
  return info;
}

void TForm1::Button1Click(TObject* /*Sender*/) { ShowMessage("this is a test named TForm1.Button1Click"); }
