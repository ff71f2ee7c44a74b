// Sequences from a seed, each step one that every system plays alike.

#include "generator.h"

#include <cstdlib>
#include <iterator>

#include "driver.h"
#include "headless_run.h"
#include "toolkit/application.h"

using namespace toolkit;

namespace sequences {

std::uint64_t SeededNumbers::Next() {
  state_ += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

unsigned SeededNumbers::Below(unsigned count) { return static_cast<unsigned>(Next() % count); }

namespace {

Step Made(Op op, unsigned a, unsigned b = 0) {
  return {op, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), false};
}

// The forms a step may end without ending the program: the second and the third.
unsigned OtherForm(SeededNumbers& n) { return 1 + n.Below(2); }
unsigned AnyForm(SeededNumbers& n) { return n.Below(kFormSlots); }
unsigned AnyControl(SeededNumbers& n) { return n.Below(kControlSlots); }
// The slots of controls added from code (AddControl).
constexpr unsigned kExtraSlots[] = {3, 4, 7, 8, 9, 10};
// A control that runs a handler when clicked, mostly: two times in three a button of the
// descriptions (Form1.Button1, Form1.Button2, Form2.Button1), so that clicks often meet the
// handlers set before them; else an added control, or one time in eight a label.
unsigned ClickableControl(SeededNumbers& n) {
  constexpr unsigned kButtons[] = {0, 1, 5};
  constexpr unsigned kLabels[] = {2, 6};
  const unsigned which = n.Below(24);
  return which < 16   ? kButtons[n.Below(std::size(kButtons))]
         : which < 21 ? kExtraSlots[n.Below(std::size(kExtraSlots))]
                      : kLabels[n.Below(std::size(kLabels))];
}
unsigned AnyTarget(SeededNumbers& n) { return n.Below(kTargets); }

// A window's client area narrower than this (in the pixels of the replay's 144 per inch)
// is widened by Windows and by GTK on Wayland, and a click on its right-hand part lands
// there alone: a form is only ever given a rectangle at least this wide.
constexpr int kLeastFormWidth = 200;
constexpr int kReplayPixelsPerInch = 144;
constexpr int kDesignPixelsPerInch = 120;

bool WideEnough(const Rectangle& r) {
  return r.width * kReplayPixelsPerInch / kDesignPixelsPerInch >= kLeastFormWidth;
}

Step Bounds(SeededNumbers& n) {
  const unsigned target = AnyTarget(n);
  unsigned rectangle = n.Below(static_cast<unsigned>(kRectangleCount));
  if (target >= static_cast<unsigned>(kControlSlots)) {
    while (!WideEnough(kRectangles[rectangle])) rectangle = (rectangle + 1) % kRectangleCount;
  }
  return Made(Op::SetBounds, target, rectangle);
}

}  // namespace

// How often each kind of step comes, and its numbers. Clicks and handlers come most, so
// that handlers run; what ends the program comes seldom, so that sequences go on.
const GeneratedKind kGeneratedKinds[] = {
    {Op::CreateForm, 6, [](SeededNumbers& n) { return Made(Op::CreateForm, OtherForm(n)); }},
    {Op::ShowForm, 6, [](SeededNumbers& n) { return Made(Op::ShowForm, AnyForm(n)); }},
    {Op::HideForm, 2, [](SeededNumbers& n) { return Made(Op::HideForm, AnyForm(n)); }},
    {Op::CloseForm, 2, [](SeededNumbers& n) { return Made(Op::CloseForm, OtherForm(n)); }},
    {Op::FreeForm, 1, [](SeededNumbers& n) { return Made(Op::FreeForm, OtherForm(n)); }},
    {Op::ReleaseForm, 1, [](SeededNumbers& n) { return Made(Op::ReleaseForm, OtherForm(n)); }},
    {Op::AddControl, 5,
     [](SeededNumbers& n) {
       return Made(Op::AddControl, kExtraSlots[n.Below(std::size(kExtraSlots))], n.Below(4));
     }},
    {Op::SetParent, 3,
     [](SeededNumbers& n) { return Made(Op::SetParent, AnyControl(n), n.Below(kFormSlots + 1)); }},
    {Op::Rename, 2,
     [](SeededNumbers& n) {
       return Made(Op::Rename, AnyControl(n), n.Below(static_cast<unsigned>(kNameCount)));
     }},
    {Op::FreeControl, 2, [](SeededNumbers& n) { return Made(Op::FreeControl, AnyControl(n)); }},
    {Op::ReleaseControl, 2, [](SeededNumbers& n) { return Made(Op::ReleaseControl, AnyControl(n)); }},
    {Op::SetVisible, 4, [](SeededNumbers& n) { return Made(Op::SetVisible, AnyTarget(n), n.Below(2)); }},
    {Op::SetEnabled, 4, [](SeededNumbers& n) { return Made(Op::SetEnabled, AnyTarget(n), n.Below(2)); }},
    {Op::SetFocus, 4, [](SeededNumbers& n) { return Made(Op::SetFocus, AnyControl(n)); }},
    {Op::SetTabOrder, 3,
     [](SeededNumbers& n) {
       return Made(Op::SetTabOrder, AnyControl(n), n.Below(static_cast<unsigned>(kTabOrderCount)));
     }},
    {Op::SetBounds, 4, &Bounds},
    {Op::SetFont, 3,
     [](SeededNumbers& n) {
       return Made(Op::SetFont, AnyTarget(n), n.Below(static_cast<unsigned>(kFontCount)));
     }},
    {Op::SetCaption, 4,
     [](SeededNumbers& n) {
       return Made(Op::SetCaption, AnyTarget(n), n.Below(static_cast<unsigned>(kCaptionCount)));
     }},
    {Op::SetHandler, 5,
     [](SeededNumbers& n) {
       // Half of them open a message, so that what holds the windows then is played.
       constexpr Handler kMessages[] = {Handler::ShowMessage, Handler::Throw, Handler::CloseItsFormAndSayBye,
                                        Handler::MessageThenRelease};
       // A handler that frees its own form while it runs is the headless fuzzer's alone.
       unsigned handler = n.Below(2) == 0 ? static_cast<unsigned>(kMessages[n.Below(std::size(kMessages))])
                                          : n.Below(static_cast<unsigned>(Handler::Count));
       if (handler == static_cast<unsigned>(Handler::FreeItsForm)) handler = static_cast<unsigned>(Handler::Nothing);
       return Made(Op::SetHandler, ClickableControl(n), handler);
     }},
    {Op::Click, 14, [](SeededNumbers& n) { return Made(Op::Click, ClickableControl(n)); }},
    {Op::PressTab, 6, [](SeededNumbers& n) { return Made(Op::PressTab, AnyForm(n)); }},
    {Op::PressSpace, 4, [](SeededNumbers& n) { return Made(Op::PressSpace, AnyForm(n)); }},
    {Op::PressReturn, 3, [](SeededNumbers& n) { return Made(Op::PressReturn, AnyForm(n)); }},
    {Op::PressAccessKey, 3,
     [](SeededNumbers& n) {
       return Made(Op::PressAccessKey, AnyForm(n), n.Below(static_cast<unsigned>(kAccessKeyCount)));
     }},
    {Op::CloseBox, 2, [](SeededNumbers& n) { return Made(Op::CloseBox, OtherForm(n)); }},
    {Op::Answer, 6, [](SeededNumbers& n) { return Made(Op::Answer, 0, n.Below(3)); }},
    {Op::SetChecked, 2, [](SeededNumbers& n) { return Made(Op::SetChecked, AnyControl(n), n.Below(2)); }},
};
const std::size_t kGeneratedKindCount = std::size(kGeneratedKinds);

// What ends the program, which comes only last (anything after it would do nothing), and
// only at the end of some sequences: the rest end as a person ends the replay.
const GeneratedKind kEndingKinds[] = {
    {Op::Terminate, 1, [](SeededNumbers&) { return Made(Op::Terminate, 0); }},
    {Op::EndSession, 1, [](SeededNumbers&) { return Made(Op::EndSession, 0); }},
    {Op::CloseBox, 1, [](SeededNumbers&) { return Made(Op::CloseBox, 0); }},
    {Op::CloseForm, 1, [](SeededNumbers&) { return Made(Op::CloseForm, 0); }},
};
const std::size_t kEndingKindCount = std::size(kEndingKinds);

namespace {

// The access key an "&" marks in a caption ("&&" is a literal "&"), lower case, or 0.
char AccessKeyIn(const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') {
      const char key = caption[i + 1];
      return key >= 'A' && key <= 'Z' ? static_cast<char>(key - 'A' + 'a') : key;
    }
    ++i;
  }
  return 0;
}

