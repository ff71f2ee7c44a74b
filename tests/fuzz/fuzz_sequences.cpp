// Reads its input as a sequence of calls a program makes and of what a person does
// (tests/sequences/sequence.h), plays it on the headless back-end, and checks the toolkit's
// rules after every step: fields, focus, one modality, the end of the program and what
// every window shows. A rule broken, a crash, a leak or a sanitizer's report is a finding;
// a broken rule is printed with the sequence as steps, not bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "headless_run.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sequences::LoadDescriptions();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<sequences::Step> steps = sequences::Decode(data, size);
  const sequences::Outcome outcome = sequences::RunOnHeadless(steps);
  if (outcome.broken.empty()) return 0;
  std::fprintf(stderr, "the toolkit's rules broken by this sequence:\n%s",
               sequences::Describe(steps).c_str());
  for (const std::string& rule : outcome.broken) std::fprintf(stderr, "  %s\n", rule.c_str());
  std::abort();
}
