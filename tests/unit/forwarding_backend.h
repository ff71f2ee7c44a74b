/*
 * Passes the calls of the back-end interface on, unchanged, to a headless back-end that the object
 * makes from the session and owns. A test derives from the class and overrides a call to change
 * its answer. An override is reached by calls made on this object; the inner back-end is built
 * from the session alone.
 */
#pragma once
// The headless back-end with some of its answers replaced: a test overrides what it
// changes and forwards the rest.

#include <memory>

#include "toolkit/backend.h"
#include "toolkit/headless.h"

namespace testing_support {

// The inner back-end is private, so an override that still wants the headless behaviour calls the
// base method by its qualified name, as in ForwardingBackend::ShowForm(form); the bare name would
// call the override again without end.
class ForwardingBackend : public toolkit::Backend {
 public:
  explicit ForwardingBackend(toolkit::headless::Session& session)
      : inner_(toolkit::headless::CreateBackend(session)) {}
  int DesktopPixelsPerInch() const override { return inner_->DesktopPixelsPerInch(); }
  std::optional<std::vector<std::uint8_t>> FindDescription(std::string_view name) const override {
    return inner_->FindDescription(name);
  }
  void InitializeApplication() override { inner_->InitializeApplication(); }
  void ShowForm(toolkit::TForm& form) override { inner_->ShowForm(form); }
  void HideForm(toolkit::TForm& form) override { inner_->HideForm(form); }
  void DestroyForm(toolkit::TForm& form) override { inner_->DestroyForm(form); }
  void UpdateForm(const toolkit::TForm& form, toolkit::FormChange change) override {
    inner_->UpdateForm(form, change);
  }
  void AddControl(toolkit::TControl& control) override { inner_->AddControl(control); }
  void UpdateControl(const toolkit::TControl& control, toolkit::ControlChange change) override {
    inner_->UpdateControl(control, change);
  }
  void DestroyControl(const toolkit::TControl& control) override { inner_->DestroyControl(control); }
  toolkit::TControl* FocusedControl(const toolkit::TForm& form) override {
    return inner_->FocusedControl(form);
  }
  toolkit::TForm* ActiveForm() override { return inner_->ActiveForm(); }
  void GiveFocus(toolkit::TForm& form, toolkit::TControl* control) override {
    inner_->GiveFocus(form, control);
  }
  void RunEventLoop() override { inner_->RunEventLoop(); }
  void Terminate() override { inner_->Terminate(); }
  std::optional<toolkit::DialogButton> ShowDialog(const toolkit::DialogRequest& request) override {
    return inner_->ShowDialog(request);
  }

 private:
  // Set once by the constructor and used above without a null check, so CreateBackend has to
  // return a back-end.
  std::unique_ptr<toolkit::Backend> inner_;
};

}  // namespace testing_support
