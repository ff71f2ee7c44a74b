// The wrong calls a program can make through the public headers, each refused at the call
// as the reader refuses the same in a stored description, with a typed error and nothing
// changed; and the resolution a form is shown at, which follows its switches and its
// design resolution, before showing and after.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// A second form class, and one that a program declared without making it creatable.
class TWrongSideForm : public TForm {
 public:
  explicit TWrongSideForm(TComponent* owner) : TForm(owner) {}
  const TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const TClassInfo& StaticClass() {
    static const TClassInfo info =
        ClassBuilder<TWrongSideForm>("TWrongSideForm", TForm::StaticClass()).Creatable().Build();
    return info;
  }
};

class TWrongAbstractForm : public TForm {
 public:
  explicit TWrongAbstractForm(TComponent* owner) : TForm(owner) {}
  const TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const TClassInfo& StaticClass() {
    static const TClassInfo info =
        ClassBuilder<TWrongAbstractForm>("TWrongAbstractForm", TForm::StaticClass()).Build();
    return info;
  }
};

std::vector<std::uint8_t> WrongSideDescription() {
  Bytes b;
  b.Raw("TPF0").Str("TWrongSideForm").Str("Form2");
  b.I16("Width", 200).I16("Height", 100).I8("DesignTimePPI", 120).U8(0).U8(0);
  return b.data;
}

// What a wrong call may not change: the values the core holds and the window shows.
struct HeldValues {
  TBounds form, button;
  TFont formFont, buttonFont;
  int tabOrder, designTimePPI, pixelsPerInch;
  std::size_t events;

  bool operator==(const HeldValues& o) const {
    return form == o.form && button == o.button && formFont == o.formFont && buttonFont == o.buttonFont &&
           tabOrder == o.tabOrder && designTimePPI == o.designTimePPI && pixelsPerInch == o.pixelsPerInch &&
           events == o.events;
  }
};

class WrongCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Classes().Find("TWrongSideForm") == nullptr) Classes().Register(TWrongSideForm::StaticClass());
    session = Session();
    session.desktopPixelsPerInch = 120;
    session.descriptions["TSCRIPTEDFORM"] = TScriptedForm::ThreeButtons();
    session.descriptions["TWRONGSIDEFORM"] = WrongSideDescription();
  }
  void TearDown() override { TScriptedForm::onClick = nullptr; }

  int Run(std::function<void(TScriptedForm&)> onClick, void (*sequence)() = TScriptedForm::Sequence) {
    TScriptedForm::onClick = std::move(onClick);
    return RunProgram(sequence, {{}, "/usr/bin/wrong"}, [this] { return headless::CreateBackend(session); });
  }

  HeldValues Held(const TScriptedForm& f) const {
    return {f.Bounds(),        f.Button1->Bounds(),   f.Font(),
            f.Button1->Font(), f.Button1->TabOrder(), f.DesignTimePPI(),
            f.PixelsPerInch(), session.events.size()};
  }

  Session session;
};