bool Contains(const TBounds& b, int x, int y) {
  return x >= b.Left && y >= b.Top && x < b.Left + b.Width && y < b.Top + b.Height;
}

// Whether a person can click the control alike everywhere: it and its window shown and
// enabled, its middle inside the window's client area and under no other control.
const char* WhyNoClick(const TControl* control) {
  if (control == nullptr) return "no control there";
  const TForm* form = control->Parent();
  if (form == nullptr || !form->Visible() || !control->Visible()) return "not on the screen";
  if (!form->Enabled() || !control->Enabled()) return "disabled";
  const TBounds b = control->ShownBounds();
  const TBounds client = form->ShownBounds();
  const int x = b.Left + b.Width / 2, y = b.Top + b.Height / 2;
  if (x < 0 || y < 0 || x >= client.Width || y >= client.Height) return "clipped away by its window";
  for (const TControl* other : form->Controls()) {
    if (other != control && other->Visible() && Contains(other->ShownBounds(), x, y))
      return "under another control";
  }
  return nullptr;
}

const char* WhyNoKey(const Step& step, const TForm* form) {
  if (form == nullptr || !form->Visible()) return "no window there";
  if (!form->Enabled()) return "a disabled window";
  if (step.op == Op::PressSpace || step.op == Op::PressReturn) {
    const TControl* focused = form->ActiveControl();
    if (focused == nullptr || !focused->CanFocus()) return "no control has the focus";
  }
  if (step.op == Op::PressAccessKey) {
    const char key = AccessKeyIn(std::string("&") + kAccessKeys[step.b % kAccessKeyCount]);
    const TControl* marked = nullptr;
    int count = 0;
    for (const TControl* c : form->Controls()) {
      if (AccessKeyIn(c->Caption()) == key) {
        marked = c;
        ++count;
      }
    }
    if (count != 1) return count == 0 ? "no control has the key" : "several controls have the key";
    if (!marked->Visible() || !marked->Enabled()) return "its control is hidden or disabled";
  }
  return nullptr;
}

