#pragma once
// How the core runs the program's code for what a back-end delivers: private to the core's
// own files.

#include "toolkit/application.h"

namespace toolkit {

// Counts a handler the program runs for a back-end's input, and keeps the form of the
// control it runs for (a dialog it raises stands over that form); code that runs for no
// control (a timer's) runs for the form of the handler it interrupts, if any. The
// application forgets a form in every running handler the moment it is freed. Once the
// outermost handler has returned, what the program released is freed.
class HandlerScope {
 public:
  HandlerScope(TApplication& application, const TForm* form)
      : application_(application),
        outer_(application.innermostHandler_),
        form_(form != nullptr ? form : application.InputForm()) {
    application_.innermostHandler_ = this;
  }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
  ~HandlerScope() {
    application_.innermostHandler_ = outer_;
    if (outer_ == nullptr) application_.FreeReleased();
  }

 private:
  friend class TApplication;  // reads the chain, and forgets a freed form in it
  TApplication& application_;
  HandlerScope* outer_;
  const TForm* form_;
};

// Whether a person's input for `form` counts now: not while a dialog is open, which every
// shown form waits for, nor for a disabled form.
inline bool TakesInput(const TForm* form) {
#ifdef HB_TEST_CORE_WITHOUT_MODALITY
  // Test-only (toolkit_core_without_modality): input counts while a dialog is open, so that
  // a test shows the native layer's own modality holding alone.
  return Application != nullptr && (form == nullptr || form->Enabled());
#else
  return Application != nullptr && !Application->ModalDialogOpen() && (form == nullptr || form->Enabled());
#endif
}

}  // namespace toolkit
