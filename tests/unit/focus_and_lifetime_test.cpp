// The rules the core keeps for every back-end: where the keyboard focus goes, that a dialog
// holds every shown form, that ending the program leaves an open dialog up, what a handler
// may free, the tab order after showing, adding all or nothing and the fields a free
// clears. The headless back-end, like a real window, moves no focus by itself and records
// where the focus is, so what the core forgets shows here.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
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

class TOtherForm : public TForm {
 public:
  explicit TOtherForm(TComponent* owner) : TForm(owner) {}
  const TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const TClassInfo& StaticClass() {
    static const TClassInfo info = ClassBuilder<TOtherForm>("TOtherForm", TForm::StaticClass())
                                       .Creatable()
                                       .Field("Button1", &TOtherForm::Button1)
                                       .Method("Button1Click", &TOtherForm::Button1Click)
                                       .Build();
    return info;
  }
  TButton* Button1 = nullptr;
  static inline std::function<void(TOtherForm&)> onClick;
  void Button1Click(TObject*) {
    if (onClick) onClick(*this);
  }
};

// A control class of a program's own that no back-end has a native control for.
class TGauge : public TControl {
 public:
  explicit TGauge(TComponent* owner) : TControl(owner) {}
  const TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const TClassInfo& StaticClass() {
    static const TClassInfo info = ClassBuilder<TGauge>("TGauge", TControl::StaticClass()).Build();
    return info;
  }
};

// Button1 (tab order 0) runs the test's code, Button2 (1) and Button3 (2) count their
// clicks; all three at 120 pixels per inch.
std::vector<std::uint8_t> ThreeButtonsDescription() { return TScriptedForm::ThreeButtons(); }

std::vector<std::uint8_t> OtherDescription() {
  Bytes b;
  b.Raw("TPF0").Str("TOtherForm").Str("Form2");
  b.I16("Width", 200).I16("Height", 100).S("Caption", "Form2").I8("DesignTimePPI", 120).U8(0);
  b.Str("TButton").Str("Button1").I8("Left", 10).I8("Top", 10).I8("Width", 80).I8("Height", 30);
  b.S("Caption", "Other").Id("OnClick", "Button1Click").U8(0).U8(0);
  b.U8(0);
  return b.data;
}

class CoreRules : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Classes().Find("TOtherForm") == nullptr) Classes().Register(TOtherForm::StaticClass());
    session.desktopPixelsPerInch = 120;
    session.descriptions["TSCRIPTEDFORM"] = ThreeButtonsDescription();
    session.descriptions["TOTHERFORM"] = OtherDescription();
    TOtherForm::onClick = nullptr;
  }

  // Runs the scripted program; `onClick` runs for a click on any of the three buttons,
  // with the button clicked.
  int Run(std::function<void(TScriptedForm&, TObject* sender)> onClick,
          void (*sequence)() = TScriptedForm::Sequence) {
    clicks.clear();
    handler = std::move(onClick);
    TScriptedForm::onClick = [this](TScriptedForm& f) { handler(f, sender); };
    return RunProgram(sequence, {{}, "/usr/bin/rules"}, [this] { return MakeBackend(); });
  }
  virtual std::unique_ptr<Backend> MakeBackend() { return headless::CreateBackend(session); }

  // A table's next row starts from a fresh session.
  void NextRow() {
    session = Session();
    SetUp();
  }

  // Plays a click on Button1, whose handler runs `act` (once), then Tab and the close box;
  // the snapshots after the click and after Tab are session.snapshots[1] and [2].
  void ActThenTab(const std::function<void(TScriptedForm&)>& act) {
    NextRow();
    session.Click("Button1");
    session.PressTab();
    session.CloseMainWindow();
    bool done = false;
    EXPECT_EQ(Run([&act, &done](TScriptedForm& f, TObject*) {
                if (!done) act(f);
                done = true;
              }),
              0);
    ASSERT_GE(session.snapshots.size(), 3u);
  }

  // The focus of the main window after each step of the script, starting as shown.
  std::vector<std::string> FocusAfterEachStep() const {
    std::vector<std::string> focus;
    for (const auto& s : session.snapshots) focus.push_back(s.focused);
    return focus;
  }

  Session session;
  std::vector<std::string> clicks;  // the buttons whose handler ran, in order
  std::function<void(TScriptedForm&, TObject*)> handler;
  TObject* sender = nullptr;
};

