// The check box, on the headless back-end: read from a stored description with every
// property it publishes, rescaled as a button is, toggled by the core alone for a click,
// Space and its access key before its handler runs, never while disabled, hidden or under
// a message, and its Checked set from code shown at once without running the handler.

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

class TCheckBoxForm : public TForm {
 public:
  explicit TCheckBoxForm(TComponent* owner) : TForm(owner) {}
  const TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const TClassInfo& StaticClass() {
    static const TClassInfo info = ClassBuilder<TCheckBoxForm>("TCheckBoxForm", TForm::StaticClass())
                                       .Creatable()
                                       .Field("CheckBox1", &TCheckBoxForm::CheckBox1)
                                       .Field("CheckBox2", &TCheckBoxForm::CheckBox2)
                                       .Field("Button1", &TCheckBoxForm::Button1)
                                       .Field("Label1", &TCheckBoxForm::Label1)
                                       .Method("BoxClick", &TCheckBoxForm::BoxClick)
                                       .Build();
    return info;
  }
  TCheckBox* CheckBox1 = nullptr;
  TCheckBox* CheckBox2 = nullptr;
  TButton* Button1 = nullptr;
  TLabel* Label1 = nullptr;

  // Every OnClick, a box's or the button's: notes the sender and the state it reads, then
  // runs what the test set.
  static inline std::function<void(TCheckBoxForm&, TControl&)> onClick;
  static inline std::function<void(TCheckBoxForm&)> beforeRun;
  void BoxClick(TObject* sender) {
    if (onClick) onClick(*this, *static_cast<TControl*>(sender));
  }

  static void Sequence() {
    RequireDerivedFormResource = true;
    Application->Scaled = true;
    Application->Initialize();
    TCheckBoxForm* form = nullptr;
    Application->CreateForm(form);
    if (beforeRun) beforeRun(*form);
    Application->Run();
  }
};

// Two check boxes before a button and a label; designed at 120 pixels per inch.
const char kCheckBoxForm[] = R"(object Form1: TCheckBoxForm
  Width = 320
  Height = 240
  Caption = 'Check boxes'
  DesignTimePPI = 120
  object CheckBox1: TCheckBox
    Left = 10
    Top = 10
    Width = 180
    Height = 31
    Caption = '&Remember me'
    Font.Height = -15
    Font.Name = 'DejaVu Sans'
    OnClick = BoxClick
    TabOrder = 0
  end
  object CheckBox2: TCheckBox
    Left = 10
    Top = 50
    Width = 180
    Height = 31
    Caption = 'Show &details'
    Checked = True
    OnClick = BoxClick
    TabOrder = 1
  end
  object Button1: TButton
    Left = 200
    Top = 10
    Width = 94
    Height = 31
    Caption = 'Button1'
    OnClick = BoxClick
    TabOrder = 2
  end
  object Label1: TLabel
    Left = 10
    Top = 140
    Width = 300
    Height = 21
    Caption = 'Label1'
    TabOrder = 3
  end
end
)";

class CheckBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Classes().Find("TCheckBoxForm") == nullptr) Classes().Register(TCheckBoxForm::StaticClass());
    session.desktopPixelsPerInch = 120;
    UseDescription(kCheckBoxForm);
    TCheckBoxForm::onClick = nullptr;
    TCheckBoxForm::beforeRun = nullptr;
    handled.clear();
  }

  void UseDescription(const std::string& text) {
    session.descriptions["TCHECKBOXFORM"] = WriteDescription(tools::ParseDescriptionText(text, "checkboxes"));
  }

  // Runs the program; each OnClick notes "CheckBox1 checked" (the state its handler reads)
  // or "Button1", then runs `onClick`.
  int Run(std::function<void(TCheckBoxForm&, TControl&)> onClick = nullptr) {
    TCheckBoxForm::onClick = [this, onClick](TCheckBoxForm& f, TControl& sender) {
      const auto* box = dynamic_cast<TCheckBox*>(&sender);
      handled.push_back(sender.Name() + (box == nullptr ? "" : box->Checked() ? " checked" : " unchecked"));
      if (onClick) onClick(f, sender);
    };
    return RunProgram(TCheckBoxForm::Sequence, {{}, "/usr/bin/checkboxes"},
                      [this] { return headless::CreateBackend(session); });
  }

  static const ControlRecord& Shown(const FormRecord& form, const std::string& name) {
    for (const ControlRecord& c : form.controls) {
      if (c.name == name) return c;
    }
    throw std::logic_error("no control " + name + " in the record of " + form.name);
  }

  // CheckBox1's state as the back-end shows it after each step, from the window's first
  // showing on.
  std::vector<std::string> StatesOfBox1() const {
    std::vector<std::string> states;
    for (const FormRecord& s : session.snapshots) states.push_back(Shown(s, "CheckBox1").state);
    return states;
  }

  Session session;
  std::vector<std::string> handled;  // each handler that ran, with the state it read
};

