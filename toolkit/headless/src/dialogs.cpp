// Dialogs, as the headless back-end records them: each plays the script up to its answer.

#include <algorithm>

#include "native.h"

namespace toolkit::headless {

std::optional<DialogButton> HeadlessBackend::ShowDialog(const DialogRequest& request) {
  DialogRecord record;
  record.request = request;
  record.request.owner = nullptr;
  if (request.owner != nullptr) record.owner = request.owner->Name();
  session_.events.push_back("dialog");
  // The dialog is the active window while it is open; none of the forms' is.
  std::vector<FormWindow*> activation = std::move(activation_);
  activation_.clear();
  std::optional<DialogButton> answer;
  openDialogs_.push_back(&request);
  struct Closed {
    std::vector<const DialogRequest*>& open;
    ~Closed() { open.pop_back(); }
  } closed{openDialogs_};
  const auto played =
      std::find_if(session_.actions.begin(), session_.actions.end(), [](const Session::Action& a) {
        return a.kind == Session::Action::Answer || a.kind == Session::Action::EndSession ||
               a.kind == Session::Action::Act;
      });
  if (played != session_.actions.end()) {
    // The dialog's own loop: a person's input reaches the core, which drops it, since the
    // dialog holds every window. A scripted step may throw out of it.
    for (;;) {
      if (session_.actions.empty()) {
        answer = request.defaultButton;  // the script ran out inside it
        record.unattended = true;
        break;
      }
      const Session::Action action = session_.actions.front();
      session_.actions.pop_front();
      if (action.kind == Session::Action::Answer) {
        answer = action.answer;
        break;
      }
      if (action.kind == Session::Action::EndSession) {
        // The end of the session closes the dialog without a button first; the core ends
        // the program once the dialog has returned.
        session_.events.push_back("end session");
        DeliverEndSession(action.target);
        break;
      }
      Play(action);
      SnapshotAll();
    }
  } else {
    answer = request.defaultButton;
    record.unattended = true;
  }
  // The windows come back in the order they were used, and the one the dialog stood over
  // is active again, if it is still there.
  std::vector<FormWindow*> before;
  for (FormWindow* window : activation) {
    const bool there =
        std::any_of(windows_.begin(), windows_.end(), [&](const auto& w) { return w.get() == window; });
    if (there && window->shown.visible &&
        std::find(activation_.begin(), activation_.end(), window) == activation_.end()) {
      before.push_back(window);
    }
  }
  activation_.insert(activation_.begin(), before.begin(), before.end());
  if (FormWindow* owner = WindowOf(request.owner); owner != nullptr && owner->shown.visible) Activate(*owner);
  session_.events.push_back("dialog closed");
  record.answer = answer;
  session_.dialogs.push_back(record);
  return answer;
}

}  // namespace toolkit::headless
