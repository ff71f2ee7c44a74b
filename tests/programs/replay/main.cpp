// The replay's process entry: the command line checked, then the program on the toolkit.

#include <cstdio>
#include <string>
#include <vector>

#include "replay.h"
#include "toolkit/application.h"

int main(int argc, char** argv) {
  // The sequence's name and the differences' are plain ASCII words, the same in any code page.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string error;
  if (!replay::Configure(arguments, error)) {
    std::fprintf(stderr, "hellobutton_replay: %s\n", error.c_str());
    return 2;
  }
  return toolkit::RunProgram(replay::MainSequence, argc, argv);
}
