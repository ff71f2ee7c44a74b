// A form's window, as the headless back-end records it: made from the core's values when
// first shown, changed only when the core says what changed, hidden, released, and
// snapshotted after every step of the script.

#include <algorithm>

#include "native.h"

namespace toolkit::headless {

Window* HeadlessBackend::WindowOf(const TForm* form) {
  for (const auto& window : windows_) {
    if (window->form == form) return window.get();
  }
  return nullptr;
}

Window::Control* HeadlessBackend::ControlOf(const TControl& control) {
  Window* window = WindowOf(control.Parent());
  if (window == nullptr) return nullptr;
  for (Window::Control& c : window->controls) {
    if (c.control == &control) return &c;
  }
  return nullptr;
}

ControlRecord HeadlessBackend::Record(const TControl& control) const {
  const TBounds bounds = control.ShownBounds();
  const TFont font = control.ShownFont();
  ControlRecord r;
  r.kind = controls_.MakerFor(control, "headless")(control);
  r.className = control.ClassInfo().name;
  r.name = control.Name();
  r.text = control.Caption();
  r.left = bounds.Left;
  r.top = bounds.Top;
  r.width = bounds.Width;
  r.height = bounds.Height;
  r.fontHeight = font.Height;
  r.fontName = font.Name;
  r.tabOrder = control.TabOrder();
  r.visible = control.Visible();
  return r;
}

// The form's own part of its record, as its window would show it now.
FormRecord HeadlessBackend::FormFields(const TForm& form) const {
  const TBounds bounds = form.ShownBounds();
  const TFont font = form.ShownFont();
  FormRecord r;
  r.className = form.ClassInfo().name;
  r.name = form.Name();
  r.caption = form.Caption();
  r.left = bounds.Left;
  r.top = bounds.Top;
  r.clientWidth = bounds.Width;
  r.clientHeight = bounds.Height;
  r.fontHeight = font.Height;
  r.fontName = font.Name;
  return r;
}

// Puts the control's record where the tab sequence has it.
void HeadlessBackend::Place(Window& window, TControl& control) {
  const std::vector<TControl*> sequence = window.form->TabSequence();
  const auto rank = [&](const TControl* c) { return std::find(sequence.begin(), sequence.end(), c); };
  auto at = window.controls.begin();
  while (at != window.controls.end() && rank(at->control) < rank(&control)) ++at;
  window.controls.insert(at, {&control, Record(control)});
}

void HeadlessBackend::ShowForm(TForm& form) {
  Window* window = WindowOf(&form);
  if (window == nullptr) {
    // Every control must have a native kind before the window counts as made.
    auto made = std::make_unique<Window>();
    made->form = &form;
    for (TControl* c : form.TabSequence()) Place(*made, *c);
    made->shown = FormFields(form);
    if (!made->controls.empty()) made->shown.focused = made->controls.front().shown.name;
    windows_.push_back(std::move(made));
    window = windows_.back().get();
  }
  window->shown.visible = true;
  session_.events.push_back("show " + form.Name());
  SnapshotAll();
}

void HeadlessBackend::HideForm(TForm& form) {
  Window* window = WindowOf(&form);
  if (window == nullptr) return;
  window->shown.visible = false;
  session_.events.push_back("hide " + form.Name());
  session_.windows[form.Name()] = Snapshot(*window);
}

void HeadlessBackend::ReleaseForm(TForm& form) {
  session_.events.push_back("release " + form.Name());
  const auto it =
      std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w->form == &form; });
  if (it == windows_.end()) return;
  session_.windows[form.Name()] = Snapshot(**it);
  windows_.erase(it);
}

void HeadlessBackend::AddControl(TControl& control) {
  Window* window = WindowOf(control.Parent());
  if (window == nullptr) return;
  Place(*window, control);
  session_.events.push_back("add " + control.Name());
}

void HeadlessBackend::UpdateControl(const TControl& control, ControlChange change) {
  static const char* const kChanges[] = {"caption", "bounds", "font", "visible"};
  if (Window* window = control.Form() == &control ? WindowOf(control.Form()) : nullptr) {
    // A form's visibility goes through ShowForm and HideForm.
    if (change == ControlChange::Visible) return;
    const FormRecord now = FormFields(*window->form);
    FormRecord& shown = window->shown;
    switch (change) {
      case ControlChange::Caption:
        shown.caption = now.caption;
        break;
      case ControlChange::Bounds:
        shown.left = now.left;
        shown.top = now.top;
        shown.clientWidth = now.clientWidth;
        shown.clientHeight = now.clientHeight;
        break;
      case ControlChange::Font:
        shown.fontHeight = now.fontHeight;
        shown.fontName = now.fontName;
        // The form's font is also that of each control that sets none of its own.
        for (Window::Control& c : window->controls) {
          const TFont font = c.control->ShownFont();
          c.shown.fontHeight = font.Height;
          c.shown.fontName = font.Name;
        }
        break;
      case ControlChange::Visible:
        break;
    }
  } else if (Window::Control* c = ControlOf(control)) {
    const ControlRecord now = Record(control);
    ControlRecord& shown = c->shown;
    switch (change) {
      case ControlChange::Caption:
        shown.text = now.text;
        break;
      case ControlChange::Bounds:
        shown.left = now.left;
        shown.top = now.top;
        shown.width = now.width;
        shown.height = now.height;
        break;
      case ControlChange::Font:
        shown.fontHeight = now.fontHeight;
        shown.fontName = now.fontName;
        break;
      case ControlChange::Visible:
        shown.visible = now.visible;
        break;
    }
  } else {
    return;  // no window yet: it is made from the values as they are then
  }
  session_.events.push_back("update " + control.Name() + " " + kChanges[static_cast<int>(change)]);
}

void HeadlessBackend::ReleaseControl(const TControl& control) {
  Window* window = WindowOf(control.Parent());
  if (window == nullptr) return;
  auto& list = window->controls;
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const Window::Control& c) { return c.control == &control; });
  if (it == list.end()) return;
  if (window->shown.focused == it->shown.name) window->shown.focused.clear();
  list.erase(it);
  session_.events.push_back("release " + control.Name());
}

FormRecord HeadlessBackend::Snapshot(const Window& window) const {
  FormRecord r = window.shown;
  r.enabled = !Disabled(window.form);
  for (const Window::Control& c : window.controls) {
    ControlRecord shown = c.shown;
    shown.hasClickHandler = static_cast<bool>(c.control->OnClick);
    r.controls.push_back(std::move(shown));
  }
  return r;
}

void HeadlessBackend::SnapshotAll() {
  for (const auto& window : windows_) session_.windows[window->shown.name] = Snapshot(*window);
  if (Window* main = MainWindow()) session_.snapshots.push_back(Snapshot(*main));
}

}  // namespace toolkit::headless
