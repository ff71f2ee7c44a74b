// What program code changes after a form is shown reaches its window. The headless
// back-end keeps its own record of every window and control it made and changes it only
// when the core says what changed, as a real back-end changes its widgets: a change the
// core keeps to itself shows here as a window that stayed as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "scripted_form.h"
#include "test_support.h"
#include "toolkit/application.h"
#include "toolkit/headless.h"

using namespace toolkit;
using headless::Session;
using testing_support::Bytes;
using testing_support::TScriptedForm;

namespace {

class TSecondForm : public TForm {
 public:
  explicit TSecondForm(TComponent* owner) : TForm(owner) {}
  const TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const TClassInfo& StaticClass() {
    static const TClassInfo info = ClassBuilder<TSecondForm>("TSecondForm", TForm::StaticClass())
                                       .Creatable()
                                       .Field("Button1", &TSecondForm::Button1)
                                       .Build();
    return info;
  }
  TButton* Button1 = nullptr;
};

// Designed at 120 pixels per inch: Button1 at (110, 93) 94 x 31, Button2 below it.
std::vector<std::uint8_t> Description() {
  Bytes b;
  b.Raw("TPF0").Str("TScriptedForm").Str("Form1");
  b.I16("Width", 320).I16("Height", 240).S("Caption", "Form1").I8("DesignTimePPI", 120).U8(0);
  b.Str("TButton").Str("Button1");
  b.I8("Left", 110).I8("Top", 93).I8("Width", 94).I8("Height", 31).S("Caption", "Button1");
  b.Id("OnClick", "Button1Click").I8("TabOrder", 0).U8(0).U8(0);
  b.Str("TButton").Str("Button2");
  b.I8("Left", 110).I16("Top", 150).I8("Width", 94).I8("Height", 31).S("Caption", "Button2");
  b.I8("TabOrder", 1).U8(0).U8(0);
  b.U8(0);
  return b.data;
}

std::vector<std::uint8_t> SecondDescription() {
  Bytes b;
  b.Raw("TPF0").Str("TSecondForm").Str("Form2");
  b.I16("Width", 200).I16("Height", 100).S("Caption", "Form2").I8("DesignTimePPI", 120).U8(0);
  b.Str("TButton").Str("Button1").I8("Left", 10).I8("Top", 10).I8("Width", 80).I8("Height", 31);
  b.S("Caption", "OK").U8(0).U8(0);
  b.U8(0);
  return b.data;
}

class ChangesAfterShowing : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Classes().Find("TSecondForm") == nullptr) Classes().Register(TSecondForm::StaticClass());
    session.desktopPixelsPerInch = 144;  // 1.2 times the design resolution
    session.descriptions["TSCRIPTEDFORM"] = Description();
    session.descriptions["TSECONDFORM"] = SecondDescription();
  }

  int Run(std::function<void(TScriptedForm&)> onClick) {
    TScriptedForm::onClick = std::move(onClick);
    return RunProgram(TScriptedForm::Sequence, {{}, "/usr/bin/changing"},
                      [this] { return headless::CreateBackend(session); });
  }

  // Where the events after the first click start.
  std::vector<std::string> EventsOfTheClick() const {
    const auto click = std::find(session.events.begin(), session.events.end(), "click Button1");
    const auto end = std::find(click, session.events.end(), "close Form1");
    return {click + 1, end};
  }

  Session session;
};

TEST_F(ChangesAfterShowing, CaptionBoundsFontAndVisibilityReachTheWindowRescaled) {
  session.Click("Button1");
  session.CloseMainWindow();

  EXPECT_EQ(Run([](TScriptedForm& f) {
              f.Button1->SetCaption("&Moved");
              f.Button1->SetBounds(20, 30, 200, 50);  // in the design's pixels, as the description's
              f.Button2->SetVisible(false);
              f.Button2->SetFontHeight(-20);
              f.SetCaption("Form1 - moved");
              f.SetBounds(15, 25, 400, 300);
            }),
            0);

  EXPECT_EQ(EventsOfTheClick(), (std::vector<std::string>{"update Button1 caption", "update Button1 bounds",
                                                          "update Button2 visible", "update Button2 font",
                                                          "update Form1 caption", "update Form1 bounds"}));
  ASSERT_EQ(session.snapshots.size(), 3u);  // shown, after the click, after closing
  const headless::FormRecord& after = session.snapshots[1];
  EXPECT_EQ(after.caption, "Form1 - moved");
  // A form's place on the screen is never rescaled; its client size and its controls are.
  EXPECT_EQ((std::vector<int>{after.left, after.top, after.clientWidth, after.clientHeight}),
            (std::vector<int>{15, 25, 480, 360}));
  ASSERT_EQ(after.controls.size(), 2u);
  const headless::ControlRecord& b1 = after.controls[0];
  EXPECT_EQ(b1.text, "&Moved");
  EXPECT_EQ((std::vector<int>{b1.left, b1.top, b1.width, b1.height}), (std::vector<int>{24, 36, 240, 60}));
  const headless::ControlRecord& b2 = after.controls[1];
  EXPECT_FALSE(b2.visible);
  EXPECT_EQ(b2.fontHeight, -24);
  EXPECT_EQ(session.snapshots[0].controls[1].fontHeight, 0) << "the first showing had the desktop's font";
}

