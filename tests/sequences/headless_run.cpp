// A sequence on the headless back-end, with the toolkit's rules checked after every step.

#include "headless_run.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "driver.h"
#include "screen.h"
#include "toolkit/application.h"
#include "toolkit/backend.h"
#include "toolkit/headless.h"
#include "toolkit/scaling.h"

using namespace toolkit;

namespace sequences {
namespace {

std::vector<std::uint8_t> descriptions[2];

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A person at the headless back-end.
class HeadlessPerson : public Person {
 public:
  explicit HeadlessPerson(headless::Person& person) : person_(person) {}
  void Click(TControl& control) override { person_.Click(control); }
  void PressTab(TForm& form) override { person_.PressTab(form); }
  void PressSpace(TForm& form) override { person_.PressSpace(form); }
  void PressReturn(TForm& form) override { person_.PressReturn(form); }
  void PressAccessKey(TForm& form, char key) override { person_.PressAccessKey(form, key); }
  void CloseBox(TForm& form) override { person_.CloseWindow(form); }
  void EndSession() override { person_.EndSession("the sequence ends the session"); }
  void Answer(int how) override {
    person_.AnswerDialog(how == 2 ? std::nullopt : std::optional<std::size_t>(how == 0 ? 0 : SIZE_MAX));
  }

 private:
  headless::Person& person_;
};

std::string KindOf(const std::string& nativeKind) {
  return nativeKind == "push button" ? "button" : nativeKind;
}

// The screen as the headless back-end shows it.
Screen Look(Backend& backend, const Driver& driver) {
  Screen screen;
  for (int slot = 0; slot < kFormSlots; ++slot) {
    const TForm* form = driver.FormAt(slot);
    const std::optional<headless::FormRecord> record =
        form != nullptr ? headless::WindowRecord(backend, *form) : std::nullopt;
    if (!record) continue;
    SeenWindow window{record->caption,     record->visible,      record->enabled,
                      record->clientWidth, record->clientHeight, {}};
    for (const headless::ControlRecord& c : record->controls) {
      window.controls.push_back(
          {KindOf(c.kind), c.text, c.left, c.top, c.width, c.height, c.visible, c.enabled, false, c.state});
    }
    if (record->active) {
      screen.active = record->caption;
      screen.focus = record->focusIndex;
    }
    screen.windows.push_back(std::move(window));
  }
  const std::vector<DialogRequest> open = headless::OpenDialogs(backend);
  if (!open.empty()) screen.active = "dialog";
  for (const DialogRequest& d : open) {
    std::string owner;
    if (d.owner != nullptr) {
      if (const auto record = headless::WindowRecord(backend, *d.owner)) owner = record->caption;
    }
    screen.dialogs.push_back({d.text, owner});
  }
  std::sort(screen.windows.begin(), screen.windows.end(),
            [](const SeenWindow& a, const SeenWindow& b) { return a.title < b.title; });
  return screen;
}

// Checks the toolkit's rules as they stand after a step; each broken one is a line.
class Checks {
 public:
  Checks(Backend& backend, const Driver& driver, std::vector<std::string>& broken)
      : backend_(backend), driver_(driver), broken_(broken) {}

  void After(std::size_t index, const Step& step) {
    where_ = "after step " + std::to_string(index + 1) + " (" + Describe(step) + "): ";
    Fields();
    Termination();
    for (int slot = 0; slot < kFormSlots; ++slot) {
      if (const TForm* form = driver_.FormAt(slot)) Window(*form);
    }
    Reported();
  }

  // What the program's code saw broken once the program had ended.
  void AtTheEnd() {
    where_ = "at the end of the program: ";
    Reported();
  }

 private:
  void Reported() {
    for (const std::string& rule : driver_.Broken()) {
      if (std::find(reported_.begin(), reported_.end(), rule) == reported_.end()) {
        Broken(rule);
        reported_.push_back(rule);
      }
    }
  }

  void Broken(const std::string& what) { broken_.push_back(where_ + what); }