// GTK makes no control lower than a line of its text (a Windows control clips the text):
// a shown control whose size the replay compares (kLeastComparedSide) is at least this many
// times its font's height high, in the replay's pixels. The systems' own font, where none
// is set, is about kDefaultFontPixels high.
constexpr int kDefaultFontPixels = 20;
constexpr int kLineTimesFont = 3;
constexpr int kLineDivisor = 2;

// Why the screen as it stands shows some control otherwise on some system, or null.
const char* WhyNotComparable(const Driver& driver) {
  for (int slot = 0; slot < kFormSlots; ++slot) {
    const TForm* form = driver.FormAt(slot);
    if (form == nullptr || !form->Visible()) continue;
    for (const TControl* c : form->Controls()) {
      const int height = c->ShownBounds().Height;
      const int least =
          dynamic_cast<const TCheckBox*>(c) != nullptr ? kLeastComparedCheckBoxSide : kLeastComparedSide;
      const int font = c->ShownFont().Height != 0 ? std::abs(c->ShownFont().Height) : kDefaultFontPixels;
      if (!c->Visible()) continue;
      if (height >= least && height * kLineDivisor < font * kLineTimesFont)
        return "a control lower than a line of its font";
      // Whether a control's size is compared at all follows from the size each system shows,
      // and GTK shows a small one as large as its content: in a font above the systems'
      // own, a line of text and a button's frame reach past the size compared.
      const bool small = height < least || c->ShownBounds().Width < least;
      if (small && font > kDefaultFontPixels) return "a small control in a large font";
    }
  }
  return nullptr;
}

