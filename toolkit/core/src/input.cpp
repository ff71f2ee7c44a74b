// Which control a person's click or key reaches: the core's rules, stated once for every
// system (the seam's DeliverClick and DeliverKey say them). A back-end reports what the
// person did and shows what is decided here. In a file of its own, so that a program links
// the rules and no control class beyond what it uses: a label is told apart by
// Interactive, not by its class.

#include "input.h"

#include <vector>

#include "toolkit/backend.h"
#include "toolkit/text.h"

namespace toolkit {
namespace {

// Whether a control's access key counts: a person sees it, and it is not greyed.
bool Usable(const TControl& control) { return control.Visible() && control.Enabled(); }

char32_t FoldCase(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

// Gives the form's focus to `control`, unless it has it already (or is null).
void Focus(TForm& form, TControl* control) {
  Backend* backend = SeamAccess::BackendOf(form);
  if (control != nullptr && backend != nullptr && form.ActiveControl() != control)
    backend->GiveFocus(form, control);
}

// Presses a control that takes input, as a click does: it gets its form's focus first, so
// that a handler sees it focused, then runs its Click (which a class may override).
void Press(TForm& form, TControl& control) {
  Focus(form, &control);
  control.Click();
}

// Where an access key sends the focus: the control itself if it can take it, else (a label)
// the next control of the tab sequence that can.
TControl* FocusTarget(const TForm& form, TControl& control) {
  return control.CanFocus() ? &control : SeamAccess::NextFocusable(form, control);
}

void AccessKey(TForm& form, char32_t key) {
  const std::vector<TControl*> sequence = form.TabSequence();
  std::vector<std::size_t> marked;  // places in the sequence of the controls with the key
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    const TControl& c = *sequence[i];
    if (Usable(c) && FoldCase(AccessKeyOf(c.Caption())) == key) marked.push_back(i);
  }
  if (marked.empty()) return;
  if (marked.size() == 1) {
    TControl& only = *sequence[marked.front()];
    if (only.CanFocus()) {
      Press(form, only);
    } else {
      Focus(form, FocusTarget(form, only));
    }
    return;
  }
  // A shared key moves the focus on to the next control that has it, after the focused one
  // (from the start when the form itself has the focus), and presses nothing.
  const TControl* focused = form.ActiveControl();
  std::size_t from = sequence.size();
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    if (sequence[i] == focused) from = i;
  }
  std::size_t next = marked.front();
  for (const std::size_t place : marked) {
    if (from != sequence.size() && place > from) {
      next = place;
      break;
    }
  }
  Focus(form, FocusTarget(form, *sequence[next]));
}

}  // namespace

void DeliverClick(TControl& control) noexcept {
  TForm* form = control.Parent();
  if (form == nullptr || !TakesInput(form) || !control.CanFocus()) return;
  const HandlerScope handler(*Application, form);
  RunEventHandler([form, &control] { Press(*form, control); });
}

void DeliverKey(TForm& form, const Key& key) noexcept {
  if (!TakesInput(&form) || !form.Visible()) return;
  const HandlerScope handler(*Application, &form);
  RunEventHandler([&form, &key] {
    switch (key.kind) {
      case Key::Return:
      case Key::Space:
        if (key.alt || key.control) return;
        if (TControl* focused = form.ActiveControl(); focused != nullptr && focused->CanFocus())
          focused->Click();
        return;
      case Key::Character:
        if (key.alt && !key.control && key.character != 0) AccessKey(form, FoldCase(key.character));
        return;
    }
  });
}

}  // namespace toolkit
