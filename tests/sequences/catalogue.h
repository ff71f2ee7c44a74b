#pragma once
// Named sequences, chosen so that every kind of step occurs: the fuzzer's seeds, and the
// set the replay plays on the real systems and compares with the headless back-end.

#include <string>
#include <vector>

#include "sequence.h"

namespace sequences {

struct NamedSequence {
  const char* name;
  const char* what;  // what a person would say it does
  std::vector<Step> steps;
};

const std::vector<NamedSequence>& Catalogue();
const NamedSequence* FindSequence(const char* name);
// The steps a command line's word names: a sequence of the catalogue, or steps written out
// (StepsWord); false if it names neither.
bool StepsNamed(const std::string& word, std::vector<Step>& steps);

}  // namespace sequences