// Whether a step of the program changes anything, as far as its slots tell.
const char* WhyNothing(const Step& step, const Driver& driver) {
  const TForm* form = driver.FormAt(FormSlotOf(step));
  switch (step.op) {
    case Op::CreateForm:
      return form != nullptr ? "the form is there" : nullptr;
    case Op::ShowForm:
      // Shown again, a window comes to the front on Windows and under an X11 window
      // manager; in a Wayland session no program may bring its window forward (catalogue:
      // show_again_brings_forward).
      if (form != nullptr && form->Visible()) return "shown already";
      return form == nullptr ? "no form there" : nullptr;
    case Op::HideForm:
    case Op::CloseForm:
    case Op::FreeForm:
    case Op::ReleaseForm:
      return form == nullptr ? "no form there" : nullptr;
    case Op::AddControl: {
      const ControlSlot& slot = kControls[ControlSlotOf(step)];
      if (!slot.extra) return "no control is added there";
      if (driver.FormAt(slot.form) == nullptr) return "no form to add to";
      return driver.ControlAt(ControlSlotOf(step)) != nullptr ? "the control is there" : nullptr;
    }
    case Op::SetParent:
    case Op::Rename:
    case Op::FreeControl:
    case Op::ReleaseControl:
    case Op::SetFocus:
    case Op::SetTabOrder:
      return driver.ControlAt(ControlSlotOf(step)) == nullptr ? "no control there" : nullptr;
    case Op::SetVisible:
      if (TargetOf(step) >= kControlSlots && (step.b & 1) != 0 &&
          driver.TargetAt(TargetOf(step)) != nullptr && driver.TargetAt(TargetOf(step))->Visible())
        return "shown already";
      return driver.TargetAt(TargetOf(step)) == nullptr ? "nothing there" : nullptr;
    case Op::SetEnabled:
    case Op::SetFont:
    case Op::SetCaption:
      return driver.TargetAt(TargetOf(step)) == nullptr ? "nothing there" : nullptr;
    case Op::SetBounds:
      if (TargetOf(step) >= kControlSlots && !WideEnough(kRectangles[step.b % kRectangleCount]))
        return "a window narrower than every system makes it";
      return driver.TargetAt(TargetOf(step)) == nullptr ? "nothing there" : nullptr;
    default:
      return nullptr;
  }
}

// Why the step cannot be played alike everywhere with the program as it stands, or null.
const char* WhyNot(const Step& step, const Driver& driver) {
  const bool messageOpen = Application->ModalDialogOpen();
  if (Application->Terminated() && !messageOpen) return "the program has ended";
  if (step.op == Op::Answer) return messageOpen ? nullptr : "no message to answer";
  if (step.op == Op::EndSession) return nullptr;
  // A message holds the windows on every system, but each its own way (a grab, disabled
  // windows), and the program's steps wait: the catalogue plays what happens then.
  if (messageOpen) return "a message is open";
  if (!IsInput(step.op)) return WhyNothing(step, driver);
  const TForm* form = driver.FormAt(FormSlotOf(step));
  switch (step.op) {
    case Op::Click:
      return WhyNoClick(driver.ControlAt(ControlSlotOf(step)));
    case Op::PressTab:
    case Op::PressSpace:
    case Op::PressReturn:
    case Op::PressAccessKey:
      return WhyNoKey(step, form);
    case Op::CloseBox:
      if (form == nullptr || !form->Visible()) return "no window there";
      return form->Enabled() ? nullptr : "a disabled window";
    default:
      return nullptr;
  }
}

// A step after the last, that changes nothing on the screen: the screen the last step left
// is judged before it.
constexpr Step kLookingOnly{Op::SetHandler, 0, 0, false};

// The first step that cannot be played alike, steps.size() if none, and why: one that the
// program as it stands cannot play alike, or after which the screen is not the same
// everywhere.
std::size_t FirstUnplayable(const std::vector<Step>& steps, std::string& why) {
  std::vector<Step> looked = steps;
  looked.push_back(kLookingOnly);
  std::size_t first = steps.size();
  std::size_t reached = 0;
  RunOnHeadless(looked, [&](std::size_t index, const Driver& driver) {
    reached = index + 1;
    if (first < steps.size()) return;
    if (const char* reason = index > 0 ? WhyNotComparable(driver) : nullptr) {
      first = index - 1;
      why = reason;
    } else if (const char* reason = index < steps.size() ? WhyNot(steps[index], driver) : nullptr) {
      first = index;
      why = reason;
    }
  });
  if (first == steps.size() && reached < steps.size()) {
    first = reached;
    why = "the program has ended";
  }
  return first;
}

}  // namespace

