#pragma once
// Plays a sequence on the headless back-end and checks the toolkit's rules after every
// step: what the sequence fuzzer runs for each input, and the unit test for each of its
// findings.

#include <functional>
#include <string>
#include <vector>

#include "screen.h"
#include "sequence.h"

namespace sequences {

struct Outcome {
  int exitCode = -1;
  // Each rule found broken, with the step after which it was ("after step 4 (click
  // Form1.Button1): ..."); empty when all held.
  std::vector<std::string> broken;
  // What a person would see after each step, for each step after which the program still
  // ran.
  std::vector<Screen> screens;
};

// The stored descriptions of the sequences' forms, read from the build once.
void LoadDescriptions();

class Driver;
// Called before each step is played, with its index and the program as it stands then
// (the steps joined in one callback all before the first of them is played).
using BeforeStep = std::function<void(std::size_t index, const Driver& driver)>;

Outcome RunOnHeadless(const std::vector<Step>& steps, const BeforeStep& beforeStep = {});

}  // namespace sequences
