#pragma once
// The headless back-end's own declarations: the back-end object, which plays the session's
// script and records what a real back-end would show, its windows and its table of
// controls.

#include <memory>
#include <string>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/headless.h"

namespace toolkit::headless {

// Makes the record of what a control stands for: the kind of native control.
using MakeControl = std::string (*)(const TControl& control);
// button.cpp
void AddButton(ControlTable<MakeControl>& table);

// One form's window: what it shows, and the controls it stands for, in tab order.
struct Window {
  TForm* form = nullptr;
  FormRecord shown;  // without its controls, which are below
  struct Control {
    TControl* control;
    ControlRecord shown;
  };
  std::vector<Control> controls;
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
  void AddControl(TControl& control) override;
  void UpdateControl(const TControl& control, ControlChange change) override;
  void ReleaseControl(const TControl& control) override;

  // dialogs.cpp
  std::optional<DialogButton> ShowDialog(const DialogRequest& request) override;

 private:
  // form_window.cpp
  Window* WindowOf(const TForm* form);
  Window::Control* ControlOf(const TControl& control);
  ControlRecord Record(const TControl& control) const;
  FormRecord FormFields(const TForm& form) const;
  void Place(Window& window, TControl& control);
  // The first window made is the one the script's clicks and closes reach by default.
  Window* MainWindow() { return windows_.empty() ? nullptr : windows_.front().get(); }
  FormRecord Snapshot(const Window& window) const;
  // Records every window as it appears now, and the main one in the session's snapshots.
  void SnapshotAll();

  // startup.cpp
  bool Disabled(const TForm* form) const;
  void Play(const Session::Action& action);
  Window& Target(const std::string& formName);

  Session& session_;
  ControlTable<MakeControl> controls_;
  std::vector<std::unique_ptr<Window>> windows_;
  std::vector<const TForm*> disabled_;  // the owners of the open dialogs, innermost last
  bool terminated_ = false;
};

}  // namespace toolkit::headless
