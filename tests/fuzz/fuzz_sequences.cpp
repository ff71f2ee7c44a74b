// Reads its input as a sequence of calls a program makes and of what a person does
// (tests/sequences/sequence.h), plays it on the headless back-end, and checks the toolkit's
// rules after every step: fields, focus, one modality, the end of the program, what every
// window shows, and that a wrong call is refused with a typed error and nothing changed.
// A rule broken, a crash, a leak or a sanitizer's report is a finding; a broken rule is
// printed with the sequence as steps, not bytes.
//
// It explores by steps: its mutator decodes the bytes into steps, inserts, deletes, moves or
// repeats a step, changes one of its arguments, its operation or its flags, and encodes them
// again, so that every mutation is a sequence a program and a person could make; its cross-over
// splices a run of one sequence's steps into another's. Two settings in the environment:
//   HB_FUZZ_MUTATIONS=bytes   libFuzzer's own byte mutations instead (to compare the two);
//   HB_FUZZ_STEPS=replayable  each step brought into the steps the real systems play
//                             (ReplayableOnEverySystem), leaving out the rest of the language.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "headless_run.h"

using sequences::Op;
using sequences::Step;

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

bool byteMutations = false;
bool replayableOnly = false;

bool Setting(const char* name, const char* value) {
  const char* set = std::getenv(name);
  return set != nullptr && std::strcmp(set, value) == 0;
}

using Random = std::minstd_rand;

std::size_t Below(Random& random, std::size_t n) { return n == 0 ? 0 : random() % n; }

std::uint8_t AnyByte(Random& random) { return static_cast<std::uint8_t>(random()); }

Step AnyStep(Random& random) {
  Step step;
  step.op = static_cast<Op>(Below(random, static_cast<std::size_t>(Op::Count)));
  step.a = AnyByte(random);
  step.b = AnyByte(random);
  step.withPrevious = Below(random, 4) == 0;
  step.fromTimer = Below(random, 4) == 0;
  return step;
}

// One change to the steps, each kind as likely as the others.
void MutateSteps(std::vector<Step>& steps, Random& random) {
  const auto place = [&steps](std::size_t i) { return steps.begin() + static_cast<std::ptrdiff_t>(i); };
  const std::size_t n = steps.size();
  const std::size_t at = Below(random, n);
  switch (n == 0 ? 0 : Below(random, 8)) {
    case 0: {  // insert a new step, or a copy of one of the sequence's own
      const Step inserted = n == 0 || Below(random, 2) == 0 ? AnyStep(random) : steps[at];
      steps.insert(place(Below(random, n + 1)), inserted);
      break;
    }
    case 1:  // delete one, a run of up to four, or every step from one on
      steps.erase(place(at),
                  Below(random, 4) == 0 ? steps.end() : place(std::min(n, at + 1 + Below(random, 4))));
      break;
    case 2: {  // move one elsewhere
      const Step moved = steps[at];
      steps.erase(place(at));
      steps.insert(place(Below(random, n)), moved);
      break;
    }
    case 3: {  // repeat one, or a run of up to four, right after itself
      const std::vector<Step> run(place(at), place(std::min(n, at + 1 + Below(random, 4))));
      steps.insert(place(at + run.size()), run.begin(), run.end());
      break;
    }
    case 4:  // change one argument: a near value or any
      (Below(random, 2) == 0 ? steps[at].a : steps[at].b) +=
          static_cast<std::uint8_t>(Below(random, 2) == 0 ? 1 + Below(random, 3) : AnyByte(random));
      break;
    case 5:  // another operation, the same arguments
      steps[at].op = static_cast<Op>(Below(random, static_cast<std::size_t>(Op::Count)));
      break;
    case 6:  // the step joined to the one before, or run from a timer, or not
      if (Below(random, 2) == 0) {
        steps[at].withPrevious = !steps[at].withPrevious;
      } else {
        steps[at].fromTimer = !steps[at].fromTimer;
      }
      break;
    default: {  // libFuzzer's byte mutations within the one step
      std::vector<std::uint8_t> bytes = sequences::Encode({steps[at]});
      LLVMFuzzerMutate(bytes.data(), bytes.size(), bytes.size());
      const std::vector<Step> changed = sequences::Decode(bytes.data(), bytes.size());
      if (!changed.empty()) steps[at] = changed.front();
      break;
    }
  }
}

// The steps written back into libFuzzer's buffer, as many as fit; their size.
std::size_t Write(std::vector<Step> steps, std::uint8_t* data, std::size_t maxSize) {
  steps.resize(std::min({steps.size(), sequences::kMaxSteps, maxSize / 3}));
  const std::vector<std::uint8_t> bytes = sequences::Encode(steps);
  std::copy(bytes.begin(), bytes.end(), data);
  return bytes.size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sequences::LoadDescriptions();
  byteMutations = Setting("HB_FUZZ_MUTATIONS", "bytes");
  replayableOnly = Setting("HB_FUZZ_STEPS", "replayable");
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
  if (byteMutations) return LLVMFuzzerMutate(data, size, maxSize);
  Random random(seed);
  std::vector<Step> steps = sequences::Decode(data, size);
  // Now and then more than one change at once, as libFuzzer stacks its own.
  for (std::size_t i = 0, changes = 1 + Below(random, 3); i < changes; ++i) MutateSteps(steps, random);
  return Write(std::move(steps), data, maxSize);
}

extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t* data1, std::size_t size1,
                                                 const std::uint8_t* data2, std::size_t size2,
                                                 std::uint8_t* out, std::size_t maxOutSize,
                                                 unsigned int seed) {
  // With byte mutations, libFuzzer's own cross-over is among them already.
  if (byteMutations) return 0;
  Random random(seed);
  std::vector<Step> steps = sequences::Decode(data1, size1);
  const std::vector<Step> other = sequences::Decode(data2, size2);
  // A run of the other sequence's steps, in place of a run of this one's.
  const std::size_t from = Below(random, other.size() + 1);
  const std::size_t to = from + Below(random, other.size() - from + 1);
  const std::size_t at = Below(random, steps.size() + 1);
  const std::size_t replaced = Below(random, steps.size() - at + 1);
  steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(at),
              steps.begin() + static_cast<std::ptrdiff_t>(at + replaced));
  steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(at),
               other.begin() + static_cast<std::ptrdiff_t>(from),
               other.begin() + static_cast<std::ptrdiff_t>(to));
  return Write(std::move(steps), out, maxOutSize);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<Step> steps = sequences::Decode(data, size);
  if (replayableOnly) {
    for (Step& step : steps) {
      step.op = static_cast<Op>(static_cast<int>(step.op) % (static_cast<int>(Op::Answer) + 1));
      step.fromTimer = false;
    }
  }
  const sequences::Outcome outcome = sequences::RunOnHeadless(steps);
  if (outcome.broken.empty()) return 0;
  std::fprintf(stderr, "the toolkit's rules broken by this sequence:\n%s",
               sequences::Describe(steps).c_str());
  for (const std::string& rule : outcome.broken) std::fprintf(stderr, "  %s\n", rule.c_str());
  std::abort();
}
