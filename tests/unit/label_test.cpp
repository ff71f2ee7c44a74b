// The label: static text that takes no input, on the headless back-end. Read from a stored
// description with every property it publishes, rescaled as a button is, passed by the
// focus (Tab, the focus passing on, SetFocus), deaf to clicks, its access key moving the
// focus to the next control of the tab sequence that can take it, and every change after
// showing reaching its record.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "description_text.h"
#include "toolkit/application.h"
#include "toolkit/backend.h"
#include "toolkit/description_writer.h"
#include "toolkit/headless.h"

using namespace toolkit;
using headless::ControlRecord;
using headless::FormRecord;
using headless::Session;

namespace {

class TLabelForm : public TForm {
 public:
  explicit TLabelForm(TComponent* owner) : TForm(owner) {}
  const TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const TClassInfo& StaticClass() {
    static const TClassInfo info = ClassBuilder<TLabelForm>("TLabelForm", TForm::StaticClass())
                                       .Creatable()
                                       .Field("Label1", &TLabelForm::Label1)
                                       .Field("Button1", &TLabelForm::Button1)
                                       .Field("Button2", &TLabelForm::Button2)
                                       .Field("Label2", &TLabelForm::Label2)
                                       .Field("Label3", &TLabelForm::Label3)
                                       .Field("Label4", &TLabelForm::Label4)
                                       .Method("ButtonClick", &TLabelForm::ButtonClick)
                                       .Build();
    return info;
  }
  TLabel* Label1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;

  // What a click on either button does, with the button clicked: set by the test.
  static inline std::function<void(TLabelForm&, TControl&)> onClick;
  void ButtonClick(TObject* sender) {
    if (onClick) onClick(*this, *static_cast<TControl*>(sender));
  }
  // Set from code on a label, which publishes no OnClick: it must never run.
  static inline int labelClicks = 0;
  void LabelClick(TObject*) { ++labelClicks; }

  static void Sequence() {
    RequireDerivedFormResource = true;
    Application->Scaled = true;
    Application->Initialize();
    TLabelForm* form = nullptr;
    Application->CreateForm(form);
    form->Label2->OnClick = TNotifyEvent(form, static_cast<TMethodCode>(&TLabelForm::LabelClick));
    Application->Run();
  }
};

// A label before two buttons, then labels after them; designed at 120 pixels per inch.
const char kForm[] = R"(object Form1: TLabelForm
  Width = 320
  Height = 240
  Caption = 'Labels'
  DesignTimePPI = 120
  object Label1: TLabel
    Left = 10
    Top = 15
    Width = 90
    Height = 21
    Caption = '&Name:'
    Font.Height = -15
    Font.Name = 'DejaVu Sans'
    TabOrder = 0
  end
  object Button1: TButton
    Left = 110
    Top = 10
    Width = 94
    Height = 31
    Caption = 'Button1'
    OnClick = ButtonClick
    TabOrder = 1
  end
  object Button2: TButton
    Left = 110
    Top = 55
    Width = 94
    Height = 31
    Caption = 'Button2'
    OnClick = ButtonClick
    TabOrder = 2
  end
  object Label2: TLabel
    Left = 10
    Top = 100
    Width = 300
    Height = 21
    Caption = '&Last of all && more'
    TabOrder = 3
  end
  object Label3: TLabel
    Left = 10
    Top = 130
    Width = 300
    Height = 21
    Caption = '&Hidden'
    Visible = False
    TabOrder = 4
  end
  object Label4: TLabel
    Left = 10
    Top = 160
    Width = 300
    Height = 21
    Caption = '&Off'
    Enabled = False
    TabOrder = 5
  end
end
)";

