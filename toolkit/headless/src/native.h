#pragma once
// The headless back-end's own declarations: the back-end object, which plays the session's
// script and records what a real back-end would show, the record of each form's window
// and its table of native controls.

#include <memory>
#include <string>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/headless.h"

namespace toolkit::headless {

// What the back-end makes for one control class: the kind of native control the record
// stands for ("push button"), and the class's own state as the record shows it ("checked";
// NoOwnState for a class that has none). Both must be given.
struct NativeControl {
  NativeControl(const char* kind, std::string (*describeOwnState)(const TControl& control))
      : kind(kind), describeOwnState(describeOwnState) {}
  const char* kind;
  std::string (*describeOwnState)(const TControl& control);
};
// The entry of a class without a state of its own.
inline std::string NoOwnState(const TControl&) { return {}; }
// One file a control class.
void AddButton(ControlTable<NativeControl>& table);
void AddLabel(ControlTable<NativeControl>& table);
void AddCheckbox(ControlTable<NativeControl>& table);

// One form's window: what it shows, and the controls it stands for, in tab order.
struct FormWindow {
  TForm* form = nullptr;
  FormRecord shown;  // without its controls, which are below, and its focus
  struct Control {
    TControl* control;
    ControlRecord shown;
    bool interactive;  // a tab stop, as the core said when it was made
  };
  std::vector<Control> controls;
  // The control with the window's focus, kept by control as a real window keeps a native
  // handle: names need not be unique, and may change. Null: the window's own.
  TControl* focus = nullptr;

  // The entry of a control of this window, or null.
  Control* EntryOf(const TControl* control);
  Control* EntryNamed(const std::string& name);
};

class HeadlessBackend : public Backend, private Person {
 public:
  explicit HeadlessBackend(Session& session);
  ~HeadlessBackend() override;

  // startup.cpp
  int DesktopPixelsPerInch() const override;
  std::optional<std::vector<std::uint8_t>> FindDescription(std::string_view name) const override;
  void InitializeApplication() override;
  void RunEventLoop() override;
  void Terminate() override;

  // form_window.cpp
  void ShowForm(TForm& form) override;
  void HideForm(TForm& form) override;
  void DestroyForm(TForm& form) override;
  void UpdateForm(const TForm& form, FormChange change) override;
  void AddControl(TControl& control) override;
  void UpdateControl(const TControl& control, ControlChange change) override;
  void DestroyControl(const TControl& control) override;
  TControl* FocusedControl(const TForm& form) override;
  TForm* ActiveForm() override;
  void GiveFocus(TForm& form, TControl* control) override;

  // dialogs.cpp
  std::optional<DialogButton> ShowDialog(const DialogRequest& request) override;

  // form_window.cpp: the window as shown now, for WindowRecord.
  std::optional<FormRecord> RecordOf(const TForm& form);
  std::string OwnStateOf(const TControl& control) const {
    return controls_.NativeFor(control, "headless").describeOwnState(control);
  }
  std::vector<DialogRequest> OpenRequests() const {
    std::vector<DialogRequest> open;
    for (const DialogRequest* r : openDialogs_) open.push_back(*r);
    return open;
  }

 private:
  // form_window.cpp
  FormWindow* WindowOf(const TForm* form);
  FormWindow::Control MakeControl(TControl& control) const;
  ControlRecord Record(const TControl& control) const;
  FormRecord FormFields(const TForm& form) const;
  // Puts the window's records in the order of its form's tab sequence.
  static void OrderChildren(FormWindow& window);
  // The first window made is the one the script's clicks and closes reach by default.
  FormWindow* MainWindow() { return windows_.empty() ? nullptr : windows_.front().get(); }
  // Makes the window the active one, the top of the windows a person has used.
  void Activate(FormWindow& window);
  FormWindow* ActiveWindow() const;
  FormRecord Snapshot(const FormWindow& window) const;
  // Records every window as it appears now, and the main one in the session's snapshots.
  void SnapshotAll();

  // startup.cpp: the script, and a person's input (Person)
  void Play(const Session::Action& action);
  FormWindow& Target(const std::string& formName);
  void Click(TControl& control) override;
  void PressTab(TForm& form) override;
  void PressSpace(TForm& form) override;
  void PressReturn(TForm& form) override;
  void PressAccessKey(TForm& form, char key) override;
  void CloseWindow(TForm& form) override;
  void AnswerDialog(std::optional<std::size_t> place) override;
  void EndSession(const std::string& why) override;
  // The shown window of the form, or null when a person cannot reach it.
  FormWindow* ShownWindow(const TForm& form);
  bool KeyToDialog(const char* key, bool pressesButton);
  FormWindow* KeyWindow(TForm& form);
  void PressKey(TForm& form, const std::string& name, const Key& key);

  Session& session_;
  ControlTable<NativeControl> controls_;
  std::vector<std::unique_ptr<FormWindow>> windows_;
  std::vector<FormWindow*> activation_;            // shown windows, the last activated last
  std::vector<const DialogRequest*> openDialogs_;  // the innermost last
  bool snapshotOnFocus_ = false;                   // a window was shown: snapshot it once it has its focus
  bool terminated_ = false;
};

}  // namespace toolkit::headless
