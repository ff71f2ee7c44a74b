// Sequences of a program's calls and a person's input, played on the headless back-end
// with the toolkit's rules checked after every step: every sequence of the catalogue (the
// fuzzer's seeds and the replay's set), and every sequence the fuzzer found breaking a
// rule, kept so that it stays found.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "catalogue.h"
#include "headless_run.h"
#include "screen.h"

using namespace sequences;

namespace {

std::string Broken(const Outcome& outcome) {
  std::string text;
  for (const std::string& rule : outcome.broken) text += "  " + rule + "\n";
  return text;
}

// One row a sequence, each its own test: a sequence that crashes the program, or that a
// sanitizer stops, fails its row alone.
class SequencesOfTheCatalogue : public testing::TestWithParam<const NamedSequence*> {};

TEST_P(SequencesOfTheCatalogue, EveryRuleHolds) {
  const NamedSequence& sequence = *GetParam();
  const Outcome outcome = RunOnHeadless(sequence.steps);
  EXPECT_TRUE(outcome.broken.empty()) << Describe(sequence.steps) << Broken(outcome);
  EXPECT_EQ(outcome.exitCode, 0);
}

std::vector<const NamedSequence*> CatalogueRows() {
  std::vector<const NamedSequence*> rows;
  for (const NamedSequence& sequence : Catalogue()) rows.push_back(&sequence);
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Sequences, SequencesOfTheCatalogue, testing::ValuesIn(CatalogueRows()),
                         [](const testing::TestParamInfo<const NamedSequence*>& row) {
                           return row.param->name;
                         });

// The catalogue is the fuzzer's seeds: every kind of step occurs in it, every handler, and
// each way a step runs (joined to the one before, from a timer); and the real systems play
// what they can of it.
TEST(Sequences, EveryKindOfStepOccursInTheCatalogue) {
  std::vector<bool> ops(static_cast<std::size_t>(Op::Count));
  std::vector<bool> handlers(static_cast<std::size_t>(Handler::Count));
  std::vector<bool> calls(static_cast<std::size_t>(PublicCall::Count));
  bool joined = false, fromTimer = false;
  std::size_t replayable = 0;
  for (const NamedSequence& sequence : Catalogue()) {
    for (const Step& step : sequence.steps) {
      ops[static_cast<std::size_t>(step.op)] = true;
      if (step.op == Op::SetHandler) handlers[step.b % static_cast<std::size_t>(Handler::Count)] = true;
      if (step.op == Op::Call) calls[static_cast<std::size_t>(CallOf(step))] = true;
      joined = joined || step.withPrevious;
      fromTimer = fromTimer || step.fromTimer;
    }
    if (ReplayableOnEverySystem(sequence.steps)) ++replayable;
  }
  for (std::size_t op = 0; op < ops.size(); ++op) {
    EXPECT_TRUE(ops[op]) << "no sequence has the step " << Describe(Step{static_cast<Op>(op), 0, 0, false});
  }
  for (std::size_t handler = 0; handler < handlers.size(); ++handler) {
    EXPECT_TRUE(handlers[handler]) << "no sequence sets the handler "
                                   << Describe(
                                          Step{Op::SetHandler, 0, static_cast<std::uint8_t>(handler), false});
  }
  for (std::size_t call = 0; call < calls.size(); ++call) {
    EXPECT_TRUE(calls[call]) << "no sequence makes the call "
                             << Describe(
                                    Step{Op::Call, kControlSlots, static_cast<std::uint8_t>(call), false});
  }
  EXPECT_TRUE(joined);
  EXPECT_TRUE(fromTimer);
  EXPECT_EQ(replayable, 60u) << "the sequences the real systems play";
}

// What the fuzzer found, minimised, each with what was wrong.
struct Finding {
  const char* what;
  std::vector<Step> steps;
};

TEST(Sequences, EveryFindingOfTheFuzzerStaysMended) {
  // Found from an empty corpus in 90 s, each by the fuzzer's own steps; each fails until the
  // core refuses the call or frees the form in time.
  const std::vector<Finding> findings = {
      {"a form owned by the screen object is freed after the back-end, which it then calls",
       {{Op::CreateScreenForm, 0, 0, false}}},
      {"CreateFormOfClass of a button takes it for a form", {{Op::FormOfClass, 0, 0, false}}},
      {"CreateFormOfClass of an abstract class raises no toolkit error", {{Op::FormOfClass, 0, 3, false}}},
      {"a design resolution of 0 is taken", {{Op::SetDesignTimePPI, 0, 0, false}}},
      {"a design resolution above 2400 is taken", {{Op::SetDesignTimePPI, 0, 3, false}}},
      {"a height below 0 is taken", {{Op::SetSize, 1, 2, false}, {Op::ShowMessage, 0, 0, true}}},
  };
  for (const Finding& finding : findings) {
    SCOPED_TRACE(finding.what);
    const Outcome outcome = RunOnHeadless(finding.steps);
    EXPECT_TRUE(outcome.broken.empty()) << Describe(finding.steps) << Broken(outcome);
  }
}

// A person at the headless back-end acts as at a real desktop, seen in the screen after the
// last step: keys go to the window a person brings to the front, or, while a message is
// open, to the message; a control its window clips away takes no click.
TEST(Sequences, APersonActsOnWhatTheScreenShows) {
  constexpr std::uint8_t kShowMessage = static_cast<std::uint8_t>(Handler::ShowMessage);
  constexpr std::uint8_t kForm1 = kControlSlots;
  const std::vector<Step> secondShown = {{Op::CreateForm, 1, 0, false}, {Op::ShowForm, 1, 0, false}};
  const std::vector<Step> messageOpen = {{Op::SetHandler, 0, kShowMessage, false}, {Op::Click, 0, 0, false}};
  // Form3's button, added at (130, 150), lies below its client area until it is moved up.
  const std::vector<Step> clippedButton = {{Op::CreateForm, 2, 0, false},
                                           {Op::AddControl, 9, 2, false},
                                           {Op::SetHandler, 9, kShowMessage, false},
                                           {Op::ShowForm, 2, 0, false}};
  const auto with = [](std::vector<Step> steps, std::initializer_list<Step> more) {
    steps.insert(steps.end(), more);
    return steps;
  };
  struct Row {
    const char* what;
    std::vector<Step> steps;
    std::string active;
    std::size_t messages;
  };
  const Row rows[] = {
      {"Tab on a window behind another brings it forward", with(secondShown, {{Op::PressTab, 0, 0, false}}),
       "Form1", 0},
      {"Space on a disabled window leaves the window in front as it is",
       with(secondShown, {{Op::SetEnabled, kForm1, 0, false}, {Op::PressSpace, 0, 0, false}}), "Form2", 0},
      {"Space while a message is open presses its button", with(messageOpen, {{Op::PressSpace, 0, 0, false}}),
       "Form1", 0},
      {"Return while a message is open presses its button",
       with(messageOpen, {{Op::PressReturn, 0, 0, false}}), "Form1", 0},
      {"Tab while a message is open leaves it open", with(messageOpen, {{Op::PressTab, 0, 0, false}}),
       "dialog", 1},
      {"a button below its window's client area takes no click",
       with(clippedButton, {{Op::Click, 9, 0, false}}), "Form3", 0},
      {"moved into the client area, it does",
       with(clippedButton, {{Op::SetBounds, 9, 0, false}, {Op::Click, 9, 0, false}}), "dialog", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Outcome outcome = RunOnHeadless(row.steps);
    ASSERT_EQ(outcome.screens.size(), row.steps.size()) << Describe(row.steps);
    EXPECT_EQ(outcome.screens.back().active, row.active) << ScreenText(outcome.screens.back());
    EXPECT_EQ(outcome.screens.back().dialogs.size(), row.messages) << ScreenText(outcome.screens.back());
    EXPECT_TRUE(outcome.broken.empty()) << Broken(outcome);
  }
}

// Each named difference leaves out its own part of a screen and nothing else; some follow
// from the screen before.
TEST(Sequences, EachDifferenceLeavesOutItsPartAlone) {
  sequences::Screen plain;
  plain.windows = {
      {"Form2", true, false, 300, 144, {{"button", "Other", 24, 48, 180, 37, true, true}}},
      {"Form1",
       true,
       true,
       150,
       288,
       {{"label", "&Name:", 0, 0, 1, 1, true, true}, {"button", "&OK", 10, 10, 100, 40, true, true}}}};
  plain.active = "Form2";
  plain.focus = 0;
  sequences::Screen message = plain;
  message.active = "dialog";
  message.dialogs = {{"Clicked", "Form1"}};
  const std::string form1 = "window 'Form1' shown enabled 150x288\n";
  const std::string form2 = "window 'Form2' shown disabled 300x144\n";
  const std::string label = "  label '&Name:' at 0,0 1x1 shown enabled\n";
  const std::string active = "active 'Form2', focus on control 0\n";
  // Both windows shown in one call, or one of them.
  sequences::Screen bothHidden = plain;
  for (SeenWindow& w : bothHidden.windows) w.shown = false;
  sequences::Screen oneHidden = plain;
  oneHidden.windows[0].shown = false;
  // A check box is compared from a larger size on than other controls.
  sequences::Screen checkBox = plain;
  checkBox.windows[0].controls.push_back(
      {"check box", "&Keep", 12, 120, 96, 35, true, true, false, "unchecked"});
  sequences::Screen underscore = plain;
  underscore.windows[1].controls[0].text = "A&&B &_x";
  underscore.windows[1].controls[1].text = "&&_y";
  struct Row {
    const char* difference;
    sequences::Screen before, screen;
    std::vector<std::pair<std::string, std::string>> leftOut;  // lines of the plain text, as compared
  };
  const Row rows[] = {
      {"message-disables-windows",
       plain,
       message,
       {{form1, "window 'Form1' shown (enabled left out) 150x288\n"},
        {form2, "window 'Form2' shown (enabled left out) 300x144\n"}}},
      {"message-disables-windows", message, plain, {}},
      {"held-window-activates",
       plain,
       message,
       {{"active 'dialog'\n", "(which window is active left out)\n"}}},
      {"held-window-activates", message, plain, {}},
      {"compositor-picks-active-window", message, plain, {{active, "(which window is active left out)\n"}}},
      {"compositor-picks-active-window", plain, plain, {}},
      {"compositor-picks-active-window",
       bothHidden,
       plain,
       {{active, "(which window is active left out)\n"}}},
      {"compositor-picks-active-window", oneHidden, plain, {}},
      {"compositor-picks-active-window", plain, message, {}},
      {"least-window-width", plain, plain, {{form1, "window 'Form1' shown enabled (narrow)x288\n"}}},
      {"least-control-size", plain, plain, {{label, "  label '&Name:' at 0,0 (small) shown enabled\n"}}},
      {"least-control-size",
       plain,
       checkBox,
       {{label, "  label '&Name:' at 0,0 (small) shown enabled\n"},
        {"  check box '&Keep' at 12,120 96x35 shown enabled unchecked\n",
         "  check box '&Keep' at 12,120 (small) shown enabled unchecked\n"}}},
      {"disabled-window-holds-no-focus", plain, plain, {{active, "active 'Form2', (focus left out)\n"}}},
      {"disabled-window-holds-no-focus", plain, message, {}},
      {"underscore-access-key-unmarked",
       plain,
       underscore,
       {{"  label 'A&&B &_x' at 0,0 1x1 shown enabled\n", "  label 'A&&B _x' at 0,0 1x1 shown enabled\n"}}},
      {"underscore-access-key-unmarked", plain, plain, {}},
      {"disabled-window-not-activated", plain, plain, {}},
      {"disabled-window-not-activated", plain, message, {}},
  };
  sequences::Screen allDisabled = plain;
  for (SeenWindow& w : allDisabled.windows) w.enabled = false;
  {
    ComparableScreens screens({"disabled-window-not-activated"});
    EXPECT_EQ(screens.Text(allDisabled).find("active 'Form2'"), std::string::npos);
    EXPECT_NE(screens.Text(allDisabled).find("(which window is active left out)"), std::string::npos);
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.difference) + " after " + ScreenText(row.before));
    ComparableScreens screens({row.difference});
    screens.Text(row.before);
    std::string expected = ComparableScreens({}).Text(row.screen);
    for (const auto& [line, comparedAs] : row.leftOut) {
      const std::size_t at = expected.find(line);
      ASSERT_NE(at, std::string::npos) << line;
      expected.replace(at, line.size(), comparedAs);
    }
    EXPECT_EQ(screens.Text(row.screen), expected);
  }
  std::string error;
  EXPECT_FALSE(KnownDifferences({"least-window-width", "Least-Window-Width"}, error));
  EXPECT_NE(error.find("no difference named 'Least-Window-Width'"), std::string::npos) << error;
}