TEST_F(WrongCalls, AValueTheReaderRefusesIsRefusedFromCodeWithNothingChanged) {
  const struct {
    const char* why;
    void (*call)(TScriptedForm&);
    const char* error;
  } rows[] = {
      {"a design resolution of 0", [](TScriptedForm& f) { f.SetDesignTimePPI(0); },
       "cannot set DesignTimePPI of Form1 to 0: outside 24..2400"},
      {"a design resolution above the range", [](TScriptedForm& f) { f.SetDesignTimePPI(2401); },
       "cannot set DesignTimePPI of Form1 to 2401: outside 24..2400"},
      {"a width below 0", [](TScriptedForm& f) { f.Button1->SetWidth(-1); },
       "cannot set Width of Button1 to -1: outside 0..32767"},
      {"a form's height below 0", [](TScriptedForm& f) { f.SetHeight(-5); },
       "cannot set Height of Form1 to -5: outside 0..32767"},
      {"a width past the range, with the rest in it",
       [](TScriptedForm& f) { f.Button1->SetBounds(1, 2, 32768, 4); },
       "cannot set Width of Button1 to 32768: outside 0..32767"},
      {"a left past the range", [](TScriptedForm& f) { f.Button1->SetLeft(40000); },
       "cannot set Left of Button1 to 40000: outside -32768..32767"},
      {"a top below the range", [](TScriptedForm& f) { f.SetTop(-32769); },
       "cannot set Top of Form1 to -32769: outside -32768..32767"},
      {"a font height past the range", [](TScriptedForm& f) { f.Button1->SetFontHeight(-40000); },
       "cannot set Font.Height of Button1 to -40000: outside -32768..32767"},
      {"a whole font with a height past the range",
       [](TScriptedForm& f) {
         f.SetFont({"Tahoma", 40000});
       },
       "cannot set Font.Height of Form1 to 40000: outside -32768..32767"},
      {"a tab order below -1", [](TScriptedForm& f) { f.Button1->SetTabOrder(-2); },
       "cannot set TabOrder of Button1 to -2: outside -1..32767"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    SetUp();
    session.desktopPixelsPerInch = 144;  // shown rescaled, so that any change would show
    session.Click("Button1");
    session.CloseMainWindow();
    std::string error;
    bool unchanged = false;
    EXPECT_EQ(Run([&](TScriptedForm& f) {
                const HeldValues before = Held(f);
                try {
                  row.call(f);
                } catch (const ERangeError& e) {
                  error = e.what();
                }
                unchanged = Held(f) == before;
              }),
              0);
    EXPECT_EQ(error, row.error);
    EXPECT_TRUE(unchanged) << "the refused call changed the form, the button or the window";
    EXPECT_TRUE(session.dialogs.empty())
        << "the call failed otherwise: " << session.dialogs.at(0).request.text;
  }
}

TEST_F(WrongCalls, AFormIsNeverAChildControl) {
  const struct {
    const char* why;
    void (*place)(TScriptedForm& main, TForm& other);
    const char* error;
  } rows[] = {
      {"a second form put in the main form",
       [](TScriptedForm& main, TForm& other) { other.SetParent(&main); },
       "cannot place Form2: a TWrongSideForm is a form, which cannot be a child control of Form1"},
      {"the main form put in a second form",
       [](TScriptedForm& main, TForm& other) { main.SetParent(&other); },
       "cannot place Form1: a TScriptedForm is a form, which cannot be a child control of Form2"},
      {"a form put in itself", [](TScriptedForm& main, TForm&) { main.SetParent(&main); },
       "cannot place Form1: a TScriptedForm is a form, which cannot be a child control of Form1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    SetUp();
    session.CloseMainWindow();
    static void (*place)(TScriptedForm&, TForm&);
    static std::string error;
    static bool unchanged;
    place = row.place;
    error.clear();
    unchanged = false;
    // As a program's main sequence would: the forms made, the wrong call, then Run.
    EXPECT_EQ(Run(nullptr,
                  [] {
                    Application->Scaled = true;
                    TScriptedForm* main = nullptr;
                    Application->CreateForm(main);
                    TWrongSideForm* other = nullptr;
                    Application->CreateForm(other);
                    try {
                      place(*main, *other);
                    } catch (const EInvalidOperation& e) {
                      error = e.what();
                    }
                    unchanged = main->Parent() == nullptr && other->Parent() == nullptr &&
                                main->Controls().size() == 3 && other->Controls().empty();
                    Application->Run();
                  }),
              0);
    EXPECT_EQ(error, row.error);
    EXPECT_TRUE(unchanged);
    ASSERT_FALSE(session.snapshots.empty()) << "the main form was never shown";
    EXPECT_EQ(session.snapshots[0].name, "Form1");
  }
}

TEST_F(WrongCalls, CreatingAFormOfAClassThatMakesNoFormIsRefusedWithNothingMade) {
  const struct {
    const char* why;
    const TClassInfo& (*formClass)();
    const char* error;
  } rows[] = {
      {"a control class", &TButton::StaticClass,
       "cannot create a form of class TButton: it is no form class"},
      {"a form class that cannot be created", &TWrongAbstractForm::StaticClass,
       "cannot create a form of class TWrongAbstractForm: the class cannot be created"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    SetUp();
    static const TClassInfo& (*formClass)();
    static std::string error;
    static bool nothingMade;
    formClass = row.formClass;
    error.clear();
    nothingMade = false;
    EXPECT_EQ(Run(nullptr,
                  [] {
                    try {
                      Application->CreateFormOfClass(formClass());
                    } catch (const EInvalidOperation& e) {
                      error = e.what();
                    }
                    nothingMade = Application->ComponentCount() == 0 && Application->MainForm() == nullptr;
                  }),
              0);
    EXPECT_EQ(error, row.error);
    EXPECT_TRUE(nothingMade);
  }
}

TEST_F(WrongCalls, AShownFormFollowsAChangeOfItsDesignResolutionOrScaledSwitch) {
  // Form1 is 320 by 240 at 120 pixels per inch, Button1 at (10, 40), 90 by 30.
  const struct {
    const char* why;
    int screen;
    void (*act)(TScriptedForm&);
    int pixelsPerInch, width, height;
    TBounds button;
  } rows[] = {
      {"designed at 96 after all, on a screen of 120",
       120,
       [](TScriptedForm& f) { f.SetDesignTimePPI(96); },
       120,
       400,
       300,
       {12, 50, 112, 38}},  // 12.5 and 112.5 to the even neighbour
      {"designed at the screen's 144",
       144,
       [](TScriptedForm& f) { f.SetDesignTimePPI(144); },
       144,
       320,
       240,
       {10, 40, 90, 30}},
      {"Scaled turned off on a screen of 144",
       144,
       [](TScriptedForm& f) { f.SetScaled(false); },
       120,
       320,
       240,
       {10, 40, 90, 30}},
      {"Scaled turned off and on again",
       144,
       [](TScriptedForm& f) {
         f.SetScaled(false);
         f.SetScaled(true);
       },
       144,
       384,
       288,
       {12, 48, 108, 36}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    SetUp();
    session.desktopPixelsPerInch = row.screen;
    session.Click("Button1");
    session.CloseMainWindow();
    int pixelsPerInch = 0;
    EXPECT_EQ(Run([&](TScriptedForm& f) {
                row.act(f);
                pixelsPerInch = f.PixelsPerInch();
              }),
              0);
    EXPECT_EQ(pixelsPerInch, row.pixelsPerInch);
    ASSERT_GE(session.snapshots.size(), 2u);
    const headless::FormRecord& window = session.snapshots[1];
    EXPECT_EQ(window.clientWidth, row.width);
    EXPECT_EQ(window.clientHeight, row.height);
    const headless::ControlRecord& button = window.controls.at(0);
    EXPECT_EQ((TBounds{button.left, button.top, button.width, button.height}), row.button);
  }
}

TEST_F(WrongCalls, AFormNotRescaledKeepsItsDesignResolutionOnAScreenOf144) {
  const struct {
    const char* why;
    bool storedScaled;
    void (*sequence)();
  } rows[] = {
      {"stored with Scaled false", false,
       [] {
         Application->Scaled = true;
         TScriptedForm* form = nullptr;
         Application->CreateForm(form);
         form->Show();
       }},
      {"made while the application's Scaled is off", true,
       [] {
         Application->Scaled = false;
         TScriptedForm* form = nullptr;
         Application->CreateForm(form);
         form->Show();
       }},
      {"made by its constructor, then its Scaled turned off", true,
       [] {
         Application->Scaled = true;
         auto* form = new TForm(Application);
         form->SetName("Form1");
         form->SetDesignTimePPI(120);
         form->SetScaled(false);
         form->SetBounds(0, 0, 320, 240);
         form->Show();
       }},
      {"made by its constructor while the application's Scaled is off", true,
       [] {
         Application->Scaled = false;
         auto* form = new TForm(Application);
         form->SetName("Form1");
         form->SetDesignTimePPI(120);
         form->SetBounds(0, 0, 320, 240);
         form->Show();
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    SetUp();
    session.desktopPixelsPerInch = 144;
    session.descriptions["TSCRIPTEDFORM"] = TScriptedForm::ThreeButtons(320, 240, row.storedScaled);
    EXPECT_EQ(Run(nullptr, row.sequence), 0);
    ASSERT_EQ(session.windows.count("Form1"), 1u) << "the form was never shown";
    EXPECT_EQ(session.windows["Form1"].clientWidth, 320);
    EXPECT_EQ(session.windows["Form1"].clientHeight, 240);
  }
}

TEST_F(WrongCalls, AFormsClientAreaIsShownAtLeastOnePixelWideAndHigh) {
  const struct {
    const char* why;
    int storedWidth, storedHeight;
    void (*act)(TScriptedForm&);
    int width, height;
  } rows[] = {
      {"stored 0 by 0", 0, 0, [](TScriptedForm&) {}, 1, 1},
      {"made 0 wide by code after showing", 320, 240, [](TScriptedForm& f) { f.SetWidth(0); }, 1, 240},
      {"made 0 high by code after showing", 320, 240, [](TScriptedForm& f) { f.SetHeight(0); }, 320, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    SetUp();
    session.descriptions["TSCRIPTEDFORM"] = TScriptedForm::ThreeButtons(row.storedWidth, row.storedHeight);
    session.Call([&row] { row.act(static_cast<TScriptedForm&>(*Application->MainForm())); });
    session.CloseMainWindow();
    EXPECT_EQ(Run(nullptr), 0);
    ASSERT_GE(session.snapshots.size(), 2u);
    EXPECT_EQ(session.snapshots[1].clientWidth, row.width);
    EXPECT_EQ(session.snapshots[1].clientHeight, row.height);
  }
}

TEST(LeastShownForm, AFormsShownBoundsAreNeverBelowOnePixelAControlsAre) {
  const struct {
    const char* why;
    int width, height, shownAt;
    TBounds form, control;
  } rows[] = {
      {"0 by 0 at the design resolution", 0, 0, 120, {5, 6, 1, 1}, {5, 6, 0, 0}},
      {"1 by 1 rescaled to a third", 1, 1, 40, {5, 6, 1, 1}, {2, 2, 0, 0}},
      {"a size the rescaling keeps", 10, 20, 240, {5, 6, 20, 40}, {10, 12, 20, 40}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    TForm form(nullptr);
    form.SetDesignTimePPI(120);
    SeamAccess::SetPixelsPerInch(form, row.shownAt);
    form.SetBounds(5, 6, row.width, row.height);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetBounds(5, 6, row.width, row.height);
    EXPECT_EQ(form.ShownBounds(), row.form);
    EXPECT_EQ(button->ShownBounds(), row.control);
  }
}

}  // namespace
