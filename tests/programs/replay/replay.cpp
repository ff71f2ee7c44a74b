// The replay's course, the same on every system: the steps played group by group from a
// system timer, each looked at once the system has settled, and written out.

#include "replay.h"

#include <cstdio>
#include <exception>

#include "catalogue.h"
#include "toolkit/application.h"

using toolkit::Application;
using toolkit::Halt;
using namespace sequences;

namespace replay {
namespace {

// How often the screen is looked at while the system settles, how many looks in a row must
// agree before it counts as settled, and how long it may take at most: a screen still
// changing then is written as it is, and the comparison shows what it was doing.
constexpr int kPollMilliseconds = 20;
constexpr int kAgreeingLooks = 4;
constexpr int kMostLooks = 150;
// The exit code of a replay that could not go on (the system failed it; never the program).
constexpr int kReplayFailed = 3;

struct Settings {
  std::vector<sequences::Step> steps;
  std::vector<std::string> differences;
};
Settings settings;

class Run {
 public:
  Run()
      : steps_(settings.steps),
        groups_(Groups(steps_)),
        system_(MakeSystem()),
        screens_(settings.differences) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  void Start() { system_->After(kPollMilliseconds, &Run::Tick); }
  static void Tick();

 private:
  void Step();
  // Whether the screen has settled since the last group was played.
  bool Settled();
  void Write();

  const std::vector<sequences::Step> steps_;
  const std::vector<Group> groups_;
  std::unique_ptr<System> system_;
  ComparableScreens screens_;
  Driver driver_;
  std::size_t nextGroup_ = 0;
  std::size_t played_ = 0;   // steps played so far
  std::size_t written_ = 0;  // steps whose screen is written
  bool looking_ = true;      // the screen is settling: at the start, and after each group
  sequences::Screen seen_;   // the last look while settling
  std::string seenText_;
  int agreeing_ = 0;
  int looks_ = 0;
};

Run* current = nullptr;

void Run::Tick() {
  try {
    // A program that is ending goes on showing its open messages until they are answered.
    if (current != nullptr && Application != nullptr &&
        (!Application->Terminated() || Application->ModalDialogOpen())) {
      current->Step();
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "hellobutton_replay: %s\n", error.what());
    Halt(kReplayFailed);
  }
}

void Run::Step() {
  if (looking_) {
    if (!Settled()) {
      system_->After(kPollMilliseconds, &Run::Tick);
      return;
    }
    Write();
  }
  // The timer is set before a group is played: a click may open a message whose loop the
  // group's call waits in, and the next steps are played from there.
  if (nextGroup_ < groups_.size()) {
    const Group group = groups_[nextGroup_++];
    played_ = group.end;
    looking_ = true;
    system_->After(kPollMilliseconds, &Run::Tick);
    driver_.PlayTogether(steps_.data() + group.begin, steps_.data() + group.end, system_->User());
    return;
  }
  // Every step played: a person ends the program, answering each open message first.
  if (Application->ModalDialogOpen()) {
    system_->After(kPollMilliseconds, &Run::Tick);
    system_->User().Answer(0);
    return;
  }
  driver_.Play({Op::Terminate, 0, 0, false}, system_->User());
}

bool Run::Settled() {
  ++looks_;
  if (!system_->Settled() && looks_ < kMostLooks) {
    agreeing_ = 0;
    return false;
  }
  sequences::Screen screen = system_->Look();
  const std::string text = ScreenText(screen);
  agreeing_ = text == seenText_ ? agreeing_ + 1 : 1;
  seenText_ = text;
  seen_ = std::move(screen);
  if (agreeing_ < kAgreeingLooks && looks_ < kMostLooks) return false;
  if (looks_ >= kMostLooks) {
    std::fprintf(stderr, "hellobutton_replay: the screen was still changing %d ms after step %zu\n",
                 kMostLooks * kPollMilliseconds, played_);
  }
  return true;
}

void Run::Write() {
  // Each step of a group is seen alike, after the last of them, as the headless run sees it.
  for (; written_ < played_; ++written_) {
    std::fputs((Heading(steps_, written_) + screens_.Text(seen_)).c_str(), stdout);
  }
  std::fflush(stdout);
  looking_ = false;
  seenText_.clear();
  agreeing_ = 0;
  looks_ = 0;
}

}  // namespace

bool Configure(const std::vector<std::string>& arguments, std::string& error) {
  std::vector<std::string> words;
  for (const std::string& argument : arguments) {
    if (argument.rfind("--debug-log=", 0) != 0) words.push_back(argument);  // the toolkit's own
  }
  if (words.empty()) {
    error = "usage: hellobutton_replay SEQUENCE|steps=HEX [DIFFERENCE...]";
    return false;
  }
  if (!StepsNamed(words[0], settings.steps)) {
    error = "no sequence named '" + words[0] + "' in the catalogue, nor steps written out";
    return false;
  }
  if (!ReplayableOnEverySystem(settings.steps)) {
    error = "the sequence '" + words[0] + "' is played on the headless back-end alone";
    return false;
  }
  settings.differences.assign(words.begin() + 1, words.end());
  return KnownDifferences(settings.differences, error);
}

void MainSequence() {
  Run run;
  current = &run;
  // The first look waits for the main window to settle; the first step follows it.
  run.Start();
  Driver::MainSequence();
  current = nullptr;
}

}  // namespace replay
