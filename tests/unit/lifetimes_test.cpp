// Lifetimes: the end of the program frees every form and control, whoever owns them,
// before the back-end; a freed form is forgotten everywhere the core keeps it (the form of
// a running handler, an open dialog's owner, the main form); a published field of any
// class of a form's line is cleared when its component goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forwarding_backend.h"
#include "scripted_form.h"
#include "test_support.h"
#include "toolkit/application.h"
#include "toolkit/backend.h"
#include "toolkit/headless.h"

using namespace toolkit;
using headless::Session;
using testing_support::Bytes;
using testing_support::TScriptedForm;

namespace {

// A second form whose one button runs the test's code.
class TLifeForm : public TForm {
 public:
  explicit TLifeForm(TComponent* owner) : TForm(owner) {}
  const TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const TClassInfo& StaticClass() {
    static const TClassInfo info = ClassBuilder<TLifeForm>("TLifeForm", TForm::StaticClass())
                                       .Creatable()
                                       .Field("Button1", &TLifeForm::Button1)
                                       .Method("Button1Click", &TLifeForm::Button1Click)
                                       .Build();
    return info;
  }
  TButton* Button1 = nullptr;
  static inline std::function<void()> onClick;
  void Button1Click(TObject*) {
    // The form may be freed while this runs (by a timer's code under a message): nothing
    // after the handler's code touches it.
    if (onClick) onClick();
  }
};

// A form class of a program derived from another form class of it: the base publishes
// Button1, the derived class Button2.
class TLifeBaseForm : public TForm {
 public:
  explicit TLifeBaseForm(TComponent* owner) : TForm(owner) {}
  const TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const TClassInfo& StaticClass() {
    static const TClassInfo info = ClassBuilder<TLifeBaseForm>("TLifeBaseForm", TForm::StaticClass())
                                       .Creatable()
                                       .Field("Button1", &TLifeBaseForm::Button1)
                                       .Build();
    return info;
  }
  TButton* Button1 = nullptr;
};

class TLifeDerivedForm : public TLifeBaseForm {
 public:
  explicit TLifeDerivedForm(TComponent* owner) : TLifeBaseForm(owner) {}
  const TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const TClassInfo& StaticClass() {
    static const TClassInfo info =
        ClassBuilder<TLifeDerivedForm>("TLifeDerivedForm", TLifeBaseForm::StaticClass())
            .Creatable()
            .Field("Button2", &TLifeDerivedForm::Button2)
            .Build();
    return info;
  }
  TButton* Button2 = nullptr;
};

std::vector<std::uint8_t> LifeDerivedDescription() {
  Bytes b;
  b.Raw("TPF0").Str("TLifeDerivedForm").Str("Form3");
  b.I16("Width", 200).I16("Height", 100).I8("DesignTimePPI", 120).U8(0);
  for (const char* name : {"Button1", "Button2"}) {
    b.Str("TButton").Str(name).I8("Width", 80).I8("Height", 30).U8(0).U8(0);
  }
  b.U8(0);
  return b.data;
}

// A back-end whose system says no window of the program is active (another program's is,
// or the system answers nothing, as Win32's GetActiveWindow may): a dialog stands over
// the form the core chooses from the handlers that run.
// Like a real back-end, it makes the dialog's owner active again once the dialog has
// closed, reading the owner then: a form freed while the dialog was open must be gone
// from the request by then.
class NoWindowActive : public testing_support::ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;
  TForm* ActiveForm() override { return nullptr; }
  std::optional<DialogButton> ShowDialog(const DialogRequest& request) override {
    const std::optional<DialogButton> answer = ForwardingBackend::ShowDialog(request);
    if (request.owner != nullptr) ownersAfter.push_back(request.owner->Name());
    return answer;
  }
  static inline std::vector<std::string> ownersAfter;  // of each dialog closed over a form still there
};