TEST_F(CheckBoxes, EveryPublishedPropertyIsReadFromTheStoredDescription) {
  session.CloseMainWindow();
  ASSERT_EQ(Run(), 0);
  ASSERT_FALSE(session.snapshots.empty());
  const FormRecord& shown = session.snapshots[0];
  const ControlRecord& box1 = Shown(shown, "CheckBox1");
  EXPECT_EQ(box1.kind, "check box");
  EXPECT_EQ(box1.className, "TCheckBox");
  EXPECT_EQ(box1.text, "&Remember me");
  EXPECT_EQ((std::vector<int>{box1.left, box1.top, box1.width, box1.height}),
            (std::vector<int>{10, 10, 180, 31}));
  EXPECT_EQ(box1.fontHeight, -15);
  EXPECT_EQ(box1.fontName, "DejaVu Sans");
  EXPECT_EQ(box1.tabOrder, 0);
  EXPECT_TRUE(box1.hasClickHandler);
  EXPECT_EQ(box1.state, "unchecked");
  EXPECT_EQ(Shown(shown, "CheckBox2").state, "checked");
  // What has no state of its own shows none.
  EXPECT_EQ(Shown(shown, "Button1").state, "");
  EXPECT_EQ(Shown(shown, "Label1").state, "");
  // The focus goes to the first check box: it takes input as a button does.
  EXPECT_EQ(shown.focused, "CheckBox1");
}

TEST_F(CheckBoxes, ADescriptionWithAWrongCheckedIsRefusedNamingIt) {
  const struct {
    const char* why;
    const char* checked;
  } rows[] = {
      {"a string", "'yes'"},
      {"an integer", "1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    session = Session();
    SetUp();
    std::string text = kCheckBoxForm;
    const std::string stored = "    Checked = True\n";
    text.replace(text.find(stored), stored.size(), std::string("    Checked = ") + row.checked + "\n");
    UseDescription(text);
    session.Answer(DialogButton::OK);
    EXPECT_EQ(Run(), kUnhandledErrorExitCode);
    ASSERT_EQ(session.dialogs.size(), 1u);
    const std::string& error = session.dialogs[0].request.text;
    EXPECT_NE(error.find("Checked"), std::string::npos) << error;
    EXPECT_NE(error.find("CheckBox2"), std::string::npos) << error;
    EXPECT_TRUE(session.snapshots.empty()) << "a window was shown from a refused description";
  }
}

TEST_F(CheckBoxes, RescaledAsAButtonIs) {
  const struct {
    int ppi;
    std::vector<int> box1, button1;
    int fontHeight;
  } rows[] = {
      {96, {8, 8, 144, 25}, {160, 8, 75, 25}, -12},
      {120, {10, 10, 180, 31}, {200, 10, 94, 31}, -15},
      {144, {12, 12, 216, 37}, {240, 12, 113, 37}, -18},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.ppi);
    session = Session();
    SetUp();
    session.desktopPixelsPerInch = row.ppi;
    session.CloseMainWindow();
    ASSERT_EQ(Run(), 0);
    ASSERT_FALSE(session.snapshots.empty());
    const ControlRecord& box = Shown(session.snapshots[0], "CheckBox1");
    const ControlRecord& button = Shown(session.snapshots[0], "Button1");
    EXPECT_EQ((std::vector<int>{box.left, box.top, box.width, box.height}), row.box1);
    EXPECT_EQ((std::vector<int>{button.left, button.top, button.width, button.height}), row.button1);
    EXPECT_EQ(box.fontHeight, row.fontHeight);
  }
}