namespace {

// How many steps a sequence has, and how many kinds of step are tried at each place before
// it is left out.
constexpr unsigned kLeastSteps = 10;
constexpr unsigned kMoreSteps = 10;
constexpr unsigned kTriesAtEachPlace = 24;

Step Draw(SeededNumbers& numbers, const GeneratedKind* kinds, std::size_t count) {
  unsigned total = 0;
  for (std::size_t k = 0; k < count; ++k) total += kinds[k].weight;
  unsigned pick = numbers.Below(total);
  const GeneratedKind* kind = kinds;
  while (pick >= kind->weight) pick -= (kind++)->weight;
  Step step = kind->make(numbers);
  // Some steps of the program run in one callback with the one before.
  step.withPrevious = !IsInput(step.op) && numbers.Below(6) == 0;
  return step;
}

// Whether the last step can be played alike with the program as the steps before leave it,
// and leaves a screen that every system shows alike.
bool LastPlayable(const std::vector<Step>& steps) {
  std::vector<Step> looked = steps;
  looked.push_back(kLookingOnly);
  bool playable = false;
  RunOnHeadless(looked, [&](std::size_t index, const Driver& driver) {
    if (index + 1 == steps.size()) playable = WhyNot(steps[index], driver) == nullptr;
    if (index == steps.size() && playable) playable = WhyNotComparable(driver) == nullptr;
  });
  return playable;
}

}  // namespace

std::vector<Step> Generate(std::uint64_t seed) {
  SeededNumbers numbers(seed);
  const unsigned length = kLeastSteps + numbers.Below(kMoreSteps);
  std::vector<Step> steps;
  // Each step is drawn with the program as the steps before it leave it, so that it does
  // something a person or the program can do alike everywhere; what cannot be is drawn again.
  for (unsigned place = 0; place < length; ++place) {
    for (unsigned tries = 0; tries < kTriesAtEachPlace; ++tries) {
      Step step = Draw(numbers, kGeneratedKinds, kGeneratedKindCount);
      step.withPrevious = step.withPrevious && !steps.empty() && !IsInput(steps.back().op);
      steps.push_back(step);
      if (LastPlayable(steps)) break;
      steps.pop_back();
    }
  }
  if (numbers.Below(4) == 0) {
    steps.push_back(Draw(numbers, kEndingKinds, kEndingKindCount));
    if (!LastPlayable(steps)) steps.pop_back();
  }
  return steps;
}

std::string Unplayable(const std::vector<Step>& steps) {
  std::string why;
  const std::size_t first = FirstUnplayable(steps, why);
  if (first == steps.size()) return {};
  return "step " + std::to_string(first + 1) + " (" + Describe(steps[first]) + "): " + why;
}

namespace {

const char* const kOpNames[] = {
    "CreateForm",  "ShowForm",   "HideForm",    "CloseForm",      "FreeForm",   "ReleaseForm", "AddControl",
    "SetParent",   "Rename",     "FreeControl", "ReleaseControl", "SetVisible", "SetEnabled",  "SetFocus",
    "SetTabOrder", "SetBounds",  "SetFont",     "SetCaption",     "SetHandler", "Terminate",   "Click",
    "PressTab",    "PressSpace", "PressReturn", "PressAccessKey", "CloseBox",   "EndSession",  "Answer",
    "ShowMessage", "BindHandler", "CreateScreenForm", "SetDesignTimePPI", "FormIntoForm", "FormOfClass",
    "SetSize",     "SameParent", "WrongDialog", "Call",           "SetChecked",
};
static_assert(std::size(kOpNames) == static_cast<std::size_t>(Op::Count));

}  // namespace

std::string CatalogueRow(const std::vector<Step>& steps, const std::string& name) {
  std::string row = "      {\"" + name + "\",\n       \"(what a person would say it does)\",\n       {";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    row += std::string(i > 0 ? ", " : "") + (s.withPrevious ? "J" : "S") +
           "(Op::" + kOpNames[static_cast<int>(s.op)] + ", " + std::to_string(s.a) + ", " +
           std::to_string(s.b) + ")";
  }
  return row + "}},\n";
}

}  // namespace sequences