  // No published field points at a freed component: every field holds nothing, or a
  // component still in its owner's list, whose owner is a form of the program (the
  // application's or the screen object's).
  void Fields() {
    std::vector<const TComponent*> live;
    for (const TComponent* owner :
         {static_cast<const TComponent*>(Application), static_cast<const TComponent*>(toolkit::Screen)}) {
      for (std::size_t i = 0; i < owner->ComponentCount(); ++i) {
        const TComponent* form = owner->Components(i);
        live.push_back(form);
        for (std::size_t j = 0; j < form->ComponentCount(); ++j) live.push_back(form->Components(j));
      }
    }
    for (int slot = 0; slot < kFormSlots; ++slot) {
      const TForm* form = driver_.FormAt(slot);
      if (form == nullptr) continue;
      for (const TClassInfo* c = &form->ClassInfo(); c != nullptr; c = c->parent) {
        for (const FieldInfo& field : c->fields) {
          const TComponent* value = field.read(*form);
          if (value != nullptr && std::find(live.begin(), live.end(), value) == live.end()) {
            Broken(std::string(kFormNames[slot]) + "." + field.name + " points at a freed component");
          }
        }
      }
    }
  }

  // The program ends exactly when something asked it to.
  void Termination() {
    if (Application->Terminated() && !driver_.EndExpected())
      Broken("the program ended, though nothing asked it to");
    if (driver_.EndExpected() && !Application->Terminated() && !Application->ModalDialogOpen()) {
      Broken("the program was asked to end and goes on");
    }
  }

  // The window shows what the core holds, and its focus is where the core says, on a
  // control that can take it.
  void Window(const TForm& form) {
    const std::optional<headless::FormRecord> shown = headless::WindowRecord(backend_, form);
    if (!shown) return;
    const std::string name = "the window of " + form.Name();
    const TBounds bounds = form.ShownBounds();
    const TFont font = form.ShownFont();
    if (shown->caption != form.Caption())
      Broken(name + " shows the caption '" + shown->caption + "', the form has '" + form.Caption() + "'");
    if (shown->left != bounds.Left || shown->top != bounds.Top || shown->clientWidth != bounds.Width ||
        shown->clientHeight != bounds.Height) {
      Broken(name + " has other bounds than the form's as shown");
    }
    if (shown->fontHeight != font.Height || shown->fontName != font.Name)
      Broken(name + " has another font than the form's");
    if (shown->visible != form.Visible())
      Broken(name + (form.Visible() ? " is hidden, the form visible" : " is shown, the form hidden"));
    if (shown->enabled != form.Enabled())
      Broken(name + (form.Enabled() ? " is disabled, the form enabled" : " is enabled, the form disabled"));
    const std::vector<TControl*> sequence = form.TabSequence();
    if (!std::is_permutation(sequence.begin(), sequence.end(), form.Controls().begin(),
                             form.Controls().end()))
      Broken(name + ": the form's tab sequence holds other controls than the form");
    if (shown->controls.size() != sequence.size()) {
      Broken(name + " holds " + std::to_string(shown->controls.size()) + " controls, the form " +
             std::to_string(sequence.size()));
      return;
    }
    for (std::size_t i = 0; i < sequence.size(); ++i) Control(name, *sequence[i], shown->controls[i]);
    const TControl* active = form.ActiveControl();
    const auto at = std::find(sequence.begin(), sequence.end(), active);
    const int activePlace = at != sequence.end() ? static_cast<int>(at - sequence.begin()) : -1;
    if (shown->focusIndex != activePlace) {
      Broken(name + " shows the focus on control " + std::to_string(shown->focusIndex) + ", the core on " +
             std::to_string(activePlace));
    }
    if (active != nullptr && !active->CanFocus())
      Broken(name + " has the focus on " + active->Name() + ", which cannot take it");
  }

  void Control(const std::string& window, const TControl& control, const headless::ControlRecord& shown) {
    // Names are no part of what a window shows: a control renamed keeps its record's.
    const std::string name = window + "'s " + (control.Name().empty() ? "unnamed control" : control.Name());
    const TBounds bounds = control.ShownBounds();
    const TFont font = control.ShownFont();
    if (shown.text != control.Caption())
      Broken(name + " shows '" + shown.text + "', the control has '" + control.Caption() + "'");
    if (shown.left != bounds.Left || shown.top != bounds.Top || shown.width != bounds.Width ||
        shown.height != bounds.Height)
      Broken(name + " has other bounds than the control's as shown");
    // Worked out again from the window's own form: a control is shown at the scale of the
    // form it is in, whichever form made it.
    const TForm& form = *control.Form();
    const Geometry scaled =
        RescaleGeometry({control.Left(), control.Top(), control.Width(), control.Height(), 0},
                        GeometryOf::Control, form.DesignTimePPI(), form.PixelsPerInch());
    if (shown.left != scaled.left || shown.top != scaled.top || shown.width != scaled.width ||
        shown.height != scaled.height)
      Broken(name + " is not shown at the scale of its window");
    if (shown.fontHeight != font.Height || shown.fontName != font.Name)
      Broken(name + " has another font than the control's");
    if (shown.visible != control.Visible()) Broken(name + " is shown otherwise than the control says");
    if (shown.enabled != control.Enabled()) Broken(name + " is enabled otherwise than the control says");
    if (shown.tabOrder != control.TabOrder()) Broken(name + " has another tab order than the control's");
    const std::string state = headless::DescribeOwnState(backend_, control);
    if (shown.state != state) Broken(name + " shows '" + shown.state + "', the control is '" + state + "'");
  }

