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

// What the back-end makes for one control class: here only the kind of native control the
// record stands for ("push button").
struct NativeControl {
  const char* kind;
};
// button.cpp
void AddButton(ControlTable<NativeControl>& table);

// One form's window: what it shows, and the controls it stands for, in tab order.
struct FormWindow {
  TForm* form = nullptr;
  FormRecord shown;  // without its controls, which are below
  struct Control {
    TControl* control;
    ControlRecord shown;
  };
  std::vector<Control> controls;

  // The entry of a control of this window, or null.
  Control* EntryOf(const TControl& control);
  Control* EntryNamed(const std::string& name);
};

class HeadlessBackend : public Backend {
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
  void ReleaseForm(TForm& form) override;
  void UpdateForm(const TForm& form, FormChange change) override;
  void AddControl(TControl& control) override;
  void UpdateControl(const TControl& control, ControlChange change) override;
  void ReleaseControl(const TControl& control) override;
  TControl* FocusedControl(const TForm& form) override;
  void FocusControl(TForm& form, TControl* control) override;

  // dialogs.cpp
  std::optional<DialogButton> ShowDialog(const DialogRequest& request) override;

 private:
  // form_window.cpp
  FormWindow* WindowOf(const TForm* form);
  ControlRecord Record(const TControl& control) const;
  FormRecord FormFields(const TForm& form) const;
  // Puts the window's records in the order of its form's tab sequence.
  static void SortByTabOrder(FormWindow& window);
  // The first window made is the one the script's clicks and closes reach by default.
  FormWindow* MainWindow() { return windows_.empty() ? nullptr : windows_.front().get(); }
  FormRecord Snapshot(const FormWindow& window) const;
  // Records every window as it appears now, and the main one in the session's snapshots.
  void SnapshotAll();

  // startup.cpp
  // While a dialog is open no window takes input: every dialog is application-modal.
  bool TakesInput() const { return openDialogs_ == 0; }
  void Play(const Session::Action& action);
  FormWindow& Target(const std::string& formName);
  void PlayKey(const Session::Action& action);

  Session& session_;
  ControlTable<NativeControl> controls_;
  std::vector<std::unique_ptr<FormWindow>> windows_;
  int openDialogs_ = 0;
  bool snapshotOnFocus_ = false;  // a window was shown: snapshot it once it has its focus
  bool terminated_ = false;
};

}  // namespace toolkit::headless
