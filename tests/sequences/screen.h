#pragma once
// What a person sees of a program that plays sequences, the same on every system: its
// windows (by title; each title begins with its form's slot name), their controls in tab
// order, which window is active and which of its controls has the keyboard, and the open
// message. Each system reads it its own way, through its own calls; the replay compares the
// text of the real systems' screens with the headless back-end's for the same sequence.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace sequences {

// The least side, in the pixels of the replay's 144 per inch, of a control whose size the
// replay compares (the difference "least-control-size"): GTK makes no widget smaller than
// its content, each side comfortably above what it makes with the systems' own font: a
// label about 20 x 27, a check box, its box and a line of text with their spacing, 31 high
// on Wayland.
constexpr int kLeastComparedSide = 30;
constexpr int kLeastComparedCheckBoxSide = 36;

struct SeenControl {
  std::string kind;  // "button", "label" or "check box"
  std::string text;  // the caption, "&" marking the access key as the toolkit writes it
  int left = 0, top = 0, width = 0, height = 0;  // in the window's client area, in pixels
  bool shown = true;
  bool enabled = true;
  bool sizeLeftOut = false;  // by a difference (kDifferences)
  // What only its class shows ("checked", "unchecked"), empty for a class with nothing of
  // its own.
  std::string state{};
};

struct SeenWindow {
  std::string title;
  bool shown = true;
  bool enabled = true;
  int clientWidth = 0, clientHeight = 0;
  std::vector<SeenControl> controls;                  // in tab order
  bool enabledLeftOut = false, widthLeftOut = false;  // by a difference
};

struct SeenDialog {
  std::string text;
  std::string owner;  // the title of the window it stands over; empty: none
};

struct Screen {
  std::vector<SeenWindow> windows;  // sorted by title
  // The window with the keyboard: a window's title, "dialog" for the open message, or
  // empty for none of the program's.
  std::string active;
  // In the active window: the place of the control with the keyboard focus in its tab
  // order, or -1 for the window itself.
  int focus = -1;
  std::vector<SeenDialog> dialogs;                   // open, the innermost last
  bool activeLeftOut = false, focusLeftOut = false;  // by a difference
};

// One line a window, an indented line a control, then the focus and the dialogs:
//   window 'Form1' shown enabled 400x300
//     button '&OK' at 137,12 117x38 shown enabled
//     label 'Label' hidden enabled
//     check box '&Keep' at 12,120 180x37 shown enabled checked
//   active 'Form1', focus on control 1
//   dialog 'Clicked' over 'Form1'
// Only what is on the screen has a place and a size: a hidden window, and a control that is
// hidden or on a hidden window, have none a person could see (nor do the systems keep one
// that means anything: GTK allocates no hidden widget). What a difference leaves out is
// written as left out.
std::string ScreenText(const Screen& screen);

// The differences between the systems that the replay knows of, each with its reason (the
// README lists them) and what it leaves out of a screen, given the screen before it as
// compared (some follow from what was seen earlier in the run).
struct Difference {
  const char* name;
  const char* reason;
  void (*leaveOut)(Screen& screen, const Screen& before);
};
extern const Difference kDifferences[];
extern const std::size_t kDifferenceCount;

// The screens of one run, compared one after another: each one's text, less what the named
// differences leave out of it. Every name is one of kDifferences.
class ComparableScreens {
 public:
  explicit ComparableScreens(std::vector<std::string> differences) : differences_(std::move(differences)) {}
  std::string Text(Screen screen);

 private:
  std::vector<std::string> differences_;
  Screen before_;
};
// Whether every name is one of kDifferences; false, with the first unknown one and the
// known ones in `error`, if not.
bool KnownDifferences(const std::vector<std::string>& names, std::string& error);

}  // namespace sequences
