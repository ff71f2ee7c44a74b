#pragma once
// Sequences nobody wrote: a seed gives a sequence of steps that every system plays alike,
// for the replay to compare beyond the catalogue. The same seed gives the same steps on
// every machine and compiler (the numbers are the generator's own, not a standard
// library's distribution).
//
// Which kinds of step are generated, how often and with which numbers is one table,
// kGeneratedKinds: a new kind of step joins it with one line. A step is generated only
// where a person on any system would do it alike, judged from the program as the headless
// back-end plays it just before that step (Unplayable): no input while a message holds the
// windows but the answer, no keys or clicks on a disabled window or control, a click only
// on the middle of a control that no other control covers, an access key only where one
// control has it, no window narrower than the systems make one, no control lower than a
// line of its font nor a small one in a large font after it, no window shown again while
// shown, and nothing that does nothing. What ends the program comes only last (kEndingKinds).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sequence.h"

namespace sequences {

// SplitMix64: small, fast, and the same numbers everywhere.
class SeededNumbers {
 public:
  explicit SeededNumbers(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // A number in [0, count).
  unsigned Below(unsigned count);

 private:
  std::uint64_t state_;
};

// A kind of step the generator makes: how often (weight), and its numbers.
struct GeneratedKind {
  Op op;
  unsigned weight;
  Step (*make)(SeededNumbers& numbers);
};
extern const GeneratedKind kGeneratedKinds[];
extern const std::size_t kGeneratedKindCount;
// The kinds that end the program, of which a sequence may end with one.
extern const GeneratedKind kEndingKinds[];
extern const std::size_t kEndingKindCount;

// The sequence of a seed: at most kMaxSteps steps, each one playable alike everywhere.
std::vector<Step> Generate(std::uint64_t seed);

// Why the steps cannot be played alike on every system, naming the first step that
// cannot ("step 4 (click Form1.Button1): a message is open"), or empty if they can.
std::string Unplayable(const std::vector<Step>& steps);

// The steps as a row of the catalogue (catalogue.cpp), ready to be named and joined to it.
std::string CatalogueRow(const std::vector<Step>& steps, const std::string& name);

}  // namespace sequences
