#pragma once
// The headless back-end's own declarations: the back-end object, which plays the session's
// script and records what a real back-end would show, and its table of controls.

#include <map>
#include <string>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/headless.h"

namespace toolkit::headless {

// Makes the record of what a control stands for: the kind of native control.
using MakeControl = std::string (*)(const TControl& control);
ControlTable<MakeControl>& Controls();

using ControlEntry = ControlTableEntry<MakeControl, &Controls>;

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
  void ReleaseForm(TForm& form) override;

  // dialogs.cpp
  std::optional<DialogButton> ShowDialog(const DialogRequest& request) override;

 private:
  // The first form shown is the one the script's clicks and closes reach.
  TForm* MainForm() const { return shown_.empty() ? nullptr : shown_.front(); }
  bool Disabled(const TForm* form) const;
  void Play(const Session::Action& action);
  // Records the main form as its window would appear now.
  void Snapshot();

  Session& session_;
  std::vector<TForm*> shown_;
  std::map<const TForm*, std::string> focused_;
  std::vector<const TForm*> disabled_;  // the owners of the open dialogs, innermost last
  bool terminated_ = false;
};

}  // namespace toolkit::headless
