// A form's window, as the headless back-end records it: shown, focused, released, and
// snapshotted after every step of the script.

#include <algorithm>

#include "native.h"

namespace toolkit::headless {

ControlTable<MakeControl>& Controls() {
  static ControlTable<MakeControl> table;
  return table;
}

void HeadlessBackend::ShowForm(TForm& form) {
  const auto sequence = form.TabSequence();
  // Every control must have a native kind before the form counts as shown.
  for (const TControl* c : sequence) Controls().For(*c, "headless");
  if (std::find(shown_.begin(), shown_.end(), &form) == shown_.end()) shown_.push_back(&form);
  focused_[&form] = sequence.empty() ? std::string() : sequence.front()->Name();
  session_.events.push_back("show " + form.Name());
  Snapshot();
}

void HeadlessBackend::ReleaseForm(TForm& form) {
  session_.events.push_back("release " + form.Name());
  shown_.erase(std::remove(shown_.begin(), shown_.end(), &form), shown_.end());
  focused_.erase(&form);
}

void HeadlessBackend::Snapshot() {
  TForm* form = MainForm();
  if (form == nullptr) return;
  FormRecord r;
  r.className = form->ClassInfo().name;
  r.name = form->Name();
  r.caption = form->Caption();
  r.left = form->Left();
  r.top = form->Top();
  r.clientWidth = form->Width();
  r.clientHeight = form->Height();
  r.fontHeight = form->Font.Height;
  r.enabled = !Disabled(form);
  r.focused = focused_[form];
  for (const TControl* c : form->TabSequence()) {
    r.controls.push_back({Controls().For(*c, "headless")(*c), c->ClassInfo().name, c->Name(), c->Caption(),
                          c->Left(), c->Top(), c->Width(), c->Height(), c->Font.Height, c->TabOrder(),
                          static_cast<bool>(c->OnClick)});
  }
  session_.snapshots.push_back(std::move(r));
}

}  // namespace toolkit::headless
