// Sequences of a program's calls and a person's input, played on the headless back-end
// with the toolkit's rules checked after every step: every sequence of the catalogue (the
// fuzzer's seeds and the replay's set), and every sequence the fuzzer found breaking a
// rule, kept so that it stays found.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue.h"
#include "headless_run.h"

using namespace sequences;

namespace {

std::string Broken(const Outcome& outcome) {
  std::string text;
  for (const std::string& rule : outcome.broken) text += "  " + rule + "\n";
  return text;
}

TEST(Sequences, EveryRuleHoldsThroughTheCatalogue) {
  for (const NamedSequence& sequence : Catalogue()) {
    SCOPED_TRACE(sequence.name);
    const Outcome outcome = RunOnHeadless(sequence.steps);
    EXPECT_TRUE(outcome.broken.empty()) << Describe(sequence.steps) << Broken(outcome);
    EXPECT_EQ(outcome.exitCode, 0);
  }
}

// What the fuzzer found, minimised, each with what was wrong.
struct Finding {
  const char* what;
  std::vector<Step> steps;
};

TEST(Sequences, EveryFindingOfTheFuzzerStaysMended) {
  const std::vector<Finding> findings = {
      // (none yet)
  };
  for (const Finding& finding : findings) {
    SCOPED_TRACE(finding.what);
    const Outcome outcome = RunOnHeadless(finding.steps);
    EXPECT_TRUE(outcome.broken.empty()) << Describe(finding.steps) << Broken(outcome);
  }
}

TEST(Sequences, BytesAndStepsSayTheSame) {
  // Every operation, with slots past their ranges, and a step joined to the one before.
  std::vector<Step> steps;
  for (int op = 0; op < static_cast<int>(Op::Count); ++op) {
    steps.push_back({static_cast<Op>(op), static_cast<std::uint8_t>(200 + op), static_cast<std::uint8_t>(op * 7),
                     op % 3 == 1});
  }
  const std::vector<std::uint8_t> bytes = Encode(steps);
  EXPECT_EQ(Decode(bytes.data(), bytes.size()), steps);
  // A trailing part of a step is no step; nor is anything past the longest sequence.
  EXPECT_EQ(Decode(bytes.data(), 5).size(), 1u);
  const std::vector<std::uint8_t> many(3 * (kMaxSteps + 5), 0);
  EXPECT_EQ(Decode(many.data(), many.size()).size(), kMaxSteps);
  EXPECT_EQ(Describe(Step{Op::SetCaption, kControlSlots + 1, 1, false}), "Form2: caption '&Name:'");
  EXPECT_EQ(Describe(Step{Op::Click, 5, 0, false}), "click Form2.Button1");
}

}  // namespace