// TScriptedForm's handler does not pass its sender on; these tests tell the buttons apart
// by the focus the click gave, which the core reads from the back-end.
std::string Clicked(TScriptedForm& f) {
  TControl* active = f.ActiveControl();
  return active != nullptr ? active->Name() : std::string("(form)");
}

TEST_F(CoreRules, FocusGoesOnlyToAControlThatCanTakeIt) {
  // Hidden or disabled before the window is shown: the first that can take it has it.
  const struct {
    const char* why;
    bool hide1, disable2, hide3;
    std::string focused;
  } rows[] = {
      {"all can take it: the first of the tab sequence", false, false, false, "Button1"},
      {"the first hidden: the next", true, false, false, "Button2"},
      {"the first hidden, the second disabled: the third", true, true, false, "Button3"},
      {"none can take it: the window itself", true, true, true, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    NextRow();
    session.CloseMainWindow();
    static bool hide1, disable2, hide3;
    hide1 = row.hide1;
    disable2 = row.disable2;
    hide3 = row.hide3;
    EXPECT_EQ(Run(nullptr,
                  [] {
                    RequireDerivedFormResource = true;
                    Application->Initialize();
                    TScriptedForm* form = nullptr;
                    Application->CreateForm(form);
                    form->Button1->SetVisible(!hide1);
                    form->Button2->SetEnabled(!disable2);
                    static_cast<TButton*>(form->FindComponent("Button3"))->SetVisible(!hide3);
                    Application->Run();
                  }),
              0);
    ASSERT_FALSE(session.snapshots.empty());
    EXPECT_EQ(session.snapshots[0].focused, row.focused);
  }
}

TEST_F(CoreRules, AFocusedControlHiddenDisabledOrFreedPassesTheFocusOnFirst) {
  // Each row's first click (on Button1, which takes the focus) makes Button1 unable to take
  // it; Space then presses whatever has the focus now, which must be Button2, never the
  // control that went.
  const struct {
    const char* why;
    void (*leave)(TScriptedForm&);
  } rows[] = {
      {"hidden by its own handler", [](TScriptedForm& f) { f.Button1->SetVisible(false); }},
      {"disabled by its own handler", [](TScriptedForm& f) { f.Button1->SetEnabled(false); }},
      {"freed by its own handler", [](TScriptedForm& f) { delete f.Button1; }},
      {"released by its own handler", [](TScriptedForm& f) { f.Button1->Release(); }},
      {"taken out of the form", [](TScriptedForm& f) { f.Button1->SetParent(nullptr); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    NextRow();
    session.Click("Button1");
    session.PressSpace();
    session.CloseMainWindow();
    EXPECT_EQ(Run([&row, this](TScriptedForm& f, TObject*) {
                const std::string clicked = Clicked(f);
                clicks.push_back(clicked);
                if (clicked == "Button1") row.leave(f);
              }),
              0);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Button1", "Button2"}));
    EXPECT_EQ(FocusAfterEachStep(), (std::vector<std::string>{"Button1", "Button2", "Button2", "Button2"}));
  }
}

TEST_F(CoreRules, TheFocusPassesInTabOrderAndWrapsOrGoesToTheForm) {
  const struct {
    const char* why;
    void (*act)(TScriptedForm&);
    std::string focused;
  } rows[] = {
      {"the last passes it to the first",
       [](TScriptedForm& f) {
         auto* b3 = static_cast<TControl*>(f.FindComponent("Button3"));
         b3->SetFocus();
         b3->SetVisible(false);
       },
       "Button1"},
      {"skipping one that cannot take it",
       [](TScriptedForm& f) {
         f.Button2->SetVisible(false);
         f.Button1->SetVisible(false);
       },
       "Button3"},
      {"with none left, the form has it",
       [](TScriptedForm& f) {
         f.Button2->SetEnabled(false);
         static_cast<TControl*>(f.FindComponent("Button3"))->SetVisible(false);
         f.Button1->SetVisible(false);
       },
       ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    NextRow();
    session.Click("Button1");
    session.CloseMainWindow();
    EXPECT_EQ(Run([&row](TScriptedForm& f, TObject*) { row.act(f); }), 0);
    ASSERT_GE(session.snapshots.size(), 2u);
    EXPECT_EQ(session.snapshots[1].focused, row.focused);
  }
}

TEST_F(CoreRules, TabSkipsWhatCannotTakeTheFocusAndSetFocusRefusesIt) {
  session.Click("Button1");  // hides Button2
  session.PressTab();
  session.PressTab();
  session.CloseMainWindow();
  std::string refused;
  bool stayed = false;
  EXPECT_EQ(Run([&refused, &stayed](TScriptedForm& f, TObject*) {
              f.Button2->SetVisible(false);
              try {
                f.Button2->SetFocus();
              } catch (const EInvalidOperation& e) {
                refused = e.what();
              }
              stayed = f.Button1->Focused() && !f.Button2->Focused();
            }),
            0);
  EXPECT_EQ(refused, "cannot focus Button2: it is hidden");
  EXPECT_TRUE(stayed) << "a refused SetFocus moved the focus";
  EXPECT_EQ(FocusAfterEachStep(),
            (std::vector<std::string>{"Button1", "Button1", "Button3", "Button1", "Button1"}));
}

TEST_F(CoreRules, WhileAMessageIsOpenNoShownFormTakesInput) {
  // Button1 opens a second form, then, clicked again, shows a message; while it is open,
  // a person tries the second form's button and its close box, then the main window's.
  session.Click("Button1");
  session.Click("Button1");
  session.Click("Form2.Button1");
  session.CloseWindow("Form2");
  session.Click("Button1");
  session.CloseMainWindow();
  session.Answer(DialogButton::OK);
  session.CloseMainWindow();
  int otherClicks = 0;
  TOtherForm::onClick = [&otherClicks](TOtherForm& other) {
    ++otherClicks;
    // What a second form's handler could do to the main form while its handler waits in
    // the message: close it, or free it.
    delete Application->MainForm();
    other.Close();
  };
  EXPECT_EQ(Run([](TScriptedForm& f, TObject*) {
              if (f.Second == nullptr) {
                TOtherForm* second = nullptr;
                Application->CreateForm(second);
                f.Second = second;
                f.Second->Show();
              } else {
                ShowMessage("the second form waits");
                f.SetCaption("still here");  // the form is still there to return to
              }
            }),
            0);
  // Every one of them reached the core, which dropped it: the headless back-end, like a
  // system whose windows let input through, leaves the rule to the core.
  EXPECT_EQ(otherClicks, 0);
  const std::vector<std::string> expected = {"click Button1", "close Form2", "click Button1", "close Form1",
                                             "dialog closed"};
  const auto dialog = std::find(session.events.begin(), session.events.end(), "dialog");
  ASSERT_NE(dialog, session.events.end());
  EXPECT_EQ(std::vector<std::string>(dialog + 1, dialog + 6), expected);
  EXPECT_EQ(session.windows["Form1"].caption, "still here");
  EXPECT_TRUE(session.windows["Form2"].visible) << "its close box was dropped";
}

// A back-end whose windows let a person's click and close request through while a dialog
// is open: the core holds the rule all the same.
class LeakyBackend : public testing_support::ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;
  std::optional<DialogButton> ShowDialog(const DialogRequest& request) override {
    TForm* form = Application->MainForm();
    DeliverClick(*static_cast<TControl*>(form->FindComponent("Button2")));
    DeliverCloseRequest(*form);
    return ForwardingBackend::ShowDialog(request);
  }
};

TEST_F(CoreRules, TheCoreDropsInputABackEndLetsThroughWhileADialogIsOpen) {
  session.Click("Button1");
  session.CloseMainWindow();
  int handled = 0;
  handler = [&handled](TScriptedForm&, TObject*) {
    if (++handled == 1) ShowMessage("hold on");
  };
  TScriptedForm::onClick = [this](TScriptedForm& f) { handler(f, nullptr); };
  EXPECT_EQ(RunProgram(TScriptedForm::Sequence, {{}, "/usr/bin/rules"},
                       [this] { return std::make_unique<LeakyBackend>(session); }),
            0);
  EXPECT_EQ(handled, 1) << "Button2's click ran while the message was open";
  EXPECT_EQ(session.events.back(), "destroy Form1");
  EXPECT_NE(std::find(session.events.begin(), session.events.end(), "close Form1"), session.events.end())
      << "the script's own close ended the program";
}

TEST_F(CoreRules, EndingTheProgramLeavesAnOpenMessageUpUntilItIsDismissed) {
  // The handler closes the main form, which ends the program, and then says goodbye: the
  // message is shown and answered before the loop ends.
  session.Click("Button1");
  session.Answer(DialogButton::OK);
  EXPECT_EQ(Run([](TScriptedForm& f, TObject*) {
              f.Close();
              ShowMessage("bye");
            }),
            0);
  ASSERT_EQ(session.dialogs.size(), 1u);
  EXPECT_EQ(session.dialogs[0].request.text, "bye");
  EXPECT_EQ(session.dialogs[0].answer, DialogButton::OK);
  const auto dialog = std::find(session.events.begin(), session.events.end(), "dialog");
  const auto end = std::find(session.events.begin(), session.events.end(), "loop end");
  EXPECT_LT(dialog, end);
}

TEST_F(CoreRules, FreeingTheMainFormEndsTheProgramAsClosingItDoes) {
  const struct {
    const char* why;
    void (*free)(TScriptedForm&);
  } rows[] = {
      {"freed by its own button's handler", [](TScriptedForm& f) { delete &f; }},
      {"released by it, and used until the handler returns",
       [](TScriptedForm& f) {
         f.Release();
         f.SetCaption("going");
         ShowMessage("going");
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    NextRow();
    session.Click("Button1");
    // No close follows: the script ends with the program.
    EXPECT_EQ(Run([&row](TScriptedForm& f, TObject*) { row.free(f); }), 0);
    EXPECT_EQ(session.events.back(), "loop end");
    EXPECT_NE(std::find(session.events.begin(), session.events.end(), "destroy Form1"), session.events.end());
    EXPECT_EQ(Application, nullptr);
  }
}

TEST_F(CoreRules, AReleasedControlLivesUntilItsHandlerReturns) {
  session.Click("Button1");
  session.Click("Button1");
  session.CloseMainWindow();
  std::vector<std::string> seen;
  EXPECT_EQ(Run([&seen](TScriptedForm& f, TObject*) {
              if (f.Button2 == nullptr) {
                seen.push_back("field cleared");
                return;
              }
              f.Button2->Release();
              f.Button2->Release();  // twice is once
              f.Button2->SetCaption("still usable");
              seen.push_back(f.Button2->Caption());
            }),
            0);
  EXPECT_EQ(seen, (std::vector<std::string>{"still usable", "field cleared"}));
  const auto click = std::find(session.events.begin(), session.events.end(), "click Button1");
  ASSERT_NE(click, session.events.end());
  EXPECT_EQ(*(click + 1), "update Button2 caption");
  EXPECT_EQ(*(click + 2), "destroy Button2");
}

TEST_F(CoreRules, TabGoesToTheNextControlThatCanTakeTheFocus) {
  // Button1's click changes the window; Tab then moves the focus from where it is.
  const struct {
    const char* why;
    void (*act)(TScriptedForm&);
    std::string beforeTab, afterTab;
  } rows[] = {
      {"a disabled control is skipped as a hidden one is",
       [](TScriptedForm& f) { f.Button2->SetEnabled(false); }, "Button1", "Button3"},
      {"from the form itself, the first control",
       [](TScriptedForm& f) {
         for (TButton* b : {f.Button1, f.Button2, f.Button3}) b->SetVisible(false);
         for (TButton* b : {f.Button1, f.Button2, f.Button3}) b->SetVisible(true);
       },
       "", "Button1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    ActThenTab(row.act);
    if (HasFatalFailure()) return;
    EXPECT_EQ(session.snapshots[1].focused, row.beforeTab);
    EXPECT_EQ(session.snapshots[2].focused, row.afterTab);
  }
}

TEST_F(CoreRules, HidingTheFocusedControlAfterTabOrdersAreSwappedPassesItInTheNewOrder) {
  session.Click("Button1");
  session.CloseMainWindow();
  EXPECT_EQ(Run([](TScriptedForm& f, TObject*) {
              f.Button2->SetTabOrder(2);
              f.Button3->SetTabOrder(1);
              f.Button1->SetVisible(false);  // it has the focus from the click
            }),
            0);
  ASSERT_GE(session.snapshots.size(), 2u);
  EXPECT_EQ(session.snapshots[1].focused, "Button3");
}

TEST_F(CoreRules, SetFocusOnAControlOfAFormThatIsNotShownIsRefused) {
  const struct {
    const char* why;
    bool showFirst;
  } rows[] = {
      {"a form made and never shown", false},
      {"a form shown and hidden again", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    NextRow();
    session.Click("Button1");
    session.CloseMainWindow();
    std::string refused;
    EXPECT_EQ(Run([&row, &refused](TScriptedForm&, TObject*) {
                TOtherForm* second = nullptr;
                Application->CreateForm(second);
                if (row.showFirst) {
                  second->Show();
                  second->Hide();
                }
                try {
                  second->Button1->SetFocus();
                } catch (const EInvalidOperation& e) {
                  refused = e.what();
                }
              }),
              0);
    EXPECT_EQ(refused, "cannot focus Button1: it is in no shown form");
  }
}

// A back-end that delivers a click to a control at the moment the core tells it that the
// control, or its form, no longer takes input: a click that was on its way, as a real
// system may have one queued.
class LateClickBackend : public testing_support::ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;
  void UpdateControl(const TControl& control, ControlChange change) override {
    ForwardingBackend::UpdateControl(control, change);
    if (!control.Enabled() || !control.Visible()) DeliverLateClick(*control.Parent());
  }
  void UpdateForm(const TForm& form, FormChange change) override {
    ForwardingBackend::UpdateForm(form, change);
    if (!form.Enabled()) DeliverLateClick(form);
  }

 private:
  static void DeliverLateClick(const TForm& form) {
    DeliverClick(*static_cast<TControl*>(form.FindComponent("Button2")));
  }
};

TEST_F(CoreRules, AClickABackEndDeliversToAControlThatTakesNoInputRunsNoHandler) {
  const struct {
    const char* why;
    void (*act)(TScriptedForm&);
  } rows[] = {
      {"the control disabled", [](TScriptedForm& f) { f.Button2->SetEnabled(false); }},
      {"the control hidden", [](TScriptedForm& f) { f.Button2->SetVisible(false); }},
      {"its form disabled", [](TScriptedForm& f) { f.SetEnabled(false); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    NextRow();
    session.Click("Button1");
    session.Call([] { Application->MainForm()->SetEnabled(true); });
    session.CloseMainWindow();
    clicks.clear();
    handler = [&row, this](TScriptedForm& f, TObject*) {
      clicks.push_back(Clicked(f));
      if (clicks.size() == 1) row.act(f);
    };
    TScriptedForm::onClick = [this](TScriptedForm& f) { handler(f, nullptr); };
    EXPECT_EQ(RunProgram(TScriptedForm::Sequence, {{}, "/usr/bin/rules"},
                         [this] { return std::make_unique<LateClickBackend>(session); }),
              0);
    EXPECT_EQ(clicks, std::vector<std::string>{"Button1"}) << "Button2's handler ran";
  }
}

TEST_F(CoreRules, WhatAHandlerReleasesIsFreedOnceItHasReturnedInTheOrderReleased) {
  const struct {
    const char* why;
    bool opensMessage;
    void (*act)(TScriptedForm&, std::vector<std::string>& seen);
    std::vector<std::string> seen;
    std::vector<std::string> destroyed;  // in order
  } rows[] = {
      {"released, then used after a message the handler opens",
       true,
       [](TScriptedForm& f, std::vector<std::string>& seen) {
         f.Button2->Release();
         ShowMessage("wait");
         // Freed under the message, its field would be cleared by now.
         if (f.Button2 == nullptr) {
           seen.push_back("freed under the message");
           return;
         }
         f.Button2->SetCaption("after the message");
         seen.push_back(f.Button2->Caption());
       },
       {"after the message"},
       {"Button2"}},
      {"released, then deleted by the same handler",
       false,
       [](TScriptedForm& f, std::vector<std::string>& seen) {
         f.Button2->Release();
         delete f.Button2;
         seen.push_back(f.Button2 == nullptr ? "deleted" : "still there");
       },
       {"deleted"},
       {"Button2"}},
      {"two released, freed in the order released",
       false,
       [](TScriptedForm& f, std::vector<std::string>& seen) {
         f.Button3->Release();
         f.Button2->Release();
         seen.push_back(f.Button2 != nullptr && f.Button3 != nullptr ? "both there" : "one gone");
       },
       {"both there"},
       {"Button3", "Button2"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    NextRow();
    session.Click("Button1");
    if (row.opensMessage) session.Answer(DialogButton::OK);
    session.CloseMainWindow();
    std::vector<std::string> seen;
    bool done = false;
    EXPECT_EQ(Run([&row, &seen, &done](TScriptedForm& f, TObject*) {
                if (!done) row.act(f, seen);
                done = true;
              }),
              0);
    EXPECT_EQ(seen, row.seen);
    std::vector<std::string> destroyed;
    for (const std::string& event : session.events) {
      if (event.rfind("destroy Button", 0) == 0) destroyed.push_back(event.substr(8));
    }
    EXPECT_EQ(destroyed, row.destroyed);
  }
}

TEST_F(CoreRules, ATabOrderChangedAfterShowingReachesTheWindow) {
  const struct {
    const char* why;
    void (*act)(TScriptedForm&);
    std::vector<std::string> order;  // the window's controls, in its tab order
    std::string afterTab;            // where Tab from Button1 lands
  } rows[] = {
      {"two orders swapped",
       [](TScriptedForm& f) {
         f.Button1->SetTabOrder(1);
         f.Button2->SetTabOrder(0);
       },
       {"Button2", "Button1", "Button3"},
       "Button3"},
      {"a control added, then given its order",
       [](TScriptedForm& f) {
         auto* added = new TButton(&f);
         added->SetName("Added");
         added->SetBounds(200, 10, 60, 30);
         added->SetParent(&f);
         added->SetTabOrder(0);  // after Button1, which joined first with the same order
       },
       {"Button1", "Added", "Button2", "Button3"},
       "Added"},
      {"a control given its order before it joins",
       [](TScriptedForm& f) {
         auto* added = new TButton(&f);
         added->SetName("Added");
         added->SetBounds(200, 10, 60, 30);
         added->SetTabOrder(0);  // kept when it joins: after Button1, before Button2
         added->SetParent(&f);
       },
       {"Button1", "Added", "Button2", "Button3"},
       "Added"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    ActThenTab(row.act);
    if (HasFatalFailure()) return;
    std::vector<std::string> order;
    for (const auto& c : session.snapshots[1].controls) order.push_back(c.name);
    EXPECT_EQ(order, row.order);
    EXPECT_EQ(session.snapshots[2].focused, row.afterTab);
  }
}

TEST_F(CoreRules, AControlTheWindowCannotShowIsAddedWhollyOrNotAtAll) {
  session.Click("Button1");
  session.CloseMainWindow();
  std::string error;
  bool inForm = true;
  bool parentless = false;
  EXPECT_EQ(Run([&](TScriptedForm& f, TObject*) {
              auto* gauge = new TGauge(&f);
              gauge->SetName("Gauge1");
              try {
                gauge->SetParent(&f);
              } catch (const Exception& e) {
                error = e.what();
              }
              parentless = gauge->Parent() == nullptr;
              inForm = std::find(f.Controls().begin(), f.Controls().end(), gauge) != f.Controls().end();
            }),
            0);
  EXPECT_EQ(error, "the headless back-end has no native control for class TGauge, so it cannot show Gauge1");
  EXPECT_TRUE(parentless);
  EXPECT_FALSE(inForm);
  ASSERT_GE(session.snapshots.size(), 2u);
  EXPECT_EQ(session.snapshots[1].controls.size(), 3u);
}

TEST_F(CoreRules, FreeingAComponentClearsOnlyTheFieldThatPointsAtIt) {
  session.Click("Button1");
  session.CloseMainWindow();
  TButton* fieldAfter = nullptr;
  TButton* replacement = nullptr;
  EXPECT_EQ(Run([&](TScriptedForm& f, TObject*) {
              TButton* old = f.Button2;
              replacement = new TButton(&f);
              replacement->SetName("Button2New");
              f.Button2 = replacement;  // the field holds the new button...
              delete old;               // ...when the old Button2 goes
              fieldAfter = f.Button2;
            }),
            0);
  EXPECT_EQ(fieldAfter, replacement);
}

}  // namespace
