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
  // The dialog's own loop: no window takes input until the dialog closes, however it
  // closes (a scripted step may throw out of it).
  struct Open {
    int& count;
    ~Open() { --count; }
  } open{++openDialogs_};
  std::optional<DialogButton> answer;
  const auto next =
      std::find_if(session_.actions.begin(), session_.actions.end(), [](const Session::Action& a) {
        return a.kind == Session::Action::Answer || a.kind == Session::Action::EndSession;
      });
  if (next != session_.actions.end()) {
    for (;;) {
      const Session::Action action = session_.actions.front();
      session_.actions.pop_front();
      if (action.kind == Session::Action::Answer) {
        answer = action.answer;
        break;
      }
      Play(action);
      SnapshotAll();
      // The end of the session closes the dialog without a button.
      if (action.kind == Session::Action::EndSession) break;
    }
  } else {
    answer = request.defaultButton;
  }
  record.answer = answer;
  session_.dialogs.push_back(record);
  return answer;
}

}  // namespace toolkit::headless
