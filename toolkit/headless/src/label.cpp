// The label, as the headless back-end records it: static text.

#include "native.h"

namespace toolkit::headless {

void AddLabel(ControlTable<NativeControl>& table) {
  table.Add(TLabel::StaticClass(), {"label", &NoOwnState});
}

}  // namespace toolkit::headless