TEST_F(CheckBoxes, EveryPressTogglesItThenRunsItsHandler) {
  // Each row presses twice: the box toggles each time, its handler reads the new state,
  // and the back-end shows it.
  const struct {
    const char* why;
    std::function<void(Session&)> press;
    const char* event;
  } rows[] = {
      {"a click", [](Session& s) { s.Click("CheckBox1"); }, "click CheckBox1"},
      {"Space on the focused box", [](Session& s) { s.PressSpace(); }, "space CheckBox1"},
      {"Return on the focused box", [](Session& s) { s.PressReturn(); }, "return CheckBox1"},
      {"its access key", [](Session& s) { s.PressAccessKey('r'); }, "key r CheckBox1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    session = Session();
    SetUp();
    row.press(session);
    row.press(session);
    session.CloseMainWindow();
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(handled, (std::vector<std::string>{"CheckBox1 checked", "CheckBox1 unchecked"}));
    EXPECT_EQ(StatesOfBox1(), (std::vector<std::string>{"unchecked", "checked", "unchecked", "unchecked"}));
    EXPECT_EQ(std::count(session.events.begin(), session.events.end(), row.event), 2);
    EXPECT_EQ(std::count(session.events.begin(), session.events.end(), "update CheckBox1 state"), 2);
  }
}

TEST_F(CheckBoxes, TheCoreTogglesNothingThatCannotTakeInput) {
  // What a back-end lets through, the core still checks: a press of a disabled or hidden
  // box, or of any box while a message is open, neither toggles it nor runs its handler.
  const struct {
    const char* why;
    void (*before)(TCheckBoxForm&);
    bool underMessage;
  } rows[] = {
      {"disabled", [](TCheckBoxForm& f) { f.CheckBox1->SetEnabled(false); }, false},
      {"hidden", [](TCheckBoxForm& f) { f.CheckBox1->SetVisible(false); }, false},
      {"on a disabled form", [](TCheckBoxForm& f) { f.SetEnabled(false); }, false},
      {"under a message", nullptr, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    session = Session();
    SetUp();
    TCheckBoxForm* form = nullptr;
    bool checkedAfter = true;
    session.Click("Button1");
    session.Call([&form, &checkedAfter] {
      DeliverClick(*form->CheckBox1);
      checkedAfter = form->CheckBox1->Checked();
      form->SetEnabled(true);  // so that the window's close box closes it
    });
    if (row.underMessage) session.Answer(DialogButton::OK);
    session.CloseMainWindow();
    ASSERT_EQ(Run([&form, &row](TCheckBoxForm& f, TControl&) {
                form = &f;
                if (row.before != nullptr) row.before(f);
                if (row.underMessage) ShowMessage("open");
              }),
              0);
    EXPECT_FALSE(checkedAfter) << "the core toggled a box that takes no input";
    EXPECT_EQ(handled, std::vector<std::string>{"Button1"});
    EXPECT_EQ(std::count(session.events.begin(), session.events.end(), "update CheckBox1 state"), 0);
  }
}

TEST_F(CheckBoxes, ThePersonCannotToggleADisabledOrHiddenOne) {
  // The back-end's own part: a disabled box takes no click, and neither Tab nor a key
  // reaches a disabled or hidden one (Tab goes round to the button, which Space presses).
  session.Click("Button1");
  session.Click("CheckBox1");
  session.PressAccessKey('r');
  session.PressAccessKey('d');
  session.PressTab();
  session.PressSpace();
  session.CloseMainWindow();
  ASSERT_EQ(Run([](TCheckBoxForm& f, TControl& sender) {
              if (&sender != f.Button1) return;
              f.CheckBox1->SetEnabled(false);
              f.CheckBox2->SetVisible(false);
            }),
            0);
  EXPECT_EQ(handled, (std::vector<std::string>{"Button1", "Button1"}));
  EXPECT_EQ(Shown(session.snapshots.back(), "CheckBox1").state, "unchecked");
  EXPECT_EQ(Shown(session.snapshots.back(), "CheckBox2").state, "checked");
}

TEST_F(CheckBoxes, CheckedFromCodeIsShownAtOnceAndRunsNoHandler) {
  // Before showing (between CreateForm and Run), and after, from the button's handler;
  // setting the state it has already tells the back-end nothing.
  TCheckBoxForm::beforeRun = [](TCheckBoxForm& f) {
    f.CheckBox1->SetChecked(true);
    f.CheckBox2->SetChecked(false);
  };
  session.Click("Button1");
  session.Click("Button1");
  session.CloseMainWindow();
  int round = 0;
  ASSERT_EQ(Run([&round](TCheckBoxForm& f, TControl&) {
              if (++round == 1) {
                f.CheckBox1->SetChecked(false);
                f.CheckBox2->SetChecked(true);
              } else {
                f.CheckBox2->SetChecked(true);
              }
            }),
            0);
  EXPECT_EQ(handled, (std::vector<std::string>{"Button1", "Button1"}));
  EXPECT_EQ(StatesOfBox1(), (std::vector<std::string>{"checked", "unchecked", "unchecked", "unchecked"}));
  EXPECT_EQ(Shown(session.snapshots[0], "CheckBox2").state, "unchecked");
  EXPECT_EQ(Shown(session.snapshots[1], "CheckBox2").state, "checked");
  EXPECT_EQ(std::count(session.events.begin(), session.events.end(), "update CheckBox2 state"), 1);
}

TEST_F(CheckBoxes, ClickFromCodePressesItAsAPersonDoes) {
  // TControl's Click is every press's end: from code it toggles and runs the handler too.
  session.Click("Button1");
  session.CloseMainWindow();
  ASSERT_EQ(Run([](TCheckBoxForm& f, TControl& sender) {
              if (&sender == f.Button1) f.CheckBox2->Click();
            }),
            0);
  EXPECT_EQ(handled, (std::vector<std::string>{"Button1", "CheckBox2 unchecked"}));
  EXPECT_EQ(Shown(session.snapshots.back(), "CheckBox2").state, "unchecked");
}

TEST_F(CheckBoxes, AddedFromCodeItIsShownWithItsStateAndFreedWithIt) {
  session.Click("Button1");
  session.Click("Added");
  session.Click("Button1");
  session.CloseMainWindow();
  TCheckBox* added = nullptr;
  ASSERT_EQ(Run([&added](TCheckBoxForm& f, TControl& sender) {
              if (&sender != f.Button1) return;
              if (added != nullptr) {
                delete added;
                return;
              }
              added = new TCheckBox(&f);
              added->SetName("Added");
              added->SetCaption("&Added");
              added->SetBounds(10, 100, 180, 31);
              added->SetChecked(true);
              added->OnClick = f.CheckBox1->OnClick;
              added->SetParent(&f);
            }),
            0);
  EXPECT_EQ(handled, (std::vector<std::string>{"Button1", "Added unchecked", "Button1"}));
  ASSERT_EQ(session.snapshots.size(), 5u);  // as shown, after each click, after the close
  EXPECT_EQ(Shown(session.snapshots[1], "Added").state, "checked");
  EXPECT_EQ(Shown(session.snapshots[1], "Added").kind, "check box");
  EXPECT_EQ(Shown(session.snapshots[2], "Added").state, "unchecked");
  EXPECT_THROW(Shown(session.snapshots[3], "Added"), std::logic_error);
}

}  // namespace