class Lifetimes : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const TClassInfo* c : {&TLifeForm::StaticClass(), &TLifeDerivedForm::StaticClass()}) {
      if (Classes().Find(c->name) == nullptr) Classes().Register(*c);
    }
    session = Session();
    session.desktopPixelsPerInch = 120;
    session.descriptions["TSCRIPTEDFORM"] = TScriptedForm::ThreeButtons();
    session.descriptions["TLIFEFORM"] =
        testing_support::OneButtonFormDescription("TLifeForm", "Form2", "Second");
    session.descriptions["TLIFEDERIVEDFORM"] = LifeDerivedDescription();
    TLifeForm::onClick = nullptr;
    second = nullptr;
    logPath = ::testing::TempDir() + "lifetimes_test_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
  }
  void TearDown() override {
    TLifeForm::onClick = nullptr;
    TScriptedForm::onClick = nullptr;
    std::remove(logPath.c_str());
  }

  // Runs the scripted program with the diagnostic log on, which names every component
  // freed ("free Form1") and the back-end ("free back-end"), and reads the log back.
  int Run(std::function<void(TScriptedForm&)> onClick, bool activeWindows = true) {
    TScriptedForm::onClick = std::move(onClick);
    std::remove(logPath.c_str());
    const int code = RunProgram(TScriptedForm::Sequence, {{"--debug-log=" + logPath}, "/usr/bin/lifetimes"},
                                [this, activeWindows]() -> std::unique_ptr<Backend> {
                                  if (activeWindows) return headless::CreateBackend(session);
                                  return std::make_unique<NoWindowActive>(session);
                                });
    log = testing_support::ReadLines(logPath);
    return code;
  }

  // The log from the application object's end on.
  std::vector<std::string> Finalisation() const {
    const auto from = std::find(log.begin(), log.end(), "free application object");
    return {from, log.end()};
  }

  // Opens Form2 (a TLifeForm) from the main form's button, and keeps it in `second`.
  static std::function<void(TScriptedForm&)> OpenSecond() {
    return [](TScriptedForm&) {
      if (second != nullptr) return;
      Application->CreateForm(second);
      second->Show();
    };
  }

  Session session;
  std::string logPath;
  std::vector<std::string> log;
  static inline TLifeForm* second = nullptr;
};

