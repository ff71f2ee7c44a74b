// What a review of the core found with small programs: a published field that outlives its
// component once the component is renamed, a focus kept by name, a form made by its
// constructor that never appears, every message over the main form, and the end of a
// session delivered while the core still counts a dialog open. Each row is the program
// that showed it.

#include <gtest/gtest.h>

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

// A second form whose one button runs the test's code.
class TSideForm : public TForm {
 public:
  explicit TSideForm(TComponent* owner) : TForm(owner) {}
  const TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const TClassInfo& StaticClass() {
    static const TClassInfo info = ClassBuilder<TSideForm>("TSideForm", TForm::StaticClass())
                                       .Creatable()
                                       .Field("Button1", &TSideForm::Button1)
                                       .Method("Button1Click", &TSideForm::Button1Click)
                                       .Build();
    return info;
  }
  TButton* Button1 = nullptr;
  static inline std::function<void(TSideForm&)> onClick;
  void Button1Click(TObject*) {
    if (onClick) onClick(*this);
  }
};

// Button1 (tab order 0) runs the test's code; Button2 (1) and Button3 (2) too.
std::vector<std::uint8_t> MainDescription() { return TScriptedForm::ThreeButtons(); }

std::vector<std::uint8_t> SideDescription() {
  Bytes b;
  b.Raw("TPF0").Str("TSideForm").Str("Form2");
  b.I16("Width", 200).I16("Height", 100).S("Caption", "Form2").I8("DesignTimePPI", 120).U8(0);
  b.Str("TButton").Str("Button1").I8("Left", 10).I8("Top", 10).I8("Width", 80).I8("Height", 30);
  b.S("Caption", "Side").Id("OnClick", "Button1Click").U8(0).U8(0);
  b.U8(0);
  return b.data;
}

class Review : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Classes().Find("TSideForm") == nullptr) Classes().Register(TSideForm::StaticClass());
    session = Session();
    session.desktopPixelsPerInch = 120;
    session.descriptions["TSCRIPTEDFORM"] = MainDescription();
    session.descriptions["TSIDEFORM"] = SideDescription();
    TSideForm::onClick = nullptr;
  }
  void TearDown() override {
    TSideForm::onClick = nullptr;
    TScriptedForm::onClick = nullptr;
  }

  int Run(std::function<void(TScriptedForm&)> onClick) {
    TScriptedForm::onClick = std::move(onClick);
    return RunProgram(TScriptedForm::Sequence, {{}, "/usr/bin/review"}, [this] { return MakeBackend(); });
  }
  virtual std::unique_ptr<Backend> MakeBackend() { return headless::CreateBackend(session); }

  Session session;
};

