#pragma once
// A form for program code of a test's own: its Button1 runs whatever the test sets, and its
// description is any with the class TScriptedForm (the real one retargeted, say).

#include <functional>
#include <utility>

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

  // A stored description of another form class, for this one.
  static std::vector<std::uint8_t> Retargeted(const std::vector<std::uint8_t>& bytes) {
    toolkit::StoredObject root = toolkit::ReadDescription("retargeted", bytes.data(), bytes.size());
    root.className = "TScriptedForm";
    return toolkit::WriteDescription(root);
  }
};

}  // namespace testing_support