  Backend& backend_;
  const Driver& driver_;
  std::vector<std::string>& broken_;
  std::vector<std::string> reported_;
  std::string where_;
};

}  // namespace

void LoadDescriptions() {
  if (!descriptions[0].empty()) return;
  descriptions[0] = ReadFile(HB_SEQUENCE_DESCRIPTIONS "/sequences.TFORM1");
  descriptions[1] = ReadFile(HB_SEQUENCE_DESCRIPTIONS "/sequences.TFORM2");
}

Outcome RunOnHeadless(const std::vector<Step>& steps, const BeforeStep& beforeStep) {
  LoadDescriptions();
  headless::Session session;
  session.desktopPixelsPerInch = 144;
  session.descriptions["TSEQFORM1"] = descriptions[0];
  session.descriptions["TSEQFORM2"] = descriptions[1];
  Outcome outcome;
  Driver driver;
  Backend* backend = nullptr;
  std::unique_ptr<Checks> checks;
  // A wrong call must leave the screen as it was: every window's record, the open dialogs,
  // and nothing told to the back-end.
  driver.SetBackendGone([&] { return session.backendFreed; });
  driver.SetScreenText([&] {
    std::ostringstream text;
    for (int slot = 0; slot < kFormSlots; ++slot) {
      const TForm* form = driver.FormAt(slot);
      if (const auto record = form != nullptr ? headless::WindowRecord(*backend, *form) : std::nullopt)
        headless::PrintTo(*record, &text);
    }
    text << "\n"
         << headless::OpenDialogs(*backend).size() << " dialogs open, " << session.events.size()
         << " events\n";
    return text.str();
  });
  // What a step did is looked at when the next one begins (or the sequence ends): a click
  // whose handler waits in a message has done what it does once the message is on screen,
  // as on a real system, though its call returns only when the message is answered.
  // Steps played together in one callback are looked at together, after the last of them.
  std::size_t looked = 0;
  const auto lookBack = [&](std::size_t upTo) {
    if (looked >= upTo) return;
    checks->After(upTo - 1, steps[upTo - 1]);
    const Screen screen = Look(*backend, driver);
    for (; looked < upTo; ++looked) outcome.screens.push_back(screen);
  };
  for (const Group& group : Groups(steps)) {
    session.Act([&, group](headless::Person& person) {
      lookBack(group.begin);
      for (std::size_t i = group.begin; beforeStep && i < group.end; ++i) beforeStep(i, driver);
      HeadlessPerson adapter(person);
      driver.PlayTogether(steps.data() + group.begin, steps.data() + group.end, adapter);
    });
  }
  // Once the steps are played, the program is ended as a person would: every open dialog
  // answered, then the main window closed from code.
  std::function<void(headless::Person&)> finish = [&](headless::Person& person) {
    lookBack(steps.size());
    if (Application->ModalDialogOpen()) {
      session.Act(finish);
      person.AnswerDialog(0);
    } else if (!Application->Terminated()) {
      HeadlessPerson adapter(person);
      driver.Play({Op::Terminate, 0, 0}, adapter);
    }
  };
  session.Act(finish);
  outcome.exitCode = RunProgram(Driver::MainSequence, {{}, "/usr/bin/sequences"}, [&] {
    std::unique_ptr<Backend> made = headless::CreateBackend(session);
    backend = made.get();
    checks = std::make_unique<Checks>(*backend, driver, outcome.broken);
    return made;
  });
  if (checks) checks->AtTheEnd();
  if (outcome.exitCode != 0)
    outcome.broken.push_back("the program ended with " + std::to_string(outcome.exitCode));
  // Every message stays until a person closes it, also one shown after the program was
  // asked to end.
  for (const headless::DialogRecord& dialog : session.dialogs) {
    if (dialog.unattended)
      outcome.broken.push_back("the message '" + dialog.request.text + "' went with no one to close it");
  }
  return outcome;
}

}  // namespace sequences
