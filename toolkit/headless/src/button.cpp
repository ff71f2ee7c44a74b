// The push button, as the headless back-end records it.

#include "native.h"

namespace toolkit::headless {

void AddButton(ControlTable<NativeControl>& table) {
  table.Add(TButton::StaticClass(), {"push button", &NoOwnState});
}

}  // namespace toolkit::headless