class Labels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Classes().Find("TLabelForm") == nullptr) Classes().Register(TLabelForm::StaticClass());
    session.desktopPixelsPerInch = 120;
    session.descriptions["TLABELFORM"] = WriteDescription(tools::ParseDescriptionText(kForm, "labels"));
    TLabelForm::onClick = nullptr;
    TLabelForm::labelClicks = 0;
    clicks.clear();
  }

  // Runs the program; a click on a button runs `onClick` after noting the button.
  int Run(std::function<void(TLabelForm&, TControl&)> onClick = nullptr) {
    TLabelForm::onClick = [this, onClick](TLabelForm& f, TControl& sender) {
      clicks.push_back(sender.Name());
      if (onClick) onClick(f, sender);
    };
    return RunProgram(TLabelForm::Sequence, {{}, "/usr/bin/labels"},
                      [this] { return headless::CreateBackend(session); });
  }

  // The focus of the window after each step of the script, starting as shown.
  std::vector<std::string> FocusAfterEachStep() const {
    std::vector<std::string> focus;
    for (const FormRecord& s : session.snapshots) focus.push_back(s.focused);
    return focus;
  }

  static const ControlRecord& Control(const FormRecord& form, const std::string& name) {
    for (const ControlRecord& c : form.controls) {
      if (c.name == name) return c;
    }
    throw std::logic_error("no control " + name + " in the record of " + form.name);
  }

  static std::vector<int> Rect(const ControlRecord& c) { return {c.left, c.top, c.width, c.height}; }

  Session session;
  std::vector<std::string> clicks;  // the buttons whose handler ran, in order
};

TEST_F(Labels, EveryPublishedPropertyIsReadFromTheStoredDescription) {
  session.CloseMainWindow();
  ASSERT_EQ(Run(), 0);
  ASSERT_FALSE(session.snapshots.empty());
  const FormRecord& shown = session.snapshots[0];
  // In tab order, labels among the buttons.
  std::vector<std::string> names;
  for (const ControlRecord& c : shown.controls) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Label1", "Button1", "Button2", "Label2", "Label3", "Label4"}));

  const ControlRecord& label1 = Control(shown, "Label1");
  EXPECT_EQ(label1.kind, "label");
  EXPECT_EQ(label1.className, "TLabel");
  EXPECT_EQ(label1.text, "&Name:");
  EXPECT_EQ(Rect(label1), (std::vector<int>{10, 15, 90, 21}));
  EXPECT_EQ(label1.fontHeight, -15);
  EXPECT_EQ(label1.fontName, "DejaVu Sans");
  EXPECT_EQ(label1.tabOrder, 0);
  EXPECT_TRUE(label1.visible);
  EXPECT_TRUE(label1.enabled);
  EXPECT_FALSE(label1.hasClickHandler);
  EXPECT_EQ(Control(shown, "Label2").text, "&Last of all && more");
  EXPECT_FALSE(Control(shown, "Label3").visible);
  EXPECT_TRUE(Control(shown, "Label3").enabled);
  EXPECT_TRUE(Control(shown, "Label4").visible);
  EXPECT_FALSE(Control(shown, "Label4").enabled);
  EXPECT_EQ(Control(shown, "Button1").kind, "push button");
}

TEST_F(Labels, ALabelPublishesNoClickAndADescriptionThatGivesItOneIsRefused) {
  // Read as a label's own, an OnClick would make a click on it look answered.
  std::string text = kForm;
  text.replace(text.find("    TabOrder = 3\n"), 0, "    OnClick = ButtonClick\n");
  session.descriptions["TLABELFORM"] = WriteDescription(tools::ParseDescriptionText(text, "labels"));
  session.Answer(DialogButton::OK);
  EXPECT_EQ(Run(), kUnhandledErrorExitCode);
  ASSERT_EQ(session.dialogs.size(), 1u);
  EXPECT_NE(session.dialogs[0].request.text.find("OnClick"), std::string::npos)
      << session.dialogs[0].request.text;
  EXPECT_NE(session.dialogs[0].request.text.find("Label2"), std::string::npos)
      << session.dialogs[0].request.text;
}

TEST_F(Labels, RescaledAsAButtonIs) {
  const struct {
    int ppi;
    std::vector<int> label1, button1;
    int fontHeight;
  } rows[] = {
      {96, {8, 12, 72, 17}, {88, 8, 75, 25}, -12},
      {120, {10, 15, 90, 21}, {110, 10, 94, 31}, -15},
      {144, {12, 18, 108, 25}, {132, 12, 113, 37}, -18},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.ppi);
    session = Session();
    SetUp();
    session.desktopPixelsPerInch = row.ppi;
    session.CloseMainWindow();
    ASSERT_EQ(Run(), 0);
    ASSERT_FALSE(session.snapshots.empty());
    const FormRecord& shown = session.snapshots[0];
    EXPECT_EQ(Rect(Control(shown, "Label1")), row.label1);
    EXPECT_EQ(Rect(Control(shown, "Button1")), row.button1);
    EXPECT_EQ(Control(shown, "Label1").fontHeight, row.fontHeight);
  }
}

