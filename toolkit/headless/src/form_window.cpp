// A form's window, as the headless back-end records it: made from the core's values when
// first shown, changed only when the core says what changed, hidden, destroyed, and
// snapshotted after every step of the script.

#include <algorithm>

#include "native.h"

namespace toolkit::headless {

FormWindow::Control* FormWindow::EntryOf(const TControl* control) {
  for (Control& c : controls) {
    if (c.control == control) return &c;
  }
  return nullptr;
}

FormWindow::Control* FormWindow::EntryNamed(const std::string& name) {
  for (Control& c : controls) {
    if (SameName(c.shown.name, name)) return &c;
  }
  return nullptr;
}

FormWindow* HeadlessBackend::WindowOf(const TForm* form) {
  for (const auto& window : windows_) {
    if (window->form == form) return window.get();
  }
  return nullptr;
}

ControlRecord HeadlessBackend::Record(const TControl& control) const {
  const TBounds bounds = control.ShownBounds();
  const TFont font = control.ShownFont();
  ControlRecord r;
  const NativeControl native = controls_.NativeFor(control, "headless");
  r.kind = native.kind;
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
  r.enabled = control.Enabled();
  r.state = native.describeOwnState(control);
  return r;
}

FormWindow::Control HeadlessBackend::MakeControl(TControl& control) const {
  return {&control, Record(control), control.Interactive()};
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
  r.enabled = form.Enabled();
  return r;
}

void HeadlessBackend::OrderChildren(FormWindow& window) {
  const std::vector<TControl*> sequence = window.form->TabSequence();
  const auto rank = [&](const FormWindow::Control& c) {
    return std::find(sequence.begin(), sequence.end(), c.control) - sequence.begin();
  };
  std::stable_sort(
      window.controls.begin(), window.controls.end(),
      [&](const FormWindow::Control& a, const FormWindow::Control& b) { return rank(a) < rank(b); });
}

void HeadlessBackend::Activate(FormWindow& window) {
  activation_.erase(std::remove(activation_.begin(), activation_.end(), &window), activation_.end());
  activation_.push_back(&window);
}

FormWindow* HeadlessBackend::ActiveWindow() const {
  return activation_.empty() ? nullptr : activation_.back();
}

void HeadlessBackend::ShowForm(TForm& form) {
  FormWindow* window = WindowOf(&form);
  if (window == nullptr) {
    // Every control must have a native kind before the window counts as made.
    auto made = std::make_unique<FormWindow>();
    made->form = &form;
    for (TControl* c : form.TabSequence()) made->controls.push_back(MakeControl(*c));
    made->shown = FormFields(form);
    windows_.push_back(std::move(made));
    window = windows_.back().get();
  }
  window->shown.visible = true;
  // A window shown comes to the front and takes the keyboard, as on every desktop.
  Activate(*window);
  session_.events.push_back("show " + form.Name());
  // The window as shown is recorded once the core has given it its focus.
  snapshotOnFocus_ = true;
}

void HeadlessBackend::HideForm(TForm& form) {
  FormWindow* window = WindowOf(&form);
  if (window == nullptr) return;
  window->shown.visible = false;
  // The window used before it is active again.
  activation_.erase(std::remove(activation_.begin(), activation_.end(), window), activation_.end());
  session_.events.push_back("hide " + form.Name());
  session_.windows[form.Name()] = Snapshot(*window);
}

void HeadlessBackend::DestroyForm(TForm& form) {
  const auto it =
      std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w->form == &form; });
  if (it == windows_.end()) return;  // never shown: nothing was made for it
  session_.events.push_back("destroy " + form.Name());
  session_.windows[form.Name()] = Snapshot(**it);
  activation_.erase(std::remove(activation_.begin(), activation_.end(), it->get()), activation_.end());
  windows_.erase(it);
}

namespace {

// How the session's events name a change. A switch with no default, so that a change
// added to the seam without a name here fails to compile.
const char* ChangeName(FormChange change) {
  switch (change) {
    case FormChange::Caption:
      return "caption";
    case FormChange::Bounds:
      return "bounds";
    case FormChange::Font:
      return "font";
    case FormChange::Enabled:
      return "enabled";
  }
  return "?";
}

const char* ChangeName(ControlChange change) {
  switch (change) {
    case ControlChange::Caption:
      return "caption";
    case ControlChange::Bounds:
      return "bounds";
    case ControlChange::Font:
      return "font";
    case ControlChange::Visible:
      return "visible";
    case ControlChange::Enabled:
      return "enabled";
    case ControlChange::TabOrder:
      return "tab order";
    case ControlChange::OwnState:
      return "state";
  }
  return "?";
}

}  // namespace