TEST(Sequences, BytesAndStepsSayTheSame) {
  // Every operation, with slots past their ranges, a step joined to the one before, and a
  // step run from a timer.
  std::vector<Step> steps;
  for (int op = 0; op < static_cast<int>(Op::Count); ++op) {
    steps.push_back({static_cast<Op>(op), static_cast<std::uint8_t>(200 + op),
                     static_cast<std::uint8_t>(op * 7), op % 3 == 1, op % 4 == 2});
  }
  const std::vector<std::uint8_t> bytes = Encode(steps);
  EXPECT_EQ(Decode(bytes.data(), bytes.size()), steps);
  // A trailing part of a step is no step; nor is anything past the longest sequence.
  EXPECT_EQ(Decode(bytes.data(), 5).size(), 1u);
  const std::vector<std::uint8_t> many(3 * (kMaxSteps + 5), 0);
  EXPECT_EQ(Decode(many.data(), many.size()).size(), kMaxSteps);
  EXPECT_EQ(Describe(Step{Op::SetCaption, kControlSlots + 1, 1, false}), "Form2: caption '&Name:'");
  EXPECT_EQ(Describe(Step{Op::Click, 5, 0, false}), "click Form2.Button1");
  EXPECT_EQ(Describe(Step{Op::FreeForm, 1, 0, false, true}), "a timer, message or not: free Form2");
  EXPECT_EQ(Describe(Step{Op::SetSize, kControlSlots, 1, false}), "Form1: size -1 x 30");
  // The operation is six bits, taken modulo the count; the two bits above it are flags.
  const std::uint8_t flagged[] = {
      0xC0 | static_cast<std::uint8_t>(Op::HideForm), 1, 0, static_cast<std::uint8_t>(63), 0, 0};
  EXPECT_EQ(Decode(flagged, sizeof flagged),
            (std::vector<Step>{{Op::HideForm, 1, 0, true, true},
                               {static_cast<Op>(63 % static_cast<int>(Op::Count)), 0, 0, false}}));
  // What the real systems play: the steps up to Answer, from a timer too.
  EXPECT_TRUE(ReplayableOnEverySystem(Step{Op::Answer, 0, 0, false}));
  EXPECT_TRUE(ReplayableOnEverySystem(Step{Op::HideForm, 0, 0, false, true}));
  EXPECT_FALSE(ReplayableOnEverySystem(Step{Op::ShowMessage, 0, 0, false, true}));
  EXPECT_FALSE(ReplayableOnEverySystem(Step{Op::ShowMessage, 0, 0, false}));
  EXPECT_FALSE(IsInput(Op::ShowMessage));
  EXPECT_TRUE(IsWrongCall(Op::SetSize));
}

}  // namespace
