#pragma once
// What a person sees of a program that plays sequences, the same on every system: its
// windows (by title; each title begins with its form's slot name), their controls in tab
// order, which window is active and which of its controls has the keyboard, and the open
// message. Each system reads it its own way, through its own calls; the replay compares the
// text of the real systems' screens with the headless back-end's for the same sequence.

#include <cstddef>
#include <string>
#include <vector>

namespace sequences {

struct SeenControl {
  std::string kind;  // "button" or "label"
  std::string text;  // the caption, "&" marking the access key as the toolkit writes it
  int left = 0, top = 0, width = 0, height = 0;  // in the window's client area, in pixels
  bool shown = true;
  bool enabled = true;
};

struct SeenWindow {
  std::string title;
  bool shown = true;
  bool enabled = true;
  int clientWidth = 0, clientHeight = 0;
  std::vector<SeenControl> controls;  // in tab order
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
  std::vector<SeenDialog> dialogs;  // open, the innermost last
};

// One line a window, an indented line a control, then the focus and the dialogs:
//   window 'Form1' shown enabled 400x300
//     button '&OK' at 137,12 117x38 shown enabled
//     label 'Label' hidden enabled
//   active 'Form1', focus on control 1
//   dialog 'Clicked' over 'Form1'
// Only what is on the screen has a place and a size: a hidden window, and a control that is
// hidden or on a hidden window, have none a person could see (nor do the systems keep one
// that means anything: GTK allocates no hidden widget).
std::string ScreenText(const Screen& screen);

// The differences between the systems that the replay knows of, each with its reason (the
// README lists them) and what of a screen it leaves out of the comparison.
struct Difference {
  const char* name;
  const char* reason;
  void (*leaveOut)(Screen& screen);
};
extern const Difference kDifferences[];
extern const std::size_t kDifferenceCount;

// What of a screen the systems named by `differences` show alike: the screen's text with
// what each difference leaves out left out. Every name is one of kDifferences.
std::string ComparableText(Screen screen, const std::vector<std::string>& differences);
// Whether every name is one of kDifferences; false, with the first unknown one and the
// known ones in `error`, if not.
bool KnownDifferences(const std::vector<std::string>& names, std::string& error);

}  // namespace sequences