TEST_F(Review, AFieldIsClearedWhenItsComponentGoesWhateverItsNameIsNow) {
  // Each row's first click frees or releases Button2 in some way; the second click reads
  // the field, which must be empty then (under AddressSanitizer a dangling field is a
  // use after free right here).
  const struct {
    const char* why;
    void (*free)(TScriptedForm&);
    const char* button3;  // the name of what the field Button3 holds afterwards; empty: nothing
  } rows[] = {
      {"renamed, then freed",
       [](TScriptedForm& f) {
         f.Button2->SetName("Renamed");
         delete f.Button2;
       },
       "Button3"},
      {"renamed, then released",
       [](TScriptedForm& f) {
         f.Button2->SetName("Renamed");
         f.Button2->Release();
       },
       "Button3"},
      {"renamed after the form's field of its new name took another",
       [](TScriptedForm& f) {
         f.Button3->SetName("Spare");
         f.Button2->SetName("Button3");
         delete f.Button2;
       },
       "Spare"},
      {"held in a second field, then freed",
       [](TScriptedForm& f) {
         f.Button3 = f.Button2;
         delete f.Button2;
       },
       ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    SetUp();
    session.Click("Button1");
    session.Click("Button1");
    session.CloseMainWindow();
    int clicks = 0;
    TButton* seenButton2 = nullptr;
    TButton* seenButton3 = nullptr;
    std::string button3;
    EXPECT_EQ(Run([&](TScriptedForm& f) {
                if (++clicks == 1) {
                  row.free(f);
                } else {
                  seenButton2 = f.Button2;
                  seenButton3 = f.Button3;
                  if (seenButton3 != nullptr)
                    button3 = seenButton3->Name();  // a use after free if it dangles
                }
              }),
              0);
    EXPECT_EQ(seenButton2, nullptr);
    EXPECT_EQ(button3, row.button3);
  }
}

TEST_F(Review, TheFocusIsKeptByControlNotByName) {
  // Hiding the focused control passes the focus on only if the core can see that it has
  // it: a control without a name, renamed, or named like another must all be found.
  const struct {
    const char* why;
    TControl* (*focusOne)(TScriptedForm&);
  } rows[] = {
      {"a button added from code without a name",
       [](TScriptedForm& f) -> TControl* {
         auto* added = new TButton(&f);
         added->SetBounds(150, 10, 60, 30);
         added->SetParent(&f);
         added->SetFocus();
         return added;
       }},
      {"a button renamed after showing",
       [](TScriptedForm& f) -> TControl* {
         f.Button3->SetFocus();
         f.Button3->SetName("Renamed");
         return f.Button3;
       }},
      {"a second Button1, moved in from another form",
       [](TScriptedForm& f) -> TControl* {
         TSideForm* side = nullptr;
         Application->CreateForm(side);
         side->Button1->SetParent(&f);
         side->Button1->SetFocus();
         return side->Button1;
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    SetUp();
    session.Click("Button1");
    session.CloseMainWindow();
    bool focusedSeen = false;
    TControl* activeSeen = nullptr;
    TControl* focusedOne = nullptr;
    TControl* afterHiding = nullptr;
    EXPECT_EQ(Run([&](TScriptedForm& f) {
                focusedOne = row.focusOne(f);
                focusedSeen = focusedOne->Focused();
                activeSeen = f.ActiveControl();
                focusedOne->SetVisible(false);
                afterHiding = f.ActiveControl();
              }),
              0);
    EXPECT_TRUE(focusedSeen);
    EXPECT_EQ(activeSeen, focusedOne);
    ASSERT_NE(afterHiding, nullptr) << "hiding it passed nothing on";
    EXPECT_NE(afterHiding, focusedOne);
  }
}

TEST_F(Review, AFormMadeByItsConstructorShowsAsOneMadeByCreateForm) {
  session.Click("Button1");
  session.Click("Button1");
  session.CloseMainWindow();
  TForm* made = nullptr;
  int shownAt = 0;
  EXPECT_EQ(Run([&](TScriptedForm& f) {
              if (made == nullptr) {
                made = new TForm(Application);
                made->SetName("Made");
                made->SetCaption("Made in code");
                made->SetBounds(30, 40, 200, 100);
                made->Show();
              } else {
                shownAt = made->PixelsPerInch();
                made->Hide();
                f.SetCaption("done");
              }
            }),
            0);
  ASSERT_EQ(session.windows.count("Made"), 1u) << "the form never appeared";
  const headless::FormRecord& window = session.windows["Made"];
  EXPECT_EQ(window.caption, "Made in code");
  // Made at the screen's resolution with no description, its design resolution is 96: the
  // application's Scaled switch rescales it like any other to the screen's 120.
  EXPECT_EQ(shownAt, 120);
  EXPECT_EQ(window.clientWidth, 250);
  EXPECT_EQ(window.left, 30) << "a form's own position is never rescaled";
  EXPECT_FALSE(window.visible);
}

TEST(FormOutsideAnApplication, ShowingItIsAClearError) {
  TForm form(nullptr);
  form.SetName("Lonely");
  try {
    form.Show();
    FAIL() << "a form with no back-end to show it claimed to be shown";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "cannot show Lonely: no application object runs a back-end to show it");
  }
  EXPECT_FALSE(form.Visible());
}

TEST_F(Review, AMessageStandsOverTheFormThePersonUsedAndThatFormIsActiveAgain) {
  // Button1 opens Form2; Form2's button shows a message; while it is open, Form2 is not the
  // active window; once it is answered, Form2 is, not the main form.
  session.Click("Button1");
  session.Click("Form2.Button1");
  session.Answer(DialogButton::OK);
  session.CloseMainWindow();
  TSideForm::onClick = [](TSideForm&) { ShowMessage("from Form2"); };
  EXPECT_EQ(Run([](TScriptedForm&) {
              TSideForm* side = nullptr;
              Application->CreateForm(side);
              side->Show();
            }),
            0);
  ASSERT_EQ(session.dialogs.size(), 1u);
  EXPECT_EQ(session.dialogs[0].owner, "Form2");
  // After the answer (the snapshot of the step that answered): Form2 active, Form1 not.
  const auto answered = session.snapshots.end() - 2;
  EXPECT_FALSE(answered->active) << "the main form was made active again";
  EXPECT_TRUE(session.windows["Form2"].active || !session.windows["Form2"].visible);
}

TEST_F(Review, AMessageWithTheMainFormHiddenStandsOverTheShownOne) {
  // Form2's button hides the main form and then shows a message: Form2 is what is shown.
  session.Click("Button1");
  session.Click("Form2.Button1");
  session.Answer(DialogButton::OK);
  session.CloseWindow("Form2");
  session.Call([] { Application->Terminate(); });
  TSideForm::onClick = [](TSideForm&) {
    Application->MainForm()->Hide();
    ShowMessage("over Form2");
  };
  EXPECT_EQ(Run([](TScriptedForm&) {
              TSideForm* side = nullptr;
              Application->CreateForm(side);
              side->Show();
            }),
            0);
  ASSERT_EQ(session.dialogs.size(), 1u);
  EXPECT_EQ(session.dialogs[0].owner, "Form2");
}

// A back-end whose system says no window of the program is active (another program's is):
// the message stands over the form of the control whose handler raised it.
class NoActiveWindow : public testing_support::ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;
  TForm* ActiveForm() override { return nullptr; }
};

class ReviewWithoutActiveWindow : public Review {
 protected:
  std::unique_ptr<Backend> MakeBackend() override { return std::make_unique<NoActiveWindow>(session); }
};

TEST_F(ReviewWithoutActiveWindow, AMessageStandsOverTheFormOfTheHandlersControl) {
  session.Click("Button1");
  session.Click("Form2.Button1");
  session.Answer(DialogButton::OK);
  session.CloseMainWindow();
  TSideForm::onClick = [](TSideForm&) { ShowMessage("from Form2"); };
  EXPECT_EQ(Run([](TScriptedForm&) {
              TSideForm* side = nullptr;
              Application->CreateForm(side);
              side->Show();
            }),
            0);
  ASSERT_EQ(session.dialogs.size(), 1u);
  EXPECT_EQ(session.dialogs[0].owner, "Form2");
}

// Notes, when the program is told to end, whether the core still counted a dialog open.
class WatchingTheEnd : public testing_support::ForwardingBackend {
 public:
  WatchingTheEnd(Session& session, std::vector<std::string>& seen)
      : ForwardingBackend(session), seen_(seen) {}
  void Terminate() override {
    seen_.push_back(Application->ModalDialogOpen() ? "ended with a dialog open" : "ended with none open");
    ForwardingBackend::Terminate();
  }

 private:
  std::vector<std::string>& seen_;
};

class EndOfSession : public Review {
 protected:
  std::unique_ptr<Backend> MakeBackend() override { return std::make_unique<WatchingTheEnd>(session, seen); }
  std::vector<std::string> seen;
};

TEST_F(EndOfSession, TheMessageClosesBeforeTheProgramIsEnded) {
  // The session ends while the handler waits in its message: the message returns without a
  // button, and only then is the main form closed, before the handler carries on.
  session.Click("Button1");
  session.EndSession("logout");
  EXPECT_EQ(Run([this](TScriptedForm&) {
              ShowMessage("waiting");
              seen.push_back(Application->Terminated() ? "handler after: ended" : "handler after: running");
            }),
            0);
  EXPECT_EQ(seen, (std::vector<std::string>{"ended with none open", "handler after: ended"}));
  ASSERT_EQ(session.dialogs.size(), 1u);
  EXPECT_EQ(session.dialogs[0].answer, std::nullopt);
  EXPECT_EQ(session.events.back(), "destroy Form1");
}

// A window clips its controls as GTK and Win32 clip them: one that begins at the client
// area's right or bottom edge is wholly outside it, one that ends there wholly inside, and
// a person's click lands only on what the window shows. Each row's first click moves
// Button2, 1 by 1 so that its middle is its only pixel, to the row's place; the second
// click is on Button2.
TEST_F(Review, AControlOnTheEdgeOfItsWindowIsClickedOnlyWhereTheWindowShowsIt) {
  const struct {
    const char* what;
    int left, top;               // from the left and top edges, or
    bool fromRight, fromBottom;  // back from the right and bottom ones
    bool clicked;
  } rows[] = {
      {"at the top left corner", 0, 0, false, false, true},
      {"ending at the right edge", 1, 0, true, false, true},
      {"at the right edge", 0, 0, true, false, false},
      {"ending at the bottom edge", 0, 1, false, true, true},
      {"at the bottom edge", 0, 0, false, true, false},
      {"left of the left edge", -1, 0, false, false, false},
      {"above the top edge", 0, -1, false, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    session.Click("Button1");
    session.Click("Button2");
    session.CloseMainWindow();
    int clicks = 0;
    EXPECT_EQ(Run([&](TScriptedForm& f) {
                if (++clicks > 1) return;
                const int left = row.fromRight ? f.Width() - row.left : row.left;
                const int top = row.fromBottom ? f.Height() - row.top : row.top;
                f.Button2->SetBounds(left, top, 1, 1);
              }),
              0);
    EXPECT_EQ(clicks, row.clicked ? 2 : 1);
  }
}

// A message stays until a person closes it: one the script has no answer for, none at all
// or none left once it is open, closes with its default and is marked closed by no one,
// which the sequences report as broken; it is never taken for an answer.
TEST_F(Review, AMessageTheScriptHasNoAnswerForIsClosedByNoOne) {
  const struct {
    const char* what;
    bool actInside;  // an action that answers nothing, played while the message is open
  } rows[] = {
      {"no answer in the script", false},
      {"the script runs out while it is open", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    session.Click("Button1");
    if (row.actInside) session.Act([](headless::Person&) {});
    EXPECT_EQ(Run([](TScriptedForm&) {
                ShowMessage("unanswered");
                Application->Terminate();
              }),
              0);
    ASSERT_EQ(session.dialogs.size(), 1u);
    EXPECT_TRUE(session.dialogs[0].unattended);
    EXPECT_EQ(session.dialogs[0].answer, session.dialogs[0].request.defaultButton);
  }
}

}  // namespace