TEST_F(Labels, SetFocusRefusesALabelWithAClearErrorAndTheFocusStays) {
  session.Click("Button2");
  session.CloseMainWindow();
  std::string refused;
  bool canFocus = true;
  bool stayed = false;
  ASSERT_EQ(Run([&](TLabelForm& f, TControl&) {
              canFocus = f.Label1->CanFocus();
              try {
                f.Label1->SetFocus();
              } catch (const EInvalidOperation& e) {
                refused = e.what();
              }
              stayed = f.Button2->Focused() && !f.Label1->Focused();
            }),
            0);
  EXPECT_FALSE(canFocus) << "a visible, enabled label said it can take the focus";
  EXPECT_EQ(refused, "cannot focus Label1: a TLabel takes no input");
  EXPECT_TRUE(stayed) << "a refused SetFocus moved the focus";
}

TEST_F(Labels, TabAndTheFocusPassingOnSkipLabels) {
  // Tab from the last button goes round past the labels to the first button; the focus
  // a hidden button passes on skips the labels after it in the tab sequence alike.
  session.PressTab();
  session.PressTab();
  session.PressTab();
  session.Click("Button2");  // hides itself
  session.CloseMainWindow();
  ASSERT_EQ(Run([](TLabelForm& f, TControl& sender) {
              if (&sender == f.Button2) f.Button2->SetVisible(false);
            }),
            0);
  EXPECT_EQ(FocusAfterEachStep(),
            (std::vector<std::string>{"Button1", "Button2", "Button1", "Button2", "Button1", "Button1"}));
}

TEST_F(Labels, WithOnlyLabelsLeftTheFormKeepsTheFocus) {
  // Button1 hides both buttons: the focus passes over every label to the window itself,
  // and neither Tab nor a label's access key finds anything to give it to.
  session.Click("Button1");
  session.PressTab();
  session.PressAccessKey('n');
  session.CloseMainWindow();
  ASSERT_EQ(Run([](TLabelForm& f, TControl&) {
              f.Button2->SetVisible(false);
              f.Button1->SetVisible(false);
            }),
            0);
  EXPECT_EQ(FocusAfterEachStep(), (std::vector<std::string>{"Button1", "", "", "", ""}));
}

// The events from the first one that starts with `first` up to the window's close.
std::vector<std::string> EventsFrom(const std::vector<std::string>& events, const std::string& first) {
  auto from = events.begin();
  while (from != events.end() && from->rfind(first, 0) != 0) ++from;
  const auto to = std::find(from, events.end(), "close Form1");
  return {from, to};
}

