// The text of what a person sees, and what of it the replay compares.

#include "screen.h"

#include <algorithm>
#include <iterator>

namespace sequences {

const Difference kDifferences[] = {
    {"placeholder", "no difference is known yet"},
};
const std::size_t kDifferenceCount = std::size(kDifferences);

namespace {

std::string Flag(bool on, const char* yes, const char* no) { return on ? yes : no; }

}  // namespace

std::string ScreenText(const Screen& screen) {
  std::string text;
  for (const SeenWindow& w : screen.windows) {
    text += "window '" + w.title + "' " + Flag(w.shown, "shown", "hidden") + " " +
            Flag(w.enabled, "enabled", "disabled") + " " + std::to_string(w.clientWidth) + "x" +
            std::to_string(w.clientHeight) + "\n";
    for (const SeenControl& c : w.controls) {
      text += "  " + c.kind + " '" + c.text + "' at " + std::to_string(c.left) + "," + std::to_string(c.top) +
              " " + std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
              Flag(c.shown, "shown", "hidden") + " " + Flag(c.enabled, "enabled", "disabled") + "\n";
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
  (void)differences;
  std::sort(screen.windows.begin(), screen.windows.end(),
            [](const SeenWindow& a, const SeenWindow& b) { return a.title < b.title; });
  return ScreenText(screen);
}

}  // namespace sequences
