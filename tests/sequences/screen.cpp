// The text of what a person sees, and what of it the replay compares.

#include "screen.h"

#include <algorithm>
#include <iterator>

namespace sequences {

const Difference kDifferences[] = {
    {"placeholder", "no difference is known yet", [](Screen&) {}},
};
const std::size_t kDifferenceCount = std::size(kDifferences);

namespace {

std::string Flag(bool on, const char* yes, const char* no) { return on ? yes : no; }

const Difference* FindDifference(const std::string& name) {
  for (const Difference& d : kDifferences) {
    if (name == d.name) return &d;
  }
  return nullptr;
}

}  // namespace

std::string ScreenText(const Screen& screen) {
  std::string text;
  for (const SeenWindow& w : screen.windows) {
    text += "window '" + w.title + "' " + Flag(w.shown, "shown", "hidden") + " " +
            Flag(w.enabled, "enabled", "disabled") +
            (w.shown ? " " + std::to_string(w.clientWidth) + "x" + std::to_string(w.clientHeight) : "") + "\n";
    for (const SeenControl& c : w.controls) {
      const bool shown = w.shown && c.shown;
      text += "  " + c.kind + " '" + c.text + "'" +
              (shown ? " at " + std::to_string(c.left) + "," + std::to_string(c.top) + " " +
                           std::to_string(c.width) + "x" + std::to_string(c.height)
                     : "") +
              " " + Flag(shown, "shown", "hidden") + " " + Flag(c.enabled, "enabled", "disabled") + "\n";
    }
  }
  text += screen.active.empty() ? std::string("no window of the program is active")
                                : "active '" + screen.active + "'";
  if (!screen.active.empty() && screen.active != "dialog") {
    text += screen.focus < 0 ? ", focus on the window itself" : ", focus on control " + std::to_string(screen.focus);
  }
  text += "\n";
  for (const SeenDialog& d : screen.dialogs) {
    text += "dialog '" + d.text + "' over " + (d.owner.empty() ? std::string("no window") : "'" + d.owner + "'") + "\n";
  }
  return text;
}

std::string ComparableText(Screen screen, const std::vector<std::string>& differences) {
  for (const std::string& name : differences) {
    if (const Difference* d = FindDifference(name)) d->leaveOut(screen);
  }
  std::sort(screen.windows.begin(), screen.windows.end(),
            [](const SeenWindow& a, const SeenWindow& b) { return a.title < b.title; });
  return ScreenText(screen);
}

bool KnownDifferences(const std::vector<std::string>& names, std::string& error) {
  for (const std::string& name : names) {
    if (FindDifference(name) != nullptr) continue;
    error = "no difference named '" + name + "'; the known ones:";
    for (const Difference& d : kDifferences) error += std::string(" ") + d.name;
    return false;
  }
  return true;
}

}  // namespace sequences