TEST_F(Labels, ItsAccessKeyMovesTheFocusToTheNextControlThatCanTakeIt) {
  // Each row clicks Button2 (which runs `before`), then presses the key.
  const struct {
    const char* why;
    char key;
    void (*before)(TLabelForm&);
    std::vector<std::string> events;  // from the key on
    std::string focused;              // after the key
  } rows[] = {
      {"the next in tab order", 'n', nullptr, {"key n Button2", "focus Button1"}, "Button1"},
      {"the upper-case key alike", 'N', nullptr, {"key N Button2", "focus Button1"}, "Button1"},
      {"after the last, the first again", 'l', nullptr, {"key l Button2", "focus Button1"}, "Button1"},
      {"skipping a hidden button",
       'n',
       [](TLabelForm& f) { f.Button1->SetVisible(false); },
       {"key n Button2"},  // the focus is on it already
       "Button2"},
      {"skipping a disabled button",
       'n',
       [](TLabelForm& f) { f.Button1->SetEnabled(false); },
       {"key n Button2"},
       "Button2"},
      {"in a tab order changed after showing",
       'n',
       [](TLabelForm& f) {
         f.Button2->SetTabOrder(0);  // after Label1, which joined the form first
         f.Button1->SetFocus();
       },
       {"key n Button1", "focus Button2"},
       "Button2"},
      {"a hidden label's key does nothing", 'h', nullptr, {"key h Button2"}, "Button2"},
      {"a disabled label's key does nothing", 'o', nullptr, {"key o Button2"}, "Button2"},
      {"a doubled && marks no key", 'm', nullptr, {"key m Button2"}, "Button2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    session = Session();
    SetUp();
    session.Click("Button2");
    session.PressAccessKey(row.key);
    session.CloseMainWindow();
    ASSERT_EQ(Run([&row](TLabelForm& f, TControl&) {
                if (row.before != nullptr) row.before(f);
              }),
              0);
    EXPECT_EQ(EventsFrom(session.events, "key "), row.events);
    ASSERT_EQ(session.snapshots.size(), 4u);
    EXPECT_EQ(session.snapshots[2].focused, row.focused);
    // The key moves the focus and presses nothing.
    EXPECT_EQ(clicks, std::vector<std::string>{"Button2"});
  }
}

TEST_F(Labels, TheCoreTakesNoAccessKeyOfALabelThatCannotBeUsed) {
  // What a back-end lets through, the core still checks: the key of a hidden or a disabled
  // label, or of any label while a message is open, moves nothing.
  const struct {
    const char* why;
    char32_t key;
    bool underMessage;
  } rows[] = {
      {"hidden", U'h', false},
      {"disabled", U'o', false},
      {"under a message", U'n', true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    session = Session();
    SetUp();
    TLabelForm* form = nullptr;
    session.Click("Button2");
    session.Call([&form, &row] { DeliverKey(*form, {Key::Character, row.key, true}); });
    if (row.underMessage) session.Answer(DialogButton::OK);
    session.CloseMainWindow();
    ASSERT_EQ(Run([&form, &row](TLabelForm& f, TControl&) {
                form = &f;
                if (row.underMessage) ShowMessage("open");
              }),
              0);
    // The click gives Button2 the focus; from there on nothing moves it.
    const std::vector<std::string> events = EventsFrom(session.events, "click Button2");
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[1], "focus Button2");
    for (auto e = events.begin() + 2; e != events.end(); ++e)
      EXPECT_NE(e->rfind("focus ", 0), 0u) << "the focus moved: " << *e;
    EXPECT_EQ(FocusAfterEachStep().back(), "Button2");
  }
}

TEST_F(Labels, AClickOnALabelRunsNothingAndMovesNoFocus) {
  TLabelForm* form = nullptr;
  session.Click("Button2");
  session.Click("Label2");
  session.Click("Label1");
  // The core's own check, whatever a back-end lets through.
  session.Call([&form] {
    DeliverClick(*form->Label2);
    DeliverClick(*form->Label1);
  });
  session.CloseMainWindow();
  ASSERT_EQ(Run([&form](TLabelForm& f, TControl&) { form = &f; }), 0);
  EXPECT_EQ(TLabelForm::labelClicks, 0) << "the OnClick set on a label ran";
  EXPECT_EQ(clicks, std::vector<std::string>{"Button2"});
  EXPECT_EQ(FocusAfterEachStep(),
            (std::vector<std::string>{"Button1", "Button2", "Button2", "Button2", "Button2", "Button2"}));
  EXPECT_EQ(Control(session.snapshots.back(), "Label2").text, "&Last of all && more");
}

TEST_F(Labels, ChangesAfterShowingReachItsRecordRescaled) {
  session.desktopPixelsPerInch = 144;
  session.Click("Button1");
  session.Click("Button2");
  session.CloseMainWindow();
  TLabel* added = nullptr;
  ASSERT_EQ(Run([&added](TLabelForm& f, TControl& sender) {
              if (&sender == f.Button1) {
                f.Label1->SetCaption("Your &name:");
                f.Label1->SetBounds(10, 190, 200, 31);
                f.Label1->SetFontHeight(-20);
                f.Label2->SetEnabled(false);
                f.Label3->SetVisible(true);
                f.Label4->SetVisible(false);
                f.SetFont({"DejaVu Serif", -10});  // Label2 sets no font of its own
                added = new TLabel(&f);
                added->SetName("Added");
                added->SetCaption("&Added");
                added->SetBounds(10, 210, 100, 21);
                added->SetTabOrder(1);
                added->SetParent(&f);
              } else {
                delete f.Label3;
                added->SetTabOrder(0);
              }
            }),
            0);
  ASSERT_EQ(session.snapshots.size(), 4u);
  const FormRecord& changed = session.snapshots[1];
  const ControlRecord& label1 = Control(changed, "Label1");
  EXPECT_EQ(label1.text, "Your &name:");
  EXPECT_EQ(Rect(label1), (std::vector<int>{12, 228, 240, 37}));
  EXPECT_EQ(label1.fontHeight, -24);
  EXPECT_EQ(label1.fontName, "DejaVu Sans");
  EXPECT_FALSE(Control(changed, "Label2").enabled);
  EXPECT_EQ(Control(changed, "Label2").fontName, "DejaVu Serif");
  EXPECT_EQ(Control(changed, "Label2").fontHeight, -12);
  EXPECT_TRUE(Control(changed, "Label3").visible);
  EXPECT_FALSE(Control(changed, "Label4").visible);
  const ControlRecord& shownAdded = Control(changed, "Added");
  EXPECT_EQ(shownAdded.kind, "label");
  EXPECT_EQ(Rect(shownAdded), (std::vector<int>{12, 252, 120, 25}));
  std::vector<std::string> order;
  for (const ControlRecord& c : changed.controls) order.push_back(c.name);
  EXPECT_EQ(order, (std::vector<std::string>{"Label1", "Button1", "Added", "Button2", "Label2", "Label3",
                                             "Label4"}));

  // Freed while shown, a label's record goes; a tab order changed after showing reorders.
  order.clear();
  for (const ControlRecord& c : session.snapshots[2].controls) order.push_back(c.name);
  EXPECT_EQ(order, (std::vector<std::string>{"Label1", "Added", "Button1", "Button2", "Label2", "Label4"}));
  EXPECT_NE(std::find(session.events.begin(), session.events.end(), "destroy Label3"), session.events.end());
  // The focus stayed where the clicks put it all along.
  EXPECT_EQ(FocusAfterEachStep(), (std::vector<std::string>{"Button1", "Button1", "Button2", "Button2"}));
}

// Which control a key or a click reaches is the core's alone: the headless back-end hands
// every click and key to it as it comes, and the seam's Deliver functions are called
// directly too, as a back-end that let through what its system holds back would.

// The shown form, for program code run from the script as a timer's would be.
TLabelForm& ShownLabelForm() { return static_cast<TLabelForm&>(*Application->MainForm()); }

TEST_F(Labels, AccessKeysPressAButtonMoveALabelsFocusOnAndCycleWhereShared) {
  // Each row sets captions, gives Button2 the focus, then presses its keys, each Alt with a
  // character; the focus after each key, and the buttons pressed. Button1 is "&OK" in
  // every row; Label1 is "&Name:", Label4 the disabled "&Off".
  const struct {
    const char* why;
    void (*captions)(TLabelForm&);
    std::string keys;
    std::vector<std::string> focus;
    std::vector<std::string> pressed;
  } rows[] = {
      {"a button's own key focuses and presses it, a disabled label's the same key not",
       nullptr,
       "o",
       {"Button1"},
       {"Button1"}},
      {"without regard to case", nullptr, "O", {"Button1"}, {"Button1"}},
      {"a label's key moves the focus on and presses nothing", nullptr, "n", {"Button1"}, {}},
      {"a key no caption marks does nothing", nullptr, "zq", {"Button2", "Button2"}, {}},
      {"a key a label and a button share moves the focus and presses nothing",
       [](TLabelForm& f) { f.Button1->SetCaption("&Name:"); },
       "nn",
       {"Button1", "Button1"},
       {}},
      {"three controls sharing a key: each press moves on to the next of them, wrapping",
       [](TLabelForm& f) {
         f.Button1->SetCaption("&Name:");
         f.Button2->SetCaption("&Name:");
       },
       "nnnn",
       {"Button1", "Button2", "Button1", "Button2"},
       {}},
      {"a key shared with a hidden control is the shown one's alone",
       [](TLabelForm& f) {
         f.Button2->SetCaption("&Name:");
         f.Label1->SetVisible(false);
       },
       "n",
       {"Button2"},
       {"Button2"}},
      {"a key shared with a disabled control is the enabled one's alone",
       [](TLabelForm& f) {
         f.Button1->SetCaption("&Name:");
         f.Button1->SetEnabled(false);
       },
       "n",
       {"Button2"},
       {}},
      {"'&_x' has the key '_', not x",
       [](TLabelForm& f) { f.Button1->SetCaption("&_x"); },
       "x_",
       {"Button2", "Button1"},
       {"Button1"}},
      {"'&&' marks no key: 'Save && &Quit' has Q",
       [](TLabelForm& f) { f.Button1->SetCaption("Save && &Quit"); },
       "sq",
       {"Button2", "Button1"},
       {"Button1"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    session = Session();
    SetUp();
    session.Call([&row] {
      TLabelForm& f = ShownLabelForm();
      f.Button1->SetCaption("&OK");
      if (row.captions != nullptr) row.captions(f);
      f.Button2->SetFocus();
    });
    for (const char key : row.keys) session.PressAccessKey(key);
    session.CloseMainWindow();
    ASSERT_EQ(Run(), 0);
    const std::vector<std::string> focus = FocusAfterEachStep();
    ASSERT_EQ(focus.size(), row.keys.size() + 3) << "shown, set up, each key, closed";
    EXPECT_EQ(std::vector<std::string>(focus.begin() + 2, focus.end() - 1), row.focus);
    EXPECT_EQ(clicks, row.pressed);
  }
}

TEST_F(Labels, ReturnAndSpacePressTheFocusedButtonAndNothingWhenTheFormHasTheFocus) {
  // Both buttons hidden, one shown again: the focus stays on the window itself, where
  // Return and Space press nothing; Tab gives it to the button, which they then press.
  session.Call([] {
    TLabelForm& f = ShownLabelForm();
    f.Button1->SetVisible(false);
    f.Button2->SetVisible(false);
    f.Button1->SetVisible(true);
  });
  session.PressReturn();
  session.PressSpace();
  session.PressTab();
  session.PressReturn();
  session.PressSpace();
  session.CloseMainWindow();
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(FocusAfterEachStep(),
            (std::vector<std::string>{"Button1", "", "", "", "Button1", "Button1", "Button1", "Button1"}));
  EXPECT_EQ(clicks, (std::vector<std::string>{"Button1", "Button1"}));
}

TEST_F(Labels, AClickUnderAMessageOrOnADisabledFormMovesNoFocusAndPressesNothing) {
  // Button1's click opens a message; a click on Button2 while it is open, by the person at
  // the window and through the core's own door, moves no focus and presses nothing; nor
  // does a click the core is handed on a disabled form. Once the message is answered, a
  // click on Button2 focuses and presses it.
  session.Click("Button1");
  session.Click("Button2");
  session.Call([] { DeliverClick(*ShownLabelForm().Button2); });
  session.Answer(DialogButton::OK);
  session.Call([] {
    TLabelForm& f = ShownLabelForm();
    f.SetEnabled(false);
    DeliverClick(*f.Button2);
    f.SetEnabled(true);
  });
  session.Click("Button2");
  session.CloseMainWindow();
  ASSERT_EQ(Run([](TLabelForm& f, TControl& sender) {
              if (&sender == f.Button1) ShowMessage("open");
            }),
            0);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Button1", "Button2"}));
  // Shown, the click on Button2 and the core's under the message, the click on Button1
  // once answered, the disabled form's, the click on Button2, closed.
  EXPECT_EQ(FocusAfterEachStep(), (std::vector<std::string>{"Button1", "Button1", "Button1", "Button1",
                                                            "Button1", "Button2", "Button2"}));
}

TEST_F(Labels, TheCoreDecidesEveryKeyWhateverTheBackEndLetsThrough) {
  // Delivered straight to the core: Return, Space and access keys while a message is open
  // and on a disabled form, and keys with Control held, or a character without Alt; none
  // presses anything or moves the focus.
  const auto keys = [](TLabelForm& f) {
    DeliverKey(f, {Key::Return});
    DeliverKey(f, {Key::Space});
    DeliverKey(f, {Key::Character, U'b', true});
    DeliverKey(f, {Key::Character, U'n', true});
  };
  session.Click("Button2");
  session.Call([keys] { keys(ShownLabelForm()); });
  session.Answer(DialogButton::OK);
  session.Call([keys] {
    TLabelForm& f = ShownLabelForm();
    f.Button1->SetCaption("&Button1");
    f.SetEnabled(false);
    keys(f);
    f.SetEnabled(true);
    DeliverKey(f, {Key::Return, 0, false, true});
    DeliverKey(f, {Key::Character, U'b', true, true});
    DeliverKey(f, {Key::Character, U'b', false});
  });
  session.CloseMainWindow();
  ASSERT_EQ(Run([](TLabelForm& f, TControl& sender) {
              if (&sender == f.Button2) ShowMessage("open");
            }),
            0);
  EXPECT_EQ(clicks, std::vector<std::string>{"Button2"});
  EXPECT_EQ(FocusAfterEachStep().back(), "Button2");
}

}  // namespace