TEST_F(ChangesAfterShowing, AControlFreedWhileShownTakesItsNativeControlAndItsFieldWithIt) {
  session.Click("Button1");
  session.Click("Button1");  // the handler sees the field cleared
  session.CloseMainWindow();
  int freedSeen = 0;
  EXPECT_EQ(Run([&freedSeen](TScriptedForm& f) {
              if (f.Button2 == nullptr) {
                ++freedSeen;
                return;
              }
              delete f.Button2;
            }),
            0);
  EXPECT_EQ(freedSeen, 1) << "the form's published field still pointed at the freed button";
  EXPECT_EQ(EventsOfTheClick(), (std::vector<std::string>{"destroy Button2", "click Button1"}));
  ASSERT_EQ(session.snapshots.size(), 4u);
  EXPECT_EQ(session.snapshots[0].controls.size(), 2u);
  ASSERT_EQ(session.snapshots[1].controls.size(), 1u);
  EXPECT_EQ(session.snapshots[1].controls[0].name, "Button1");
}

TEST_F(ChangesAfterShowing, AControlAddedToAShownFormAppearsInItsTabPlace) {
  session.Click("Button1");
  session.Click("Button3");  // the new button takes clicks like the others
  session.CloseMainWindow();
  EXPECT_EQ(Run([](TScriptedForm& f) {
              auto* added = new TButton(&f);
              added->SetName("Button3");
              added->SetCaption("Added");
              added->SetBounds(10, 10, 50, 25);
              added->SetTabOrder(1);  // before Button2, which was created first with the same order
              added->SetParent(&f);
            }),
            0);
  // The click on it gives it the focus, as the core tells the window.
  EXPECT_EQ(EventsOfTheClick(), (std::vector<std::string>{"add Button3", "click Button3", "focus Button3"}));
  ASSERT_GE(session.snapshots.size(), 2u);
  std::vector<std::string> names;
  for (const auto& c : session.snapshots[1].controls) names.push_back(c.name + " " + c.text);
  EXPECT_EQ(names, (std::vector<std::string>{"Button1 Button1", "Button2 Button2", "Button3 Added"}))
      << "in tab order: ties keep the order of creation";
  EXPECT_EQ(session.snapshots[1].controls[2].width, 60);
}

TEST_F(ChangesAfterShowing, ASecondFormOpensAndHidesWhenClosedByCodeOrByThePerson) {
  session.Click("Button1");        // opens Form2
  session.CloseWindow("Form2");    // its close box: it hides
  session.Click("Button1");        // shows it again
  session.Click("Button1");        // closes it from code
  session.Click("Button1");        // shows it once more
  session.Click("Form2.Button1");  // its button takes clicks
  session.CloseMainWindow();       // and it goes with the program
  EXPECT_EQ(Run([](TScriptedForm& f) {
              if (f.Second == nullptr) {
                TSecondForm* second = nullptr;
                Application->CreateForm(second);
                f.Second = second;
                f.Second->Show();
              } else if (f.Second->Visible()) {
                f.Second->Close();
              } else {
                f.Second->Show();
              }
            }),
            0);
  EXPECT_EQ(
      session.events,
      (std::vector<std::string>{
          "show Form1",  "focus Button1", "loop start",    "click Button1", "show Form2",    "focus Button1",
          "close Form2", "hide Form2",    "click Button1", "show Form2",    "focus Button1", "click Button1",
          "hide Form2",  "click Button1", "show Form2",    "focus Button1", "click Button1", "close Form1",
          "loop end",    "destroy Form2", "destroy Form1"}));
  EXPECT_EQ(session.windows["Form2"].clientWidth, 240);
  EXPECT_EQ(session.windows["Form2"].controls.at(0).text, "OK");
}

TEST_F(ChangesAfterShowing, AFormsFontReachesTheControlsThatSetNoneOfTheirOwn) {
  session.Click("Button1");
  session.CloseMainWindow();
  EXPECT_EQ(Run([](TScriptedForm& f) {
              f.Button2->SetFontName("Courier New");
              f.SetFontHeight(-15);
            }),
            0);
  const headless::FormRecord& after = session.snapshots.at(1);
  EXPECT_EQ(after.fontHeight, -18);
  EXPECT_EQ(after.controls.at(0).fontHeight, -18);
  EXPECT_EQ(after.controls.at(0).fontName, "");
  EXPECT_EQ(after.controls.at(1).fontHeight, -18) << "a family of its own, the form's height";
  EXPECT_EQ(after.controls.at(1).fontName, "Courier New");
}

TEST(ShownFont, AControlsSettingsAreLaidOverItsFormsOneAtATime) {
  const struct {
    const char* why;
    TFont form, control;
    int shownAt;
    TFont shown;
  } rows[] = {
      {"neither sets a font: the desktop's", {}, {}, 120, {}},
      {"the form's height, the control's family", {"", -15}, {"Courier New", 0}, 144, {"Courier New", -18}},
      {"the form's family, the control's height", {"Tahoma", -15}, {"", -12}, 120, {"Tahoma", -12}},
      {"the control's own font wins", {"Tahoma", -15}, {"Courier New", -19}, 96, {"Courier New", -15}},
      {"the form's whole font", {"Tahoma", -15}, {}, 180, {"Tahoma", -22}},  // -22.5 to the even -22
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    TForm form(nullptr);
    form.SetDesignTimePPI(120);
    SeamAccess::SetPixelsPerInch(form, row.shownAt);
    form.SetFont(row.form);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetFont(row.control);
    EXPECT_EQ(button->ShownFont(), row.shown);
  }
}

}  // namespace