TEST_F(Lifetimes, TheEndFreesEveryFormAndControlWhoeverOwnsThemBeforeTheBackEnd) {
  // Each row's click makes a form "Made" or a control "Loose" that the application does not
  // own; the close box ends the program. Forms go first, the last made first, each with
  // what it owns; then any control left; then the back-end.
  const std::vector<std::string> form1 = {"free Form1", "free Button3", "free Button2", "free Button1"};
  const auto concat = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<std::string> end = {"free back-end", "free screen object"};
  const struct {
    const char* why;
    void (*make)(TScriptedForm&);
    std::vector<std::string> freed;  // after "free application object"
  } rows[] = {
      {"a form owned by the screen object, never shown",
       [](TScriptedForm&) { (new TForm(Screen))->SetName("Made"); },
       concat(concat({"free Made"}, form1), end)},
      {"a form owned by the screen object, shown",
       [](TScriptedForm&) {
         auto* made = new TForm(Screen);
         made->SetName("Made");
         made->Show();
       },
       concat(concat({"free Made"}, form1), end)},
      {"a form owned by nobody, shown",
       [](TScriptedForm&) {
         auto* made = new TForm(nullptr);
         made->SetName("Made");
         made->Show();
       },
       concat(concat({"free Made"}, form1), end)},
      {"a form owned by the main form, shown",
       [](TScriptedForm& f) {
         auto* made = new TForm(&f);
         made->SetName("Made");
         made->Show();
       },
       concat(concat({"free Made"}, form1), end)},
      {"a button owned by nobody on the main form",
       [](TScriptedForm& f) {
         auto* loose = new TButton(nullptr);
         loose->SetName("Loose");
         loose->SetParent(&f);
       },
       concat(concat(form1, {"free Loose"}), end)},
      {"a button owned by the screen object on a shown form owned by nobody",
       [](TScriptedForm&) {
         auto* made = new TForm(nullptr);
         made->SetName("Made");
         auto* loose = new TButton(Screen);
         loose->SetName("Loose");
         loose->SetParent(made);
         made->Show();
       },
       concat(concat(concat({"free Made"}, form1), {"free Loose"}), end)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    SetUp();
    session.Click("Button1");
    session.CloseMainWindow();
    bool made = false;
    EXPECT_EQ(Run([&](TScriptedForm& f) {
                if (!made) row.make(f);
                made = true;
              }),
              0);
    EXPECT_EQ(Finalisation(), (concat({"free application object"}, row.freed)));
  }
}

TEST_F(Lifetimes, ADialogStandsOverTheFormOfTheHandlerATimersCodeInterrupts) {
  // No window of the program is active, so the owner of each message is the form of the
  // handler that runs, or the main form. Button1 opens Form2; Form2's button runs `onSecond`.
  const struct {
    const char* why;
    std::function<void()> onSecond;            // Form2's button
    std::vector<std::function<void()>> timer;  // a timer's code, one call after another
    int answers;                               // messages a person answers
    std::vector<std::string> owners;           // of the messages, in the order they closed
    std::vector<std::string> ownersAfter;      // the same, of those whose owner was still there
  } rows[] = {
      {"a timer's message while Form2's handler waits in its own: over Form2",
       [] { ShowMessage("Form2 waits"); },
       {[] { ShowMessage("timer"); }},
       2,
       {"Form2", "Form2"},
       {"Form2", "Form2"}},
      {"a timer's message after Form2's handler returned: over the main form",
       [] {},
       {[] { ShowMessage("timer"); }},
       1,
       {"Form1"},
       {"Form1"}},
      {"Form2 freed by a timer while its handler waits: the handler's next message over the main form",
       [] {
         ShowMessage("Form2 waits");
         ShowMessage("Form2 is gone");
       },
       {[] {
         delete second;
         second = nullptr;
       }},
       2,
       {"Form2", "Form1"},
       {"Form1"}},
      {"Form2 freed after its handler: a later timer's message over the main form",
       [] {},
       {[] {
          delete second;
          second = nullptr;
        },
        [] { ShowMessage("timer"); }},
       1,
       {"Form1"},
       {"Form1"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    SetUp();
    session.Click("Button1");
    session.Click("Form2.Button1");
    for (const auto& code : row.timer) session.Call(code);
    for (int i = 0; i < row.answers; ++i) session.Answer(DialogButton::OK);
    session.CloseMainWindow();
    TLifeForm::onClick = row.onSecond;
    NoWindowActive::ownersAfter.clear();
    EXPECT_EQ(Run(OpenSecond(), false), 0);
    std::vector<std::string> owners;
    for (const auto& dialog : session.dialogs) owners.push_back(dialog.owner);
    EXPECT_EQ(owners, row.owners);
    EXPECT_EQ(NoWindowActive::ownersAfter, row.ownersAfter);
  }
}

TEST_F(Lifetimes, FreeingAControlClearsItsFieldInEveryClassOfTheFormsLine) {
  session.Click("Button1");
  session.CloseMainWindow();
  TButton* button1After = nullptr;
  TButton* button2After = nullptr;
  bool made = false;
  EXPECT_EQ(Run([&](TScriptedForm&) {
              TLifeDerivedForm* derived = nullptr;
              Application->CreateForm(derived);
              made = derived->Button1 != nullptr && derived->Button2 != nullptr;
              delete derived->Button1;  // published by the base class
              delete derived->Button2;  // by the derived class
              button1After = derived->Button1;
              button2After = derived->Button2;
            }),
            0);
  ASSERT_TRUE(made) << "the description did not bind both fields";
  EXPECT_EQ(button1After, nullptr) << "the base class's field still points at the freed button";
  EXPECT_EQ(button2After, nullptr);
}

}  // namespace
