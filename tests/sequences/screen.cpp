// The text of what a person sees, and what of it the replay compares.

#include "screen.h"

#include <algorithm>
#include <iterator>

namespace sequences {
namespace {

// The client width below which the systems make a window wider than asked, in the pixels
// of the replay's 144 per inch: comfortably above what they make (about 150) and below
// every width the catalogue asks for otherwise. A control's: kLeastComparedSide.
constexpr int kLeastWindowWidth = 200;

// Counts what is visible, enabled or not. More than one shown window is what makes the active
// window ambiguous in the rule that follows a message.
int ShownWindows(const Screen& screen) {
  return static_cast<int>(std::count_if(screen.windows.begin(), screen.windows.end(),
                                        [](const SeenWindow& w) { return w.shown; }));
}

// The unnamed second parameter is the screen before. This rule has no need of it, but every rule
// keeps the signature that the leaveOut pointer in kDifferences demands.
void WhileAMessageIsOpenWindowsEnabled(Screen& screen, const Screen&) {
  if (screen.dialogs.empty()) return;
  for (SeenWindow& w : screen.windows) w.enabledLeftOut = true;
}

// Leaves `active` itself as it was and only raises the flag; ScreenText then writes the same fixed
// words whatever the window is.
void WhileAMessageIsOpenTheActiveWindow(Screen& screen, const Screen&) {
  if (!screen.dialogs.empty()) screen.activeLeftOut = true;
}

// The windows shown now that were not shown on the screen before; none on the first screen,
// which has none before it.
int NewlyShownWindows(const Screen& screen, const Screen& before) {
  // Without this, every window shown on the first screen would count as new, and a program that
  // starts with two windows would lose the comparison of its active window.
  if (before.windows.empty()) return 0;
  return static_cast<int>(
      std::count_if(screen.windows.begin(), screen.windows.end(), [&](const SeenWindow& w) {
        // Windows are matched by title, and a window that was there but hidden counts as new. If
        // only Form1 was shown and now Form1, Form2 and Form3 are, the result is 2.
        return w.shown && std::none_of(before.windows.begin(), before.windows.end(),
                                       [&](const SeenWindow& b) { return b.shown && b.title == w.title; });
      }));
}

// Once a message has closed among several windows, or several windows have been shown in
// one call, until one window alone is shown or a message is open again (when the rule
// above, or none, takes over).
void AfterAMessageAmongWindowsTheActiveWindow(Screen& screen, const Screen& before) {
  // before.activeLeftOut carries the rule from screen to screen: the message or the joint showing
  // is seen on one screen only, but the doubt lasts. It works because ComparableScreens stores a
  // screen after its flags are set. The flag counts here whichever difference raised it.
  const bool picked =
      !before.dialogs.empty() || before.activeLeftOut || NewlyShownWindows(screen, before) > 1;
  // With one shown window the flag stays false, and that ends the chain: the next screen finds no
  // flag on the one before and compares the active window again, even when a second window is
  // shown by then.
  if (screen.dialogs.empty() && picked && ShownWindows(screen) > 1) screen.activeLeftOut = true;
}

// A width of 199 is left out and 200 is compared. The height stays compared in either case, and
// for a hidden window the flag has no effect, since ScreenText writes no size for it.
void ClientWidthOfNarrowWindows(Screen& screen, const Screen&) {
  for (SeenWindow& w : screen.windows) w.widthLeftOut = w.clientWidth < kLeastWindowWidth;
}

void SizeOfSmallControls(Screen& screen, const Screen&) {
  for (SeenWindow& w : screen.windows) {
    for (SeenControl& c : w.controls) {
      // The kind is compared with the exact words that SeenControl lists. A check box reported
      // under another spelling would be held to the lower limit of 30 instead of 36.
      const int least = c.kind == "check box" ? kLeastComparedCheckBoxSide : kLeastComparedSide;
      // One short side leaves out both, since the text has a single place for the size: a label of
      // 80x27 becomes "(small)", and so does a check box of 180x35, while one of 180x37 is
      // compared.
      c.sizeLeftOut = c.width < least || c.height < least;
    }
  }
}

void ActiveAmongDisabledWindows(Screen& screen, const Screen&) {
  if (!screen.dialogs.empty()) return;
  // Hidden windows don't count, even enabled ones. With no window shown at all the answer is also
  // false, so the active window is left out then too.
  const bool enabledShown = std::any_of(screen.windows.begin(), screen.windows.end(),
                                        [](const SeenWindow& w) { return w.shown && w.enabled; });
  if (!enabledShown) screen.activeLeftOut = true;
}

// The active window is found by its title. The flag matters only where ScreenText writes a focus,
// so not when the active window is itself left out.
void FocusInADisabledActiveWindow(Screen& screen, const Screen&) {
  for (const SeenWindow& w : screen.windows) {
    if (w.title == screen.active && !w.enabled) screen.focusLeftOut = true;
  }
}

// GTK marks a caption's access key with its own "_" mnemonic, and "__" is its literal "_":
// an access key "_" cannot be marked there.
void AccessKeyUnderscore(Screen& screen, const Screen&) {
  // Unlike the other rules this one edits the text instead of raising a flag, so "&_x" and "_x"
  // come out the same and no mark of the omission is left in the line.
  for (SeenWindow& w : screen.windows) {
    for (SeenControl& c : w.controls) {
      // Testing at + 1 against the size keeps the look at the next character in bounds, and an
      // empty caption or a lone "&" at the end passes through unchanged.
      for (std::size_t at = 0; at + 1 < c.text.size(); ++at) {
        if (c.text[at] != '&') continue;
        if (c.text[at + 1] == '&') {
          // Stepping over the second "&" keeps it from being read as a marker: in "&&_x" nothing
          // is erased, because its underscore is no access key.
          ++at;  // "&&": a literal "&"
          continue;
        }
        if (c.text[at + 1] == '_') c.text.erase(at, 1);
        break;  // only the first single "&" marks a key
      }
    }
  }
}

std::string Flag(bool on, const char* yes, const char* no) { return on ? yes : no; }

}  // namespace

// A run selects entries by the exact name, so renaming one breaks the callers that pass it. The
// order here only decides the order in which KnownDifferences lists the names.
const Difference kDifferences[] = {
    {"message-disables-windows",
     "Windows holds the other windows under an open message by disabling them: the message box disables "
     "its owner, the back-end every other shown window. GTK holds them with the message's input grab and "
     "leaves them enabled. While a message is open, whether a window is enabled is not compared.",
     &WhileAMessageIsOpenWindowsEnabled},
    {"held-window-activates",
     "GTK holds the other windows under an open message with its input grab only: the window manager, or "
     "the compositor, still activates a window a person clicks, which then takes no input. Windows cannot "
     "activate a disabled window. While a message is open, which window is active is not compared.",
     &WhileAMessageIsOpenTheActiveWindow},
    {"compositor-picks-active-window",
     "When a message closes, weston gives the keyboard to the window on top of the others, which need not "
     "be the message's owner (an X11 window manager gives it to the message's parent, Windows to its "
     "owner); when several windows are shown in one call, to the one whose window is drawn last, which "
     "need not be the one shown last; and no Wayland client can ask it to activate another: weston 10 has "
     "no activation protocol. Once a message has closed, or several windows have been shown at once, while "
     "several windows are shown, which of them is active is not compared while they are.",
     &AfterAMessageAmongWindowsTheActiveWindow},
    {"least-window-width",
     "Windows makes no top-level window narrower than its title bar's buttons need (its least tracking "
     "size), nor does GTK on Wayland, where it draws the title bar itself; an X11 window manager leaves "
     "the client area as asked. The client width of a window under 200 pixels is not compared.",
     &ClientWidthOfNarrowWindows},
    {"least-control-size",
     "GTK allocates no widget less than its content needs: a label at least one line of its text high "
     "and an ellipsis wide, a button that and its frame, a check box its box and a line of text. Windows "
     "clips a control to any size. The size of a control under 30 pixels either way (a check box: 36) is "
     "not compared, its place is.",
     &SizeOfSmallControls},
    {"disabled-window-holds-no-focus",
     "GTK takes the keyboard focus from every widget of an insensitive window, and Windows moves none into "
     "a disabled window (SetFocus fails there; the focus stays where it was, a hidden control too): the "
     "back-ends keep the focus the core gives meanwhile and put it on the window once the form is enabled "
     "again. In a disabled active window, where the focus is is not compared.",
     &FocusInADisabledActiveWindow},
    {"underscore-access-key-unmarked",
     "GTK marks an access key with its own mnemonic, an underscore before the character, and reads two "
     "underscores as a literal one: no mnemonic can mark an underscore, so a caption whose access key is "
     "'_' ('&_x') shows '_x' with nothing marked, while the key still works. Whether an underscore is "
     "marked as the access key is not compared: the '&' before it is left out of every caption.",
     &AccessKeyUnderscore},
    {"disabled-window-not-activated",
     "Windows activates no disabled window: when the active window goes and every window left shown is "
     "disabled, none is active, where an X11 window manager and the headless back-end activate one. While "
     "no shown window is enabled and no message is open, which window is active is not compared.",
     &ActiveAmongDisabledWindows},
};
// Has to be computed here, where the initializer is visible: the header declares the array without
// a bound, so std::size can't be used on it elsewhere.
const std::size_t kDifferenceCount = std::size(kDifferences);

namespace {

// The result points into the static table, so it stays valid for the whole run and isn't to be
// freed. An unknown name gives null, which both callers test.
const Difference* FindDifference(const std::string& name) {
  for (const Difference& d : kDifferences) {
    if (name == d.name) return &d;
  }
  return nullptr;
}

}  // namespace

// The replay compares this text as it is, so any change of wording or spacing has to reach both
// sides of a comparison. Windows are written in the order given; sorting is left to the caller.
std::string ScreenText(const Screen& screen) {
  std::string text;
  for (const SeenWindow& w : screen.windows) {
    text += "window '" + w.title + "' " + Flag(w.shown, "shown", "hidden") + " " +
            (w.enabledLeftOut ? "(enabled left out)" : Flag(w.enabled, "enabled", "disabled"));
    if (w.shown) {
      text += " " + (w.widthLeftOut ? std::string("(narrow)") : std::to_string(w.clientWidth)) + "x" +
              std::to_string(w.clientHeight);
    }
    text += "\n";
    for (const SeenControl& c : w.controls) {
      // A control counts as shown only if its window is too. A control with its own flag set in a
      // hidden window is therefore written as hidden, without place or size.
      const bool shown = w.shown && c.shown;
      text += "  " + c.kind + " '" + c.text + "'";
      if (shown) {
        text += " at " + std::to_string(c.left) + "," + std::to_string(c.top) + " " +
                (c.sizeLeftOut ? std::string("(small)")
                               : std::to_string(c.width) + "x" + std::to_string(c.height));
      }
      text += " " + Flag(shown, "shown", "hidden") + " " + Flag(c.enabled, "enabled", "disabled") +
              (c.state.empty() ? "" : " " + c.state) + "\n";
    }
  }
  if (screen.activeLeftOut) {
    text += "(which window is active left out)";
  } else {
    text += screen.active.empty() ? std::string("no window of the program is active")
                                  : "active '" + screen.active + "'";
    // An open message has no place in a form's tab order, so a focus is written only for a window
    // of the program.
    if (!screen.active.empty() && screen.active != "dialog") {
      // The left-out flag is tested first, so that neither a control's number nor the -1 of the
      // window itself gets into the text.
      text += screen.focusLeftOut ? std::string(", (focus left out)")
              : screen.focus < 0  ? std::string(", focus on the window itself")
                                  : ", focus on control " + std::to_string(screen.focus);
    }
  }
  text += "\n";
  for (const SeenDialog& d : screen.dialogs) {
    text += "dialog '" + d.text + "' over " +
            (d.owner.empty() ? std::string("no window") : "'" + d.owner + "'") + "\n";
  }
  return text;
}

// Takes its own copy, which it sorts and marks. Call it once for each screen and in the order of
// the run, because the rules look back at the screen before; two runs being compared need an
// object each.
std::string ComparableScreens::Text(Screen screen) {
  std::sort(screen.windows.begin(), screen.windows.end(),
            [](const SeenWindow& a, const SeenWindow& b) { return a.title < b.title; });
  // The order of the names has no effect: no rule reads on the current screen what another one
  // changes. A name that isn't found is passed over silently, so check the names with
  // KnownDifferences first.
  for (const std::string& name : differences_) {
    if (const Difference* d = FindDifference(name)) d->leaveOut(screen, before_);
  }
  // Stored after the rules have run, so the flags are kept with it. Storing the screen as it came
  // in would end the rule on closed messages one screen too early.
  before_ = screen;
  return ScreenText(screen);
}

// Stops at the first unknown name. `error` is written only on failure, and an empty list is
// accepted.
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
