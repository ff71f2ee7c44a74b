// Program code the system calls back outside any control's event, as a timer's would be:
// in a file of its own, linked only by a program that has such code.

#include "input.h"
#include "toolkit/backend.h"

namespace toolkit {

void DeliverCall(const std::function<void()>& code) noexcept {
  if (Application == nullptr) return;
  const HandlerScope handler(*Application, nullptr);
  RunEventHandler(code);
}

}  // namespace toolkit