void HeadlessBackend::UpdateForm(const TForm& form, FormChange change) {
  FormWindow* window = WindowOf(&form);
  if (window == nullptr) return;  // no window yet: it is made from the values as they are then
  const FormRecord now = FormFields(form);
  FormRecord& shown = window->shown;
  switch (change) {
    case FormChange::Caption:
      shown.caption = now.caption;
      break;
    case FormChange::Bounds:
      shown.left = now.left;
      shown.top = now.top;
      shown.clientWidth = now.clientWidth;
      shown.clientHeight = now.clientHeight;
      break;
    case FormChange::Font:
      shown.fontHeight = now.fontHeight;
      shown.fontName = now.fontName;
      break;
    case FormChange::Enabled:
      shown.enabled = now.enabled;
      break;
  }
  session_.events.push_back("update " + form.Name() + " " + ChangeName(change));
}

void HeadlessBackend::AddControl(TControl& control) {
  FormWindow* window = WindowOf(control.Parent());
  if (window == nullptr) return;
  window->controls.push_back(MakeControl(control));
  OrderChildren(*window);
  session_.events.push_back("add " + control.Name());
}

void HeadlessBackend::UpdateControl(const TControl& control, ControlChange change) {
  FormWindow* window = WindowOf(control.Parent());
  FormWindow::Control* entry = window != nullptr ? window->EntryOf(&control) : nullptr;
  if (entry == nullptr) return;  // no window yet: it is made from the values as they are then
  const ControlRecord now = Record(control);
  ControlRecord& shown = entry->shown;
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
    case ControlChange::Enabled:
      shown.enabled = now.enabled;
      break;
    case ControlChange::TabOrder:
      shown.tabOrder = now.tabOrder;
      OrderChildren(*window);
      break;
    case ControlChange::OwnState:
      shown.state = now.state;
      break;
  }
  session_.events.push_back("update " + control.Name() + " " + ChangeName(change));
}

void HeadlessBackend::DestroyControl(const TControl& control) {
  FormWindow* window = WindowOf(control.Parent());
  if (window == nullptr) return;
  auto& list = window->controls;
  const auto it = std::find_if(list.begin(), list.end(),
                               [&](const FormWindow::Control& c) { return c.control == &control; });
  if (it == list.end()) return;
  list.erase(it);
  // Like a real window, this one moves no focus itself: the core has done so. A focus
  // still on the control is on nothing now, the window's own.
  if (window->focus == &control) window->focus = nullptr;
  session_.events.push_back("destroy " + control.Name());
}

TControl* HeadlessBackend::FocusedControl(const TForm& form) {
  FormWindow* window = WindowOf(&form);
  return window != nullptr ? window->focus : nullptr;
}

TForm* HeadlessBackend::ActiveForm() {
  FormWindow* window = ActiveWindow();
  return window != nullptr ? window->form : nullptr;
}

void HeadlessBackend::GiveFocus(TForm& form, TControl* control) {
  FormWindow* window = WindowOf(&form);
  if (window == nullptr) return;
  // A control the window does not hold cannot have its focus.
  window->focus = control != nullptr && window->EntryOf(control) != nullptr ? control : nullptr;
  session_.events.push_back("focus " + (control != nullptr ? control->Name() : form.Name()));
  if (snapshotOnFocus_) {
    snapshotOnFocus_ = false;
    SnapshotAll();
  }
}

FormRecord HeadlessBackend::Snapshot(const FormWindow& window) const {
  FormRecord r = window.shown;
  r.active = &window == ActiveWindow();
  for (const FormWindow::Control& c : window.controls) {
    ControlRecord shown = c.shown;
    shown.hasClickHandler = static_cast<bool>(c.control->OnClick);
    if (c.control == window.focus) {
      r.focused = shown.name;
      r.focusIndex = static_cast<int>(r.controls.size());
    }
    r.controls.push_back(std::move(shown));
  }
  return r;
}

std::optional<FormRecord> HeadlessBackend::RecordOf(const TForm& form) {
  FormWindow* window = WindowOf(&form);
  if (window == nullptr) return std::nullopt;
  return Snapshot(*window);
}

std::optional<FormRecord> WindowRecord(Backend& headless, const TForm& form) {
  auto* backend = dynamic_cast<HeadlessBackend*>(&headless);
  return backend != nullptr ? backend->RecordOf(form) : std::nullopt;
}

std::string DescribeOwnState(Backend& headless, const TControl& control) {
  auto* backend = dynamic_cast<HeadlessBackend*>(&headless);
  return backend != nullptr ? backend->OwnStateOf(control) : std::string();
}

std::vector<DialogRequest> OpenDialogs(Backend& headless) {
  auto* backend = dynamic_cast<HeadlessBackend*>(&headless);
  return backend != nullptr ? backend->OpenRequests() : std::vector<DialogRequest>();
}

void HeadlessBackend::SnapshotAll() {
  for (const auto& window : windows_) session_.windows[window->shown.name] = Snapshot(*window);
  if (FormWindow* main = MainWindow()) session_.snapshots.push_back(Snapshot(*main));
}

}  // namespace toolkit::headless
