// sequence_tool seeds DIR      writes each sequence of the catalogue to DIR/<name>, in bytes
// sequence_tool list           names the catalogue's sequences that the real systems play
//                              (ReplayableOnEverySystem), one a line
// sequence_tool list --all     names every sequence of the catalogue, the headless-only too
// sequence_tool play NAME|FILE|steps=HEX [DIFFERENCE...]
//                              plays a sequence on the headless back-end and prints its steps,
//                              what a person sees after each (less what each named difference
//                              between the systems leaves out), the exit code, and any rule
//                              found broken; exit code 1 if one was.
// sequence_tool generate SEED  prints the sequence the seed (a decimal number) generates as a
//                              word, steps=HEX, that play and hellobutton_replay take
// sequence_tool playable NAME|steps=HEX
//                              exit code 0 if every system plays the sequence alike, else 1
//                              and the first step that it cannot play alike, and why
// sequence_tool row NAME|steps=HEX ROWNAME
//                              prints the sequence's steps and a row of the catalogue that
//                              holds them, named ROWNAME

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "catalogue.h"
#include "generator.h"
#include "headless_run.h"

using namespace sequences;

namespace {

int Usage() {
  std::fputs(
      "usage: sequence_tool seeds DIR | list [--all] | play NAME|FILE|steps=HEX [DIFFERENCE...] | generate "
      "SEED |\n"
      "       playable NAME|steps=HEX | row NAME|steps=HEX ROWNAME\n",
      stderr);
  return 2;
}

bool ReadSeed(const char* text, std::uint64_t& seed) {
  char* end = nullptr;
  seed = std::strtoull(text, &end, 10);
  return *text != '\0' && *end == '\0' && *text != '-';
}

int Named(const char* word, std::vector<Step>& steps) {
  if (StepsNamed(word, steps)) return 0;
  std::cerr << "sequence_tool: no sequence named " << word << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "list" && (argc == 2 || (argc == 3 && std::string(argv[2]) == "--all"))) {
    for (const NamedSequence& s : Catalogue()) {
      if (argc == 3 || ReplayableOnEverySystem(s.steps)) std::cout << s.name << "\n";
    }
    return 0;
  }
  if (command == "seeds" && argc == 3) {
    for (const NamedSequence& s : Catalogue()) {
      const std::vector<std::uint8_t> bytes = Encode(s.steps);
      std::ofstream out(std::string(argv[2]) + "/" + s.name, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      if (!out) {
        std::cerr << "sequence_tool: cannot write " << argv[2] << "/" << s.name << "\n";
        return 1;
      }
    }
    return 0;
  }
  if (command == "generate" && argc == 3) {
    std::uint64_t seed = 0;
    if (!ReadSeed(argv[2], seed)) return Usage();
    std::cout << StepsWord(Generate(seed)) << "\n";
    return 0;
  }
  if (command == "playable" && argc == 3) {
    std::vector<Step> steps;
    if (const int failed = Named(argv[2], steps)) return failed;
    const std::string why = Unplayable(steps);
    if (why.empty()) return 0;
    std::cout << why << "\n";
    return 1;
  }
  if (command == "row" && argc == 4) {
    std::vector<Step> steps;
    if (const int failed = Named(argv[2], steps)) return failed;
    std::cout << Describe(steps) << CatalogueRow(steps, argv[3]);
    return 0;
  }
  if (command == "play" && argc >= 3) {
    const std::vector<std::string> differences(argv + 3, argv + argc);
    std::string error;
    if (!KnownDifferences(differences, error)) {
      std::cerr << "sequence_tool: " << error << "\n";
      return 2;
    }
    std::vector<Step> steps;
    if (!StepsNamed(argv[2], steps)) {
      std::ifstream in(argv[2], std::ios::binary);
      if (!in) {
        std::cerr << "sequence_tool: no sequence or file named " << argv[2] << "\n";
        return 2;
      }
      const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>()};
      steps = Decode(bytes.data(), bytes.size());
    }
    const Outcome outcome = RunOnHeadless(steps);
    ComparableScreens screens(differences);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      std::cout << Heading(steps, i);
      if (i < outcome.screens.size()) std::cout << screens.Text(outcome.screens[i]);
    }
    std::cout << "exit code " << outcome.exitCode << "\n";
    for (const std::string& broken : outcome.broken) std::cout << "BROKEN " << broken << "\n";
    return outcome.broken.empty() ? 0 : 1;
  }
  return Usage();
}
