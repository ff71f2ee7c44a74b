#pragma once
// A form for program code of a test's own: its Button1 runs whatever the test sets, and its
// description is any with the class TScriptedForm (the real one retargeted, say).

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "toolkit/application.h"
#include "toolkit/description.h"
#include "toolkit/description_writer.h"

namespace testing_support {

class TScriptedForm : public toolkit::TForm {
 public:
  explicit TScriptedForm(toolkit::TComponent* owner) : toolkit::TForm(owner) {}
  const toolkit::TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const toolkit::TClassInfo& StaticClass() {
    static const toolkit::TClassInfo info =
        toolkit::ClassBuilder<TScriptedForm>("TScriptedForm", toolkit::TForm::StaticClass())
            .Creatable()
            .Field("Button1", &TScriptedForm::Button1)
            .Field("Button2", &TScriptedForm::Button2)
            .Field("Button3", &TScriptedForm::Button3)
            .Method("Button1Click", &TScriptedForm::Button1Click)
            .Build();
    return info;
  }
  toolkit::TButton* Button1 = nullptr;
  toolkit::TButton* Button2 = nullptr;  // if the description has one
  toolkit::TButton* Button3 = nullptr;  // if the description has one
  toolkit::TForm* Second = nullptr;     // a second form the script may open

  // What Button1 does: set by the test before the program runs.
  static inline std::function<void(TScriptedForm&)> onClick;
  void Button1Click(toolkit::TObject*) { onClick(*this); }

  // The main sequence of a program whose main form is a TScriptedForm.
  static void Sequence() {
    toolkit::RequireDerivedFormResource = true;
    toolkit::Application->Scaled = true;
    toolkit::Application->Initialize();
    TScriptedForm* form = nullptr;
    toolkit::Application->CreateForm(form);
    toolkit::Application->Run();
  }

  // A description of this class: Form1, `width` by `height` at 120 pixels per inch, with
  // Button1 to Button3 (tab orders 0 to 2) at (10, 40 each), 90 by 30, each running
  // Button1Click; `scaled` false stores the form's Scaled switch off.
  static std::vector<std::uint8_t> ThreeButtons(int width = 320, int height = 240, bool scaled = true) {
    Bytes b;
    b.Raw("TPF0").Str("TScriptedForm").Str("Form1");
    b.I16("Width", width).I16("Height", height).S("Caption", "Form1").I8("DesignTimePPI", 120);
    if (!scaled) b.Str("Scaled").U8(static_cast<int>(toolkit::ValueKind::False));
    b.U8(0);
    for (int i = 1; i <= 3; ++i) {
      const std::string name = "Button" + std::to_string(i);
      b.Str("TButton").Str(name).I8("Left", 10).I8("Top", 40 * i).I8("Width", 90).I8("Height", 30);
      b.S("Caption", name).Id("OnClick", "Button1Click").I8("TabOrder", i - 1).U8(0).U8(0);
    }
    b.U8(0);
    return b.data;
  }

  // A stored description of another form class, for this one.
  static std::vector<std::uint8_t> Retargeted(const std::vector<std::uint8_t>& bytes) {
    toolkit::StoredObject root = toolkit::ReadDescription("retargeted", bytes.data(), bytes.size());
    root.className = "TScriptedForm";
    return toolkit::WriteDescription(root);
  }
};

// A description of a second form of class `className`, named `name`: 200 by 100 at 120
// pixels per inch, titled with its name, with one Button1 at (10, 10), 80 by 30, captioned
// `caption`, whose OnClick is the form's Button1Click.
inline std::vector<std::uint8_t> OneButtonFormDescription(const std::string& className,
                                                          const std::string& name,
                                                          const std::string& caption) {
  Bytes b;
  b.Raw("TPF0").Str(className).Str(name);
  b.I16("Width", 200).I16("Height", 100).S("Caption", name).I8("DesignTimePPI", 120).U8(0);
  b.Str("TButton").Str("Button1").I8("Left", 10).I8("Top", 10).I8("Width", 80).I8("Height", 30);
  b.S("Caption", caption).Id("OnClick", "Button1Click").U8(0).U8(0);
  b.U8(0);
  return b.data;
}

}  // namespace testing_support
