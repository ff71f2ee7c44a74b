// Sequences generated from a seed (tests/sequences/generator.h), which the replay plays on
// every system beyond the catalogue: the same seed gives the same steps, every step is one
// that every system plays alike, and the toolkit's rules hold through each on the headless
// back-end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "catalogue.h"
#include "generator.h"
#include "headless_run.h"

using namespace sequences;

namespace {

// Enough seeds that every kind of step comes up, few enough for a unit test under the
// sanitizers.
constexpr std::uint64_t kSeedsTried = 120;

// Compares the op alone, so a step's slot and value play no part. The tables arrive as bare
// pointers, which is why the count is passed too; a count of zero gives false.
bool GeneratedKindOf(Op op, const GeneratedKind* kinds, std::size_t count) {
  return std::any_of(kinds, kinds + count, [op](const GeneratedKind& k) { return k.op == op; });
}

// Puts each broken rule on an indented line of its own for the failure message; the text is empty
// when no rule was broken.
std::string BrokenRules(const Outcome& outcome) {
  std::string text;
  for (const std::string& rule : outcome.broken) text += "  " + rule + "\n";
  return text;
}

// Generates twice from each seed and compares, then checks that different seeds differ. The last
// two seeds are the largest 32-bit and 64-bit numbers: were a seed cut to 32 bits on its way in,
// both would become 4294967295 and give the same steps.
TEST(GeneratedSequences, TheSameSeedGivesTheSameSteps) {
  // SplitMix64's published first number for the seed 0: the numbers are the generator's
  // own, the same from every compiler and library.
  EXPECT_EQ(SeededNumbers(0).Next(), 0xE220A8397B1DCDAFULL);
  // Sequences are compared by their written form, so two seeds with equal steps leave one entry
  // here and the size falls below the number of seeds.
  std::set<std::string> words;
  for (const std::uint64_t seed : {0ULL, 1ULL, 2ULL, 41ULL, 4294967295ULL, 18446744073709551615ULL}) {
    SCOPED_TRACE(seed);
    const std::vector<Step> steps = Generate(seed);
    EXPECT_EQ(Generate(seed), steps);
    EXPECT_FALSE(steps.empty());
    EXPECT_LE(steps.size(), kMaxSteps);
    words.insert(StepsWord(steps));
  }
  // The 6 is the number of seeds in the list above and has to change with it.
  EXPECT_EQ(words.size(), 6u) << "seeds gave the same steps";
}

TEST(GeneratedSequences, EveryStepIsOneEverySystemPlaysAlike) {
  // Gathered over all the seeds and checked after the loop, since one short sequence cannot hold
  // every kind.
  std::set<Op> seen;
  for (std::uint64_t seed = 0; seed < kSeedsTried; ++seed) {
    const std::vector<Step> steps = Generate(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ":\n" + Describe(steps));
    EXPECT_EQ(Unplayable(steps), "");
    for (std::size_t i = 0; i < steps.size(); ++i) {
      seen.insert(steps[i].op);
      const bool generated = GeneratedKindOf(steps[i].op, kGeneratedKinds, kGeneratedKindCount);
      // An ending kind is accepted in the last place only: in a sequence of five steps, at i = 4.
      // Anywhere earlier it fails, unless the op is in the table of generated kinds as well.
      const bool ending =
          i + 1 == steps.size() && GeneratedKindOf(steps[i].op, kEndingKinds, kEndingKindCount);
      EXPECT_TRUE(generated || ending) << "step " << i + 1 << " is of no generated kind";
    }
    std::vector<Step> read;
    // Writing the steps as a word and reading them back must lose nothing. ASSERT leaves the whole
    // test when the word cannot be read, as comparing the result would then mean nothing.
    ASSERT_TRUE(ReadStepsWord(StepsWord(steps), read));
    EXPECT_EQ(read, steps);
  }
  // Every kind of the table comes up: none is drawn so seldom, or judged unplayable so
  // often, that the replay never plays it.
  for (std::size_t k = 0; k < kGeneratedKindCount; ++k)
    EXPECT_EQ(seen.count(kGeneratedKinds[k].op), 1u) << Describe(Step{kGeneratedKinds[k].op, 0, 0, false});
}

// Plays each sequence on the headless back-end and expects no broken rule and an exit code of 0.
// Both checks are EXPECT, so one failing seed does not hide the later ones.
TEST(GeneratedSequences, EveryRuleHoldsThroughThem) {
  for (std::uint64_t seed = 0; seed < kSeedsTried; ++seed) {
    const std::vector<Step> steps = Generate(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ":\n" + Describe(steps));
    const Outcome outcome = RunOnHeadless(steps);
    EXPECT_TRUE(outcome.broken.empty()) << BrokenRules(outcome);
    EXPECT_EQ(outcome.exitCode, 0);
  }
}

// What a person would do otherwise on some system, or what does nothing, is never
// generated: each row names the step that cannot be played alike, and why.
TEST(GeneratedSequences, WhatSomeSystemPlaysOtherwiseIsNotPlayable) {
  constexpr std::uint8_t kShowMessage = static_cast<std::uint8_t>(Handler::ShowMessage);
  // The slot number just past the controls stands for the form itself: SetEnabled with it disables
  // the window, not a control.
  constexpr std::uint8_t kForm1 = kControlSlots;
  // These choose bounds by number, as a SetBounds step's value does; kNarrow on Form1 gives the
  // 150 x 60 window that a row below refuses.
  constexpr std::uint8_t kWide = 5, kNarrow = 2, kOverLabel1 = 0;
  // Makes a click on Button1 open a message. Rows put it before clickButton1 to test which steps
  // are possible while the message is open.
  const Step messageHandler{Op::SetHandler, 0, kShowMessage, false};
  const Step clickButton1{Op::Click, 0, 0, false};
  struct Row {
    std::vector<Step> steps;
    std::string unplayable;  // empty: every step can be played alike
  };
  // The expected text names the first step that cannot be played, counted from 1, so later steps
  // of a row go unreported. In the first font row the button gets font -20, then a height of 25,
  // and is refused at step 2; the Tab after it is never named. The next row sets the height first
  // and then the font on Form1, and is refused too: the form's font counts for a button that was
  // given none of its own.
  const Row rows[] = {
      {{messageHandler, clickButton1, {Op::Answer, 0, 0, false}}, ""},
      {{messageHandler, clickButton1, {Op::Click, 1, 0, false}},
       "step 3 (click Form1.Button2): a message is open"},
      {{messageHandler, clickButton1, {Op::PressTab, 0, 0, false}},
       "step 3 (Tab on Form1): a message is open"},
      {{messageHandler, clickButton1, {Op::SetCaption, 0, 0, false}},
       "step 3 (Form1.Button1: caption 'OK'): a message is open"},
      {{messageHandler, clickButton1, {Op::EndSession, 0, 0, false}}, ""},
      {{{Op::Answer, 0, 0, false}},
       "step 1 (answer the message with its first button): no message to answer"},
      {{{Op::SetEnabled, 0, 0, false}, clickButton1}, "step 2 (click Form1.Button1): disabled"},
      {{{Op::SetEnabled, kForm1, 0, false}, {Op::PressTab, 0, 0, false}},
       "step 2 (Tab on Form1): a disabled window"},
      {{{Op::SetVisible, 0, 0, false}, clickButton1}, "step 2 (click Form1.Button1): not on the screen"},
      {{{Op::SetBounds, 1, kOverLabel1, false}, {Op::Click, 2, 0, false}},
       "step 2 (click Form1.Label1): under another control"},
      {{{Op::SetBounds, 2, 1, false}, {Op::SetBounds, 1, 1, false}, {Op::Click, 1, 0, false}},
       "step 3 (click Form1.Button2): under another control"},
      {{{Op::SetBounds, 1, 2, false}, {Op::SetBounds, kForm1, kWide, false}, {Op::Click, 1, 0, false}}, ""},
      {{{Op::CreateForm, 1, 0, false},
        {Op::ShowForm, 1, 0, false},
        {Op::SetBounds, 1, 2, false},
        {Op::SetParent, 1, 1, false},
        {Op::Click, 1, 0, false}},
       "step 5 (click Form1.Button2): clipped away by its window"},
      {{{Op::SetBounds, kForm1, kNarrow, false}},
       "step 1 (Form1: bounds 200, 150, 150 x 60): a window narrower "
       "than every system makes it"},
      {{{Op::PressAccessKey, 0, 1, false}}, ""},
      {{{Op::SetCaption, 1, 1, false}, {Op::PressAccessKey, 0, 0, false}},
       "step 2 (Alt+N on Form1): several controls have the key"},
      {{{Op::PressAccessKey, 0, 3, false}}, "step 1 (Alt+x on Form1): no control has the key"},
      {{{Op::SetVisible, 0, 0, false}, {Op::PressAccessKey, 0, 1, false}},
       "step 2 (Alt+O on Form1): its control is hidden or disabled"},
      {{{Op::SetFocus, 1, 0, false}, {Op::PressSpace, 0, 0, false}}, ""},
      // Form1's buttons and its check box (slot 11) disabled: the focus is on the window.
      {{{Op::SetEnabled, 0, 0, false},
        {Op::SetEnabled, 1, 0, false},
        {Op::SetEnabled, 11, 0, false},
        {Op::PressReturn, 0, 0, false}},
       "step 4 (Return on Form1): no control has the focus"},
      {{{Op::ShowForm, 1, 0, false}}, "step 1 (show Form2): no form there"},
      {{{Op::ShowForm, 0, 0, false}}, "step 1 (show Form1): shown already"},
      {{{Op::SetVisible, kForm1, 1, false}}, "step 1 (Form1: show): shown already"},
      {{{Op::SetVisible, kForm1, 0, false}, {Op::SetVisible, kForm1, 1, false}}, ""},
      {{{Op::AddControl, 0, 0, false}}, "step 1 (add a button as Form1.Button1): no control is added there"},
      {{{Op::AddControl, 7, 0, false}}, "step 1 (add a button as Form2.Extra1): no form to add to"},
      {{{Op::Terminate, 0, 0, false}, {Op::PressTab, 0, 0, false}},
       "step 2 (Tab on Form1): the program has ended"},
      {{{Op::SetFont, 0, 3, false}, {Op::SetBounds, 0, 4, false}, {Op::PressTab, 0, 0, false}},
       "step 2 (Form1.Button1: bounds -20, 5, 80 x 25): a control lower than a line of its font"},
      {{{Op::SetBounds, 0, 4, false}, {Op::SetFont, kForm1, 3, false}},
       "step 2 (Form1: font 'DejaVu Sans' -20): a control lower than a line of its font"},
      {{{Op::SetFont, 0, 3, false}, {Op::SetBounds, 0, 3, false}},
       "step 2 (Form1.Button1: bounds 0, 0, 1 x 1): a small control in a large font"},
      {{{Op::SetFont, 0, 4, false}, {Op::SetBounds, 0, 3, false}}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Describe(row.steps));
    EXPECT_EQ(Unplayable(row.steps), row.unplayable);
  }
}

// Fixes the written form against a literal. Reading back alone would still pass if writer and
// reader changed together, while words noted down earlier stopped working.
TEST(GeneratedSequences, StepsWrittenOutAsOneWord) {
  const std::vector<Step> steps = {{Op::SetHandler, 0, 1, false},
                                   {Op::Click, 0, 0, false},
                                   {Op::ReleaseControl, 1, 0, false},
                                   {Op::FreeControl, 0, 0, true}};
  // Six hex digits a step, two each for the kind, the slot and the value: SetHandler on slot 0
  // with value 1 is 120001, and ReleaseControl on slot 1 is 0a0100. The flag of the last step has
  // no digits of its own and is carried within its six.
  EXPECT_EQ(StepsWord(steps), "steps=1200011400000a0100890000");
  std::vector<Step> read;
  EXPECT_TRUE(StepsNamed("steps=1200011400000a0100890000", read));
  EXPECT_EQ(read, steps);
  // A catalogue name is accepted as well as a word. The vector still holds the four steps read
  // above, so the comparison that follows also shows that reading replaces them and does not
  // append.
  EXPECT_TRUE(StepsNamed("message", read));
  EXPECT_EQ(read, FindSequence("message")->steps);
  // In turn: five digits where a step needs six, a G that is no hex digit, a second step cut short
  // at four digits, a prefix with a capital S, and a name that is not in the catalogue.
  for (const char* wrong :
       {"steps=12000", "steps=12000G140000", "steps=1200011400", "Steps=120001", "nosuchname"})
    EXPECT_FALSE(StepsNamed(wrong, read)) << wrong;
  // Looks for the steps part of the row only, leaving the rest of its layout free. A step with the
  // flag set is written with J, the others with S.
  EXPECT_NE(CatalogueRow(steps, "generated_7")
                .find("{S(Op::SetHandler, 0, 1), S(Op::Click, 0, 0), "
                      "S(Op::ReleaseControl, 1, 0), J(Op::FreeControl, 0, 0)}},"),
            std::string::npos)
      << CatalogueRow(steps, "generated_7");
}

}  // namespace
