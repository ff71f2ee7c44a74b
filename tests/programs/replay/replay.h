#pragma once
// A test-only program that plays one sequence (tests/sequences) on the system it is built
// for, and after each step writes what a person sees on standard output in the form the
// headless run writes it, for the end-to-end suites to compare:
//
//   hellobutton_replay NAME|steps=HEX [DIFFERENCE...]
//
// NAME is a sequence of the catalogue, steps=HEX one written out (a generated one, say:
// sequence_tool generate SEED); each DIFFERENCE names a known difference between
// the systems (sequences::kDifferences) that is left out of what is written. The steps are
// played from a system timer, which fires in an open message's loop too; what a step did
// is looked at once the system has settled, through the system's own calls (its windows,
// their widgets, focus and activation), never through the back-end's records. A person's
// input is made through the system's own event path. The program ends as the sequence
// ends it, or, once every step is played, as a person would end it: each open message
// answered, then Terminate.

#include <memory>
#include <string>
#include <vector>

#include "driver.h"
#include "screen.h"

namespace replay {

// What the replay does through the system it runs on.
class System {
 public:
  virtual ~System() = default;
  // The person at the screen, whose input goes through the system's own event path.
  virtual sequences::Person& User() = 0;
  // Calls `tick` once, `milliseconds` from now, from whichever event loop runs then: the
  // program's own, or an open message's.
  virtual void After(int milliseconds, void (*tick)()) = 0;
  // Whether the system has done what it was asked: no event waits to be handled and every
  // window shown is on the screen.
  virtual bool Settled() = 0;
  // What a person sees now, read through the system's own calls.
  virtual sequences::Screen Look() = 0;
};

// The system's own, defined by the program's system file (gtk_system.cpp, win32_system.cpp).
std::unique_ptr<System> MakeSystem();

// The command line, read before the toolkit starts: false, with the reason, if it names no
// sequence of the catalogue nor steps written out, or an unknown difference.
bool Configure(const std::vector<std::string>& arguments, std::string& error);
// The program's main sequence: Form1 shown, the steps played, the event loop run to the end.
void MainSequence();

}  // namespace replay
